// The monitor's colour profile as a desktop's colour manager publishes it: on the X root window
// as _ICC_PROFILE. The program reads it at start and shows its pictures converted to it.

// First: gtest, which Xlib's macros (None, Bool) would otherwise break.
#include "e2e/x_session.h"
#ifdef QUOVEX_HAVE_LCMS2
#include "formats/profile_fixture.h"
#endif

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <cstdlib>
#include <string>

namespace quovex::e2e {
namespace {

#ifdef QUOVEX_HAVE_LCMS2

using namespace test_support::profiles;

class Monitor_profile_test : public X_suite {
protected:
    static void SetUpTestSuite() {
        X_suite::SetUpTestSuite();
        ASSERT_TRUE(write_picture(file("red.png"), 400, 300, 0xFF0000));
    }
    void TearDown() override {
        if (x().ok()) set_root_profile("");
    }

    // Sets the root window's _ICC_PROFILE as an 8-bit CARDINAL property, or removes it.
    static void set_root_profile(const std::string& icc) {
        Display* d = x().display();
        Atom name = XInternAtom(d, "_ICC_PROFILE", False);
        if (icc.empty()) {
            XDeleteProperty(d, DefaultRootWindow(d), name);
        } else {
            XChangeProperty(d, DefaultRootWindow(d), name, XA_CARDINAL, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(icc.data()),
                            static_cast<int>(icc.size()));
        }
        XSync(d, False);
    }

    // The colour in the middle of the picture once the window shows one and it keeps still.
    static std::array<int, 3> shown_colour(const std::string& path) {
        Program program(x(), {path});
        Window w = program.wait_window("red.png");
        EXPECT_NE(w, 0u) << program.errors();
        if (w == 0) return {-1, -1, -1};
        uint32_t last = 0, centre = 0;
        wait_until([&] {
            Shot shot = x().screenshot(w);
            if (shot.width == 0 || shot.bright_box().width == 0) return false;
            centre = shot.at(shot.width / 2, shot.height / 2);
            bool same = centre == last;
            last = centre;
            return same;
        });
        EXPECT_EQ(program.quit_by_escape(w), 0);
        EXPECT_EQ(program.errors(), "");
        return {static_cast<int>((centre >> 16) & 0xFF), static_cast<int>((centre >> 8) & 0xFF),
                static_cast<int>(centre & 0xFF)};
    }
};

void expect_near(std::array<int, 3> got, std::array<int, 3> want, const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << what << " channel " << c;
}

TEST_F(Monitor_profile_test, PicturesAreShownInTheColoursOfTheMonitorsProfile) {
    const std::array<int, 3> red = {255, 0, 0};
    expect_near(shown_colour(file("red.png")), red, "without a profile");
    // A monitor whose red and blue are exchanged shows sRGB red with its blue.
    set_root_profile(profile_of(kSwapped));
    expect_near(shown_colour(file("red.png")), in_space(kSrgb, kSwapped, red), "swapped");
    // An sRGB monitor changes nothing.
    set_root_profile(profile_of(kSrgb));
    expect_near(shown_colour(file("red.png")), red, "sRGB");
}

#endif

}  // namespace
}  // namespace quovex::e2e
