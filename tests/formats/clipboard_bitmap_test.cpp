/*
 * Sends a picture to the system clipboard and back, and checks that text there yields no picture.
 * Each test first writes a text and reads it back, and skips itself where that fails.
 */
#include <gtest/gtest.h>

#include "formats/bmp.h"
#include "image_fixtures.h"
#include "native/clipboard.h"

namespace quovex {
namespace {

TEST(ClipboardBitmap, PictureRoundTrip) {
    native::clipboard_set_text("probe");
    if (native::clipboard_text() != "probe") GTEST_SKIP() << "no clipboard on this platform";

    auto original = test_support::gradient(13, 7, true);
    C_Bmp::put_to_clipboard(original);
    auto back = C_Bmp::get_from_clipboard();
    ASSERT_FALSE(back.is_none());
    EXPECT_EQ(test_support::max_difference(original, back), 0);
}

TEST(ClipboardBitmap, NoPictureGivesNothing) {
    // A picture left behind by an earlier test has to be gone too, or the check for none below
    // fails.
    native::clipboard_set_text("just text");
    if (native::clipboard_text() != "just text") GTEST_SKIP() << "no clipboard on this platform";
    EXPECT_TRUE(C_Bmp::get_from_clipboard().is_none());
    // An empty bitmap leaves the clipboard as it was.
    C_Bmp::put_to_clipboard(Ref<C_Bitmap>());
    EXPECT_EQ(native::clipboard_text(), "just text");
}

}  // namespace
}  // namespace quovex
