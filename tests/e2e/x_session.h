#pragma once
// The end-to-end tests' view of a real X server: an Xvfb of their own on a free display, the
// program started as a separate process on it, synthetic input through XTest, window titles and
// screenshots read back, and the program's exit status.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace quovex::e2e {

// Polls `condition` every 20 ms until it holds or `timeout` passes; true when it held.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// A screenshot of a window: 32-bit pixels, row after row.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The smallest rectangle holding every pixel brighter than `threshold` in any channel.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Box bright_box(int threshold = 40) const;
    bool write_ppm(const std::string& path) const;  // for looking at a failure
};

class X_server {
public:
    X_server();  // starts Xvfb (1280 × 900, 24 bits) and connects; ok() tells whether it came up
    ~X_server();
    X_server(const X_server&) = delete;
    X_server& operator=(const X_server&) = delete;

    bool ok() const { return display_ != nullptr; }
    std::string name() const { return ":" + std::to_string(number_); }
    Display* display() const { return display_; }

    // Runs setxkbmap on this server; true when it succeeded.
    bool set_layout(const std::string& layout);
    // The key code of a key of the US layout (e.g. "x", "1", "Escape"), read at start.
    unsigned key_code(const std::string& us_key) const;

    // The first viewable top-level window whose title contains `part`, else 0.
    Window find_window(const std::string& part) const;
    // The same for a title that is `whole` and nothing more (a message box's "Quovex").
    Window find_window_titled(const std::string& whole) const;
    std::string title(Window w) const;
    // The largest icon the window offers its task bar (_NET_WM_ICON), as a screenshot.
    Shot icon(Window w) const;
    Shot screenshot(Window w) const;
    void focus(Window w);
    void press_key(unsigned code, bool shift = false);
    // Presses a key while another one (e.g. the code of "Control_L") is held; 0 holds none.
    void press_key_holding(unsigned held, unsigned code);
    // Types printable ASCII text with the keys of the current layout.
    void type_text(const std::string& text);
    // Moves the pointer to a point of the window and presses / releases a button (1 left,
    // 3 right).
    void move_pointer(Window w, int x, int y);
    void button(unsigned number, bool down);
    // The close request a window manager's close button sends (WM_DELETE_WINDOW).
    void request_close(Window w);
    // Destroys the window from this connection, as another client may ("xdotool windowclose").
    void destroy_window(Window w);
    // Where the window is on the screen and its size, in device pixels.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry(Window w) const;
    // Places and sizes the window as a window manager would on the user's request.
    void move_resize(Window w, int x, int y, int width, int height);
    // The size of the screen, in device pixels.
    Geometry screen() const;
    void sync();

private:
    Window find_window_where(const std::function<bool(const std::string&)>& wanted) const;

    pid_t pid_ = -1;
    int number_ = -1;
    Display* display_ = nullptr;
    std::map<std::string, unsigned> us_codes_;
};

// The viewer as a separate process with a private home (settings, languages, trash, kept
// state), its stderr kept in a file.
class Program {
public:
    // `files` are written into the private home first (path inside it → content), e.g. settings.
    Program(X_server& x, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env = {},
            const std::map<std::string, std::string>& files = {});
    ~Program();  // kills the process if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the main window, whose title contains `part` ("Quovex" for any).
    Window wait_window(const std::string& part = "Quovex",
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(8000));
    // Waits for the process to end; its exit status, 128 + signal when a signal ended it, -1 when
    // it still ran after `timeout` (it is then killed).
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    std::string errors() const;  // what it wrote to stderr
    std::string output() const;  // what it wrote to stdout
    // A file of the private home (e.g. "config/quovex/Vistrel.conf"); "" when there is none.
    std::string file(const std::string& path) const;
    // Presses Escape in window `w` (the user's quit) and waits for the exit: wait_exit's answer.
    int quit_by_escape(Window w,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // The most memory the process has held resident so far (VmHWM), in bytes; -1 when unknown.
    int64_t peak_memory() const;

private:
    pid_t pid_ = -1;
    std::string home_;
    int status_ = -1;
    X_server* display_owner_ = nullptr;
};

// The built program, and a folder of test images made with the program's own encoders.
std::string program_path();

// Runs a program found along PATH with `args` (no shell), this process's environment plus the
// "NAME=value" entries of `env`, and waits for it.
struct Run_result {
    int status = -1;     // the exit status; -1 when it could not run or a signal ended it
    std::string output;  // stdout and stderr as written
};
Run_result run_program(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

// A picture of one flat colour, so that a screenshot tells it from the black around it: PNG
// when the name ends in ".png", else JPEG. False when it could not be written.
bool write_picture(const std::string& path, int64_t width, int64_t height, uint32_t rgb);

// A suite with an X server of its own and a folder for its pictures, both made once for the
// suite; a test is skipped when the machine has no Xvfb.
class X_suite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<X_server>();
        folder_ = std::make_unique<test_support::Temp_dir>();
    }
    static void TearDownTestSuite() {
        folder_.reset();
        server_.reset();
    }
    void SetUp() override {
        if (!server_->ok()) GTEST_SKIP() << "no Xvfb with XTest on this machine";
    }

    static X_server& x() { return *server_; }
    // A path in the suite's folder.
    static std::string file(const std::string& name) { return folder_->path(name); }
    static bool shows(Window w, const std::string& name) {
        return x().title(w).find(name) != std::string::npos;
    }
    // Waits until the window shows something bright that keeps still, and returns it.
    static Shot settled_shot(Window w);
    // Types `name` over whatever the file dialog proposes, and Enter.
    static void type_name(Window dialog, const std::string& name);

private:
    static inline std::unique_ptr<X_server> server_;
    static inline std::unique_ptr<test_support::Temp_dir> folder_;
};

}  // namespace quovex::e2e
