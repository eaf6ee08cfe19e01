/*
 * Gives the end-to-end tests a private X server, the real program running on it, and the means to
 * press keys, take screenshots and wait. X_server starts Xvfb and keeps one client connection,
 * through which input is faked and windows are found and read. Program starts the executable with
 * a home folder of its own and a pointer to that server, so the server must outlive it. The usual
 * path is to construct a Program, wait for its window by title, focus it, send input, then poll
 * screenshots or files until the effect shows. Faked keys go to whatever window has the focus, so
 * focus comes before keys.
 */
#include "e2e/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "formats/jpeg.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "support/wait_until.h"

extern char** environ;

namespace quovex::e2e {

namespace {

using namespace std::chrono_literals;

// Runs a command to its end; its exit status, or -1.
std::string make_temp_dir(const char* what) {
    // mkdtemp replaces the six X's in place, so on success pattern holds the path of the folder
    // just made. An empty string tells the caller that none was made.
    std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Xlib's default handler ends the process on a failed request. With this one in place the request
// just has no effect, and calls with a result report the failure through it.
int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return test_support::wait_until(condition, timeout, 20ms);
}

std::string program_path() {
    return QUOVEX_PROGRAM;
}

// ---- screenshots ------------------------------------------------------------------------------

Shot::Box Shot::bright_box(int threshold) const {
    // The box starts inside out, so the first bright pixel sets all four edges. If right is still
    // -1 after the scan, no pixel was bright and the box is empty.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = at(x, y);
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // One channel above the threshold is enough to count: with a threshold of 40, 0x290000
            // is bright (red is 41) and 0x282828 is not.
            if (r <= threshold && g <= threshold && b <= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    // Both edges are inclusive, hence the + 1: a single bright pixel at x = 5 has left = right = 5
    // and width 1.
    return {left, top, right - left + 1, bottom - top + 1};
}

bool Shot::write_ppm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t p : pixels) {
        char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

// ---- the X server -----------------------------------------------------------------------------

X_server::X_server() {
    // Xvfb picks a free display and writes its number to the descriptor given by -displayfd.
    // Without -noreset the server resets whenever its last client leaves, and a client that
    // connects at that moment fails.
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-noreset",   "-nolisten",
                                     "tcp",  "-screen",    "0", "1280x900x24"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn call has
    // returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server inherits the write end under the same number that stands in its arguments,
    // because pipe() does not mark it close-on-exec. Only the read end is closed there.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(fds[0]);
        return;
    }
    // This process has closed its own copy of the write end by now. Otherwise a server that died
    // before writing its number would leave the read below waiting forever instead of meeting the
    // end of the pipe.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    number_ = std::stoi(number);
    display_ = XOpenDisplay(name().c_str());
    if (!display_) return;
    XSetErrorHandler(ignore_x_errors);  // a window that vanishes while we look at it is no error
    int event, error, major, minor;
    // All faked keys, motion and buttons go through the XTest extension, so a display without it
    // is given up. A null display_ is the sign that the session is unusable.
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    // The codes are looked up once, before set_layout can be called. A key code stands for a
    // physical key, so key_code("q") keeps meaning the same key after the layout changes.
    for (const char* key :
         {"a",         "q",  "w",     "x",      "z",       "i",         "1",   "2",  "Escape",
          "Down",      "Up", "Right", "Return", "Shift_L", "Control_L", "F11", "F6", "F7",
          "BackSpace", "3",  "p",     "s",      "Tab",     "space",     "c",   "v",  "F5"})
        us_codes_[key] = XKeysymToKeycode(display_, XStringToKeysym(key));
}

X_server::~X_server() {
    // The connection is closed while the server still runs: Xlib ends the whole process when it
    // finds its connection broken.
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
    }
}

bool X_server::set_layout(const std::string& layout) {
    bool done = run_program({"setxkbmap", "-display", name(), layout}).status == 0;
    sync();
    return done;
}

// Knows only the keys listed in the constructor. Any other name gives 0, which is no valid X key
// code and which press_key_holding takes as "no key held".
unsigned X_server::key_code(const std::string& us_key) const {
    auto it = us_codes_.find(us_key);
    return it == us_codes_.end() ? 0 : it->second;
}

std::string X_server::title(Window w) const {
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom net_name = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    // The length is counted in 32-bit units, so up to 16384 bytes of title are read. A window
    // without this property leaves data null, and the older WM_NAME is tried below. Xlib allocates
    // both results, so each is released with XFree.
    if (XGetWindowProperty(display_, w, net_name, 0, 4096, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return text;
    }
    char* name = nullptr;
    if (XFetchName(display_, w, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

Shot X_server::icon(Window w) const {
    Shot best;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    Atom property = XInternAtom(display_, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display_, w, property, 0, 1 << 22, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return best;
    // Sizes one after another: width, height, then width × height ARGB values (as longs).
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
        unsigned long width = values[i], height = values[i + 1];
        // Stops at a size that is empty or would run past the data. A lone 16 × 16 icon has count
        // 258: 0 + 2 + 256 is not above 258, so it is taken, and the loop then ends at i = 258.
        if (width == 0 || height == 0 || i + 2 + width * height > count) break;
        // The widest icon wins, and the first one among equals.
        if (static_cast<int>(width) > best.width) {
            best.width = static_cast<int>(width);
            best.height = static_cast<int>(height);
            best.pixels.assign(values + i + 2, values + i + 2 + width * height);
            for (auto& p : best.pixels) p &= 0xFFFFFF;
        }
        i += 2 + width * height;
    }
    XFree(data);
    return best;
}

Window X_server::find_window(const std::string& part) const {
    return find_window_where(
        [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

Window X_server::find_window_titled(const std::string& whole) const {
    return find_window_where([&](const std::string& t) { return t == whole; });
}

// Looks only at direct children of the root window, which is where top-level windows are as long
// as no window manager wraps them in frames. Returns 0 if no visible window has a wanted title.
Window X_server::find_window_where(const std::function<bool(const std::string&)>& wanted) const {
    Window root = DefaultRootWindow(display_), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    // XQueryTree lists children from the bottom of the stack to the top, so the walk goes
    // backwards: with count 3 it visits 2, 1, 0.
    for (unsigned i = count; i-- > 0 && !found;) {  // the newest on top
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
        if (wanted(title(children[i]))) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

Shot X_server::screenshot(Window w) const {
    Shot shot;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return shot;
    // The server refuses this for a window that is hidden or reaches beyond the screen. The shot
    // is then returned without pixels, so callers check its width.
    XImage* image = XGetImage(display_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = a.width;
    shot.height = a.height;
    shot.pixels.resize(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            shot.pixels[static_cast<size_t>(y) * a.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return shot;
}

void X_server::focus(Window w) {
    // A window that is not yet visible cannot take the focus. That error is swallowed and the
    // focus stays where it was, so wait for the window first.
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    sync();
}

void X_server::press_key(unsigned code, bool shift) {
    press_key_holding(shift ? key_code("Shift_L") : 0, code);
}

void X_server::press_key_holding(unsigned held, unsigned code) {
    // The modifier goes down before the key and comes up after it. Each press has its release,
    // since the server would otherwise hold the key down for whatever is sent next.
    if (held) XTestFakeKeyEvent(display_, held, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (held) XTestFakeKeyEvent(display_, held, False, CurrentTime);
    sync();
}

void X_server::type_text(const std::string& text) {
    for (char c : text) {
        // Printable ASCII characters are their own keysyms.
        KeySym sym = static_cast<unsigned char>(c);
        KeyCode code = XKeysymToKeycode(display_, sym);
        if (code == 0) continue;
        // Shift is held when the key alone would give another symbol. For 'A' (0x41) the key found
        // gives 'a' (0x61) unshifted, so Shift is pressed; for 'a' it is not. Characters without a
        // key in the current layout were skipped above.
        press_key(code, XkbKeycodeToKeysym(display_, code, 0, 0) != sym);
    }
}

void X_server::move_pointer(Window w, int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    // XTest moves the pointer in screen coordinates, so the position inside the window is
    // translated first.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rx, ry, CurrentTime);
    sync();
}

// Press and release are separate calls, so that a test can move the pointer between them to drag.
// Each press needs its own release.
void X_server::button(unsigned number, bool down) {
    XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
    sync();
}

// Sends the message a window manager sends when the close button is clicked, so the program itself
// decides what to do. destroy_window, in contrast, removes the window without asking.
void X_server::request_close(Window w) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    sync();
}

void X_server::destroy_window(Window w) {
    XDestroyWindow(display_, w);
    sync();
}

X_server::Geometry X_server::geometry(Window w) const {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return {};
    int x = 0, y = 0;
    Window child;
    // The position in the attributes is relative to the parent window, so the window's own origin
    // is translated to the screen instead.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

void X_server::move_resize(Window w, int x, int y, int width, int height) {
    XMoveResizeWindow(display_, w, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    sync();
}

X_server::Geometry X_server::screen() const {
    int number = DefaultScreen(display_);
    return {0, 0, DisplayWidth(display_, number), DisplayHeight(display_, number)};
}

void X_server::sync() {
    // Waits until the server has handled every request sent so far, and keeps queued events. It
    // does not wait for the program to react; that takes wait_until.
    if (display_) XSync(display_, False);
}

// ---- the program ------------------------------------------------------------------------------

Program::Program(X_server& x, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env,
                 const std::map<std::string, std::string>& files) {
    home_ = make_temp_dir("quovex-e2e");
    if (home_.empty()) return;
    // Written before the program starts, so that it finds them at launch. Paths must be relative:
    // an absolute one would replace home_ when joined.
    for (const auto& [path, content] : files) {
        std::filesystem::path full = std::filesystem::path(home_) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
    }
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Settings inherited from the desktop running the tests could choose another platform plugin,
    // scale or session. A test that wants one of them passes it in env, which is applied after
    // this, as the scale tests do with QT_SCALE_FACTOR.
    for (const char* drop : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "SESSION_MANAGER", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        vars.erase(drop);
    vars["DISPLAY"] = x.name();
    vars["HOME"] = home_;
    vars["XDG_CONFIG_HOME"] = home_ + "/config";
    vars["XDG_DATA_HOME"] = home_ + "/data";
    vars["XDG_CACHE_HOME"] = home_ + "/cache";
    vars["XDG_STATE_HOME"] = home_ + "/state";
    // The runtime folder is made here with mode 0700, because the XDG rules demand that its owner
    // alone has access.
    vars["XDG_RUNTIME_DIR"] = home_ + "/run";
    ::mkdir((home_ + "/run").c_str(), 0700);
    vars["LSAN_OPTIONS"] =
        "print_suppressions=0:suppressions=" QUOVEX_LSAN_SUPPRESSIONS;  // sanitizer builds
    for (const auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> entries;
    for (const auto& [k, v] : vars) entries.push_back(k + "=" + v);
    std::vector<char*> envp;
    // Pointers are taken only once entries is complete, as a growing vector would move its
    // strings.
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> all = {program_path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files rather than pipes, so the program never blocks on a full pipe, and
    // output() and errors() can read it during the run and after it.
    posix_spawn_file_actions_addopen(&actions, 1, (home_ + "/stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (home_ + "/stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    display_owner_ = &x;
}

Program::~Program() {
    // A status_ below 0 means the exit has not been collected. Once it has, the system may give
    // the same pid to another process, which must not be killed here.
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

Window Program::wait_window(const std::string& part, std::chrono::milliseconds timeout) {
    Window found = 0;
    wait_until([&] { return (found = display_owner_->find_window(part)) != 0; }, timeout);
    return found;
}

int Program::wait_exit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    // An exit can be collected only once, so later calls answer from the stored status.
    if (status_ >= 0) return status_;
    int status = 0;
    bool ended = wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        // Marks the process as collected with a value no real exit gives, so the destructor leaves
        // the pid alone. This call reports -1 for the timeout.
        status_ = 1000;
        return -1;
    }
    // An exit code is passed on as it is; death by a signal gives 128 plus its number, so signal
    // 11 gives 139.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

int64_t Program::peak_memory() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    // Works only while the program runs: after its exit the line is gone and the result is -1.
    // "VmHWM:  2048 kB" gives 2048 × 1024 = 2097152 bytes.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // in kB
    return -1;
}

int Program::quit_by_escape(Window w, std::chrono::milliseconds timeout) {
    display_owner_->focus(w);
    display_owner_->press_key(display_owner_->key_code("Escape"));
    return wait_exit(timeout);
}

std::string Program::file(const std::string& path) const {
    // A file that cannot be opened reads as an empty string, just like an empty one.
    std::ifstream in(home_ + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Program::errors() const {
    return file("stderr");
}

std::string Program::output() const {
    return file("stdout");
}

void X_suite::type_name(Window dialog, const std::string& name) {
    x().focus(dialog);
    // Ctrl+A selects the proposed name, so the first character typed replaces it.
    x().press_key_holding(x().key_code("Control_L"), x().key_code("a"));
    x().type_text(name);
    x().press_key(x().key_code("Return"));
}

Shot X_suite::settled_shot(Window w) {
    Shot last;
    wait_until([&] {
        Shot shot = x().screenshot(w);
        // Settled means two shots in a row are equal and show something bright. The first shot has
        // only the empty one to compare with, so at least two are taken. On a timeout the latest
        // shot is returned even if the window was still changing.
        bool same = shot.width > 0 && shot.pixels == last.pixels && shot.bright_box().width > 0;
        last = std::move(shot);
        return same;
    });
    return last;
}

bool write_picture(const std::string& path, int64_t width, int64_t height, uint32_t rgb) {
    auto bitmap = C_Bitmap::new_bitmap(32, width, height);
    if (bitmap.is_none()) return false;
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* p = bitmap->row(y);
        for (int64_t x = 0; x < width; ++x, p += 4) {
            // Pixels are stored blue, green, red, alpha: 0xE05020 becomes 0x20, 0x50, 0xE0, 255.
            p[0] = rgb & 0xFF;
            p[1] = (rgb >> 8) & 0xFF;
            p[2] = (rgb >> 16) & 0xFF;
            p[3] = 255;
        }
    }
    bitmap->changed();
    // The ending decides the format and is case-sensitive: anything but ".png" becomes a JPEG,
    // which may alter the colours slightly.
    return path.ends_with(".png") ? C_Png::save(bitmap, Str(path))
                                  : C_Jpeg::save(bitmap, Str(path), 95);
}

Run_result run_program(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Run_result result;
    std::vector<std::string> args_copy = args;
    std::vector<char*> argv;
    for (auto& a : args_copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = env;
    // The given entries first: a name that is there twice takes its first value.
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one pipe, so result.output holds them in the order they were written.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Output up to the program's exit: a daemon it forks keeps the pipe open, so the end of the
    // output is not awaited once the program itself is gone.
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    int status = 0;
    bool exited = !started;
    // Each pass reads what is there and looks for the exit only when nothing came. After the exit
    // the poll no longer waits, and the loop ends at the first read without data.
    for (bool open = started; open;) {
        pollfd ready{out[0], POLLIN, 0};
        ::poll(&ready, 1, exited ? 0 : 50);
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, n);
            continue;
        }
        // This test comes before the exit check on purpose: the pass that notices the exit is
        // followed by another, which picks up output written between the last read and the exit.
        if (n == 0 || exited) open = false;
        if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    }
    ::close(out[0]);
    // The output can end before the program does, if it closes both streams early; its exit is
    // then awaited without a limit.
    if (started && !exited) waitpid(pid, &status, 0);
    // If the program never started or died by a signal, status keeps the value Run_result begins
    // with.
    if (started && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

}  // namespace quovex::e2e
