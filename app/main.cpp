// Program entry: --version and --help answer at once; otherwise the main window opens with the
// files or folders named on the command line.

#include <cstdio>
#include <string_view>

#include "app/version.h"
#include "native/application.h"
#include "native/system.h"
#include "viewer/vistrel.h"

namespace {

constexpr const char* kUsage =
    "Usage: quovex [FILE|DIR ...]\n"
    "Shows an image fitted to its window and lists its folder for browsing.\n"
    "\n"
    "  FILE        an image to open; its folder is listed in the background\n"
    "  DIR         a folder to show as a collage\n"
    "  --version   print the program name and version, then exit\n"
    "  --help      print this text, then exit\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version") {
            std::printf("Quovex v%s\n", QUOVEX_VERSION_LABEL);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    quovex::native::set_program_arguments(argc, argv);
    quovex::native::create_application(argc, argv);
    quovex::native::quit_on_termination_signals();
    return quovex::C_Vistrel::start();
}
