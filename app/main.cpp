// Program entry: --version and --help answer at once, a wrong option or a missing file ends
// with status 2, files given while the program already runs go to its window; otherwise the
// main window opens with the files or folders named on the command line.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "native/application.h"
#include "native/single_instance.h"
#include "native/system.h"
#include "viewer/release_history.h"
#include "viewer/vistrel.h"

namespace {

constexpr const char* kUsage =
    "Usage: quovex [OPTION...] [FILE|DIR ...]\n"
    "Shows an image fitted to its window and lists its folder for browsing.\n"
    "\n"
    "  FILE          an image to open; its folder is listed in the background\n"
    "  DIR           a folder to show as a collage\n"
    "  FILE FILE...  several images or folders: the first opens, the rest is the list to step "
    "through\n"
    "\n"
    "  --new-window  open a window of its own even when Quovex is running already\n"
    "  --version     print the program name and version, then exit\n"
    "  -h, --help    print this text, then exit\n"
    "  --            what follows is a file name, even when it begins with '-'\n"
    "\n"
    "Without --new-window, files given while Quovex is running open in its window.\n";

// The exit status of a command line the program cannot act on.
constexpr int kUsageError = 2;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    static std::vector<char*> paths{argv[0]};  // argv[0], then the file arguments
    bool new_window = false;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            paths.push_back(argv[i]);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "--version") {
            std::printf("Quovex v%s\n",
                        quovex::version_label(quovex::release_history()).text().c_str());
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--new-window") {
            new_window = true;
        } else {
            std::fprintf(stderr,
                         "quovex: unknown option '%s'\nTry 'quovex --help' for more information.\n",
                         argv[i]);
            return kUsageError;
        }
    }
    // A name with blanks may arrive split into several arguments (from launchers that do not
    // quote): the pieces then name no file each, but together they do.
    std::string joined;
    for (size_t i = 1; i < paths.size(); ++i) joined += (i > 1 ? " " : "") + std::string(paths[i]);
    if (paths.size() > 2 && !exists(joined)) {
        for (size_t i = 1; i < paths.size(); ++i) {
            if (exists(paths[i])) continue;
            std::fprintf(stderr, "quovex: cannot open '%s': %s\n", paths[i], std::strerror(errno));
            return kUsageError;
        }
    } else if (paths.size() == 2 && !exists(paths[1])) {
        std::fprintf(stderr, "quovex: cannot open '%s': %s\n", paths[1], std::strerror(errno));
        return kUsageError;
    }

    static int app_argc = 1;  // Qt sees none of our arguments
    quovex::native::create_application(app_argc, argv);
    quovex::DynAStr files;
    for (size_t i = 1; i < paths.size(); ++i) files.add(quovex::Str(paths[i]));
    if (!new_window && !files.empty() && quovex::native::hand_over_to_running_instance(files))
        return 0;
    quovex::native::set_program_arguments(static_cast<int>(paths.size()), paths.data());
    quovex::native::quit_on_termination_signals();
    return quovex::C_Vistrel::start();
}
