// Test entry for the layers that need the platform: a real application object on Qt's
// offscreen platform, so forms can be created, shown and driven without a display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "native/application.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    quovex::native::create_application(argc, argv);
    return RUN_ALL_TESTS();
}
