// A folder of files that lie, stop short or are not images at all, opened in the real program
// in every view and one file at a time: each opens at once, the window answers, memory stays
// bounded and the program still quits cleanly.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "e2e/x_session.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "support/temp_dir.h"

namespace quovex::e2e {
namespace {

using namespace std::chrono_literals;
using Bytes = std::string;

constexpr int64_t kPeakLimit = 600LL << 20;

Bytes le16(unsigned v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
Bytes le32(uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
Bytes be16(unsigned v) {
    return {char((v >> 8) & 0xFF), char(v & 0xFF)};
}
Bytes be32(uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}

Bytes png_chunk(const std::string& type, const Bytes& data) {
    Bytes body = type + data;
    uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
}

Bytes read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A real picture written by the program's own encoders, to lie about or cut.
Bytes real_picture(const test_support::Temp_dir& dir, const std::string& name, int64_t w,
                   int64_t h) {
    auto bitmap = C_Bitmap::new_bitmap(32, w, h);
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* p = bitmap->row(y);
        for (int64_t x = 0; x < w; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(200 - y % 100);
            p[2] = 220;
            p[3] = 255;
        }
    }
    bitmap->changed();
    std::string path = dir.path(name);
    if (name.ends_with(".png")) {
        C_Png::save(bitmap, path);
    } else {
        C_Jpeg::save(bitmap, path, 90);
    }
    return read_all(path);
}

// The JPEG with the size in its frame header replaced.
Bytes with_jpeg_size(Bytes jpeg, unsigned width, unsigned height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg.replace(i + 5, 2, be16(height));
            jpeg.replace(i + 7, 2, be16(width));
            break;
        }
    }
    return jpeg;
}

Bytes gif_header(unsigned w, unsigned h) {
    return "GIF89a" + le16(w) + le16(h) + Bytes("\0\0\0", 3);
}
Bytes gif_frame(unsigned x, unsigned y, unsigned w, unsigned h, char code_size, const Bytes& data) {
    return "," + le16(x) + le16(y) + le16(w) + le16(h) + Bytes(1, '\0') + Bytes(1, code_size) +
           Bytes(1, static_cast<char>(data.size())) + data + Bytes(1, '\0');
}

// Every file and what is odd about it.
std::map<std::string, Bytes> hostile_files(const test_support::Temp_dir& scratch) {
    std::map<std::string, Bytes> f;
    Bytes jpeg = real_picture(scratch, "real.jpg", 1200, 800);
    Bytes png = real_picture(scratch, "real.png", 600, 400);
    f["ok.jpg"] = real_picture(scratch, "ok.jpg", 640, 480);  // one honest picture
    // One 16384 × 16384 frame of two bytes of data.
    f["gif_huge_frame.gif"] =
        gif_header(16384, 16384) + gif_frame(0, 0, 16384, 16384, 2, "\x44\x01") + ";";
    // 3000 frames of 16384 × 16384 that each fail (code size 15 is no LZW code size).
    Bytes many = gif_header(16384, 16384);
    for (int i = 0; i < 3000; ++i) many += gif_frame(0, 0, 16384, 16384, 15, "\x01");
    f["gif_failing_frames.gif"] = many + ";";
    // A frame wholly outside a small screen, with no data.
    f["gif_off_screen.gif"] =
        gif_header(162, 2560) + gif_frame(30000, 30000, 17993, 14648, 2, "") + ";";
    // PCX claiming 16384 × 16384 in three planes, with a few bytes.
    Bytes pcx = Bytes("\x0A\x05\x01\x08", 4) + le16(0) + le16(0) + le16(16383) + le16(16383) +
                le16(72) + le16(72);
    pcx += Bytes(48, '\0') + Bytes(1, '\0') + Bytes(1, '\x03') + le16(16384) + le16(1) +
           Bytes(58, '\0');
    f["pcx_huge.pcx"] = pcx + Bytes(1200, '\xC1');
    // PNG claiming 16384 × 16384 RGBA with a tiny image stream, and a real PNG cut in half.
    Bytes ihdr = be32(16384) + be32(16384) + Bytes("\x08\x06\x00\x00\x00", 5);
    f["png_huge.png"] = Bytes("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
                        png_chunk("IDAT", Bytes("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                        png_chunk("IEND", "");
    f["png_cut.png"] = png.substr(0, png.size() / 2);
    // JPEG claiming 30000 × 30000, a real JPEG cut in half, and one of zero bytes.
    f["jpeg_lying.jpg"] = with_jpeg_size(jpeg, 30000, 30000);
    f["jpeg_cut.jpg"] = jpeg.substr(0, jpeg.size() / 2);
    f["empty.jpg"] = "";
    // WebP: an extended header for a 16384 × 16384 canvas and nothing else.
    Bytes vp8x =
        Bytes("VP8X", 4) + le32(10) + Bytes(4, '\0') + Bytes("\xFF\x3F\x00\xFF\x3F\x00", 6);
    f["webp_huge.webp"] = "RIFF" + le32(static_cast<uint32_t>(4 + vp8x.size())) + "WEBP" + vp8x;
    // BMP, TGA and PSD headers claiming 30000 × 30000 with no pixels.
    f["bmp_huge.bmp"] = "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(30000) +
                        le32(30000) + le16(1) + le16(24) + le32(0) + le32(0) + le32(2835) +
                        le32(2835) + le32(0) + le32(0);
    f["tga_huge.tga"] =
        Bytes("\0\0\x02", 3) + Bytes(9, '\0') + le16(30000) + le16(30000) + Bytes("\x18\x20", 2);
    f["psd_huge.psd"] = "8BPS" + be16(1) + Bytes(6, '\0') + be16(3) + be32(30000) + be32(30000) +
                        be16(8) + be16(3) + be32(0) + be32(0) + be32(0) + be16(0);
    // XPM claiming 16384 × 16384.
    f["xpm_huge.xpm"] =
        "/* XPM */\nstatic char *x[] = {\n\"16384 16384 1 1\",\n\"a c #ff0000\",\n\"aa\"\n};\n";
    // Text under an image's name.
    f["notes.png"] = "These are not the pictures you are looking for.\n";
    return f;
}

class Hostile_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<X_server>();
        scratch_ = std::make_unique<test_support::Temp_dir>();
        folder_ = std::make_unique<test_support::Temp_dir>();
        for (const auto& [name, bytes] : hostile_files(*scratch_)) folder_->write(name, bytes);
        // 50 GB that take no disk: a sparse file under a photo's name.
        int fd = ::open(folder_->path("sparse.jpg").c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd >= 0) {
            [[maybe_unused]] int ignored = ::ftruncate(fd, 50'000'000'000LL);
            ::close(fd);
        }
    }
    static void TearDownTestSuite() {
        folder_.reset();
        scratch_.reset();
        server_.reset();
    }
    void SetUp() override {
        if (!server_->ok()) GTEST_SKIP() << "no Xvfb with XTest on this machine";
    }

    // Waits for the window, lets it work for a moment, checks that it answers a key and that its
    // memory stayed bounded, then quits it.
    void open_and_quit(Program& program, const std::string& title_part) {
        Window w = program.wait_window(title_part, 4000ms);
        ASSERT_NE(w, 0u) << title_part << ": " << program.errors();
        X_server& x = *server_;
        // Give it time to list, probe and decode: until three screenshots in a row agree.
        int same = 0;
        Shot last;
        wait_until(
            [&] {
                Shot shot = x.screenshot(w);
                same = shot.pixels == last.pixels ? same + 1 : 0;
                last = std::move(shot);
                std::this_thread::sleep_for(100ms);
                return same >= 2;
            },
            4000ms);
        // It answers: F11 (full screen) changes the window's size, and F11 again restores it.
        x.focus(w);
        Shot before = x.screenshot(w);
        x.press_key(x.key_code("F11"));
        EXPECT_TRUE(wait_until([&] { return x.screenshot(w).width != before.width; }, 3000ms))
            << title_part;
        x.press_key(x.key_code("F11"));
        EXPECT_TRUE(wait_until([&] { return x.screenshot(w).width == before.width; }, 3000ms))
            << title_part;
        int64_t peak = program.peak_memory();
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, kPeakLimit) << title_part << ": " << (peak >> 20) << " MB";
        EXPECT_EQ(program.quit_by_escape(w, 3000ms), 0) << title_part;
        EXPECT_EQ(program.errors(), "") << title_part;
    }

    static std::unique_ptr<X_server> server_;
    static std::unique_ptr<test_support::Temp_dir> scratch_, folder_;
};

std::unique_ptr<X_server> Hostile_test::server_;
std::unique_ptr<test_support::Temp_dir> Hostile_test::scratch_, Hostile_test::folder_;

// The folder in the collage (0), thumbnail (1) and caption (2) views.
TEST_F(Hostile_test, FolderOpensInEveryView) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Program program(
            *server_, {folder_->path()}, {},
            {{"config/quovex/Vistrel.conf", "[Main]\nMode=i:" + std::to_string(mode) + "\n"}});
        open_and_quit(program, "Quovex");
    }
}

TEST_F(Hostile_test, EachFileOpensOnItsOwn) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
        std::string name = entry.path().filename().string();
        Program program(*server_, {entry.path().string()});
        open_and_quit(program, name);
    }
}

}  // namespace
}  // namespace quovex::e2e
