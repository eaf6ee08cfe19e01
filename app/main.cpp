// Program entry: answers --version and --help; the viewer window itself is not wired in yet,
// so a plain start only prepares the language files and says so.

#include <cstdio>
#include <string_view>

#include "app/version.h"
#include "runtime/localize_str.h"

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
    quovex::Localize_str::program().start_up();
    std::fputs("Quovex: the viewer window is not available in this build yet.\n", stderr);
    std::fputs(kUsage, stderr);
    return 0;
}
