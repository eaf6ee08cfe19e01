// "Save as" in the real program keeps what a photo carries: Ctrl+S on a camera photo shown as it
// is writes its very bytes under the new name; turned with the arrow key first, the photo is
// written upright, with the camera, the date taken and orientation 1 in its EXIF block.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "formats/exif_block.h"
#include "formats/exif_fixture.h"
#include "formats/image_files.h"
#include "formats/image_fixtures.h"
#include "formats/image_metadata.h"
#include "formats/metadata_fixture.h"
#include "formats/probe.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;

class Save_as_e2e : public X_suite {
protected:
    // Ctrl+S in the main window until the file dialog comes, then the name typed over the
    // proposed one, and Enter.
    void save_as(Window main, const std::string& name) {
        const unsigned ctrl = x().key_code("Control_L");
        Window dialog = 0;
        bool opened = wait_until([&] {
            x().focus(main);
            x().press_key_holding(ctrl, x().key_code("s"));
            return wait_until([&] { return (dialog = x().find_window("Save As")) != 0; }, 500ms);
        });
        ASSERT_TRUE(opened) << "no file dialog";
        type_name(dialog, name);
        ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(name); }, 10s)) << name;
        ASSERT_TRUE(wait_until([&] { return x().find_window("Save As") == 0; }));
    }
};

std::string exif_text(const St_image_metadata& m, int64_t tag) {
    std::vector<Exif_field> fields = read_exif_fields(Byte_span(m.exif.data(), m.exif.size()));
    const Exif_field* f = find_exif_field(fields, tag);
    return f ? f->text : "(none)";
}

TEST_F(Save_as_e2e, APhotoSavedAsItIsIsCopiedAndTurnedItKeepsItsExifUpright) {
    ASSERT_TRUE(x().set_layout("us"));
    std::filesystem::create_directories(file("photos"));
    std::filesystem::create_directories(file("saved"));
    // Stored 480 × 320 on its side (orientation 6): shown 320 × 480.
    test_support::Temp_dir scratch;
    test_support::Shot shot;
    shot.pixel_width = 480;
    shot.pixel_height = 320;
    std::string photo_bytes = test_support::jpeg_with_metadata(
        test_support::jpeg_bytes(test_support::gradient(480, 320), scratch),
        test_support::exif_block(shot), test_support::xmp_packet(), "");
    const std::string photo = file("photos/IMG_0001.jpg");
    std::ofstream(photo, std::ios::binary) << photo_bytes;

    Program program(x(), {photo});
    Window main = program.wait_window("IMG_0001.jpg");
    ASSERT_NE(main, 0u);

    ASSERT_NO_FATAL_FAILURE(save_as(main, file("saved/copy.jpg")));
    EXPECT_TRUE(test_support::file_bytes(file("saved/copy.jpg")) == photo_bytes)
        << "not the photo's bytes";

    // A quarter turn clockwise, then the photo is written again.
    x().focus(main);
    x().press_key(x().key_code("Right"));
    ASSERT_NO_FATAL_FAILURE(save_as(main, file("saved/turned.jpg")));
    St_image_metadata saved = read_image_metadata(Str(file("saved/turned.jpg")));
    EXPECT_EQ(exif_text(saved, EXIF_MAKE), "Quovex Optics");
    EXPECT_EQ(exif_text(saved, EXIF_MODEL), "QX-100");
    EXPECT_EQ(exif_text(saved, EXIF_DATE_TIME_ORIGINAL), "2021:07:04 10:30:15");
    EXPECT_EQ(exif_orientation(Byte_span(saved.exif.data(), saved.exif.size())), 1);
    EXPECT_EQ(std::string(saved.xmp.begin(), saved.xmp.end()), test_support::xmp_packet());
    // Upright 320 × 480, turned: 480 × 320, stored so.
    Image_size size = probe_file(Str(file("saved/turned.jpg")));
    EXPECT_EQ(size.width, 480);
    EXPECT_EQ(size.height, 320);
    EXPECT_EQ(test_support::file_bytes(photo), photo_bytes) << "the photo itself was changed";

    EXPECT_EQ(program.quit_by_escape(main), 0);
    EXPECT_EQ(program.errors(), "");
}

}  // namespace
}  // namespace quovex::e2e
