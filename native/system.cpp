/*
 * Answers questions about the Linux host and starts other programs. Sizes pass through
 * screen_density, which asks the primary screen afresh at each call, so a changed scale takes
 * effect at once. A program start tries to execute the file first and falls back to the desktop's
 * xdg-open; a drive type is found by resolving the path, picking its mount from the kernel's table
 * and classifying that. Failures come back as empty strings, zeros or default values. What stays
 * between calls is the argument list with its flag, and the system name.
 */
#include "native/system.h"
#include "native/units.h"

#include <sys/utsname.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>

#include "native/qt_bridge.h"
#include "runtime/mount_table.h"

namespace quovex::native {

namespace {

// A file that cannot be opened reads as empty, so callers treat a missing file and an empty one
// alike. Reading to the end of the stream, not by size, matters for /proc and /sys, whose files
// report no useful length.
std::string read_whole_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// os-release values follow shell quoting: "…" with backslash escapes, '…' literal, or bare.
std::string os_release_value(std::string_view raw) {
    // Quotes are dropped wherever they open or close, and the other kind inside them is kept as
    // text. The raw value "Foo \"9\"" comes out as Foo "9", while a lone backslash at the very end
    // is kept.
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
            out += raw[++i];
        } else {
            out += c;
        }
    }
    return out;
}

struct utsname kernel() {
    // Zeroed first, so that release and machine are empty strings, not garbage, when uname fails.
    struct utsname u {};
    // This layer only runs on Linux, so a failed uname still names it.
    if (::uname(&u) != 0) std::snprintf(u.sysname, sizeof u.sysname, "Linux");
    return u;
}

// Qt places widgets with int coordinates.
int clamped(int64_t v) {
    // The bound lies well inside int, which leaves room for adding two such coordinates:
    // 2000000000 still fits below 2147483647.
    return static_cast<int>(std::clamp<int64_t>(v, -1000000000, 1000000000));
}

// A plain QCoreApplication fails the cast as well as no application at all; screens exist only
// under a QGuiApplication, so the screen functions ask here first.
bool gui_exists() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

QScreen* screen_at(int64_t i) {
    if (!gui_exists()) return nullptr;
    const auto screens = QGuiApplication::screens();
    return i >= 0 && i < screens.size() ? screens[i] : nullptr;
}

// Uses the primary screen's logical density for a rectangle of whichever monitor, by way of
// points_from_logical.
Screen_rect to_points(const QRect& r) {
    return {points_from_logical(r.x()), points_from_logical(r.y()), points_from_logical(r.width()),
            points_from_logical(r.height())};
}

// Accepts text that starts with a URL scheme of two or more characters: "mailto:x" passes, "C:"
// and "a b:c" do not. As the first character must be a letter, text accepted here cannot begin
// with "-" and read as an option when it is handed to xdg-open.
bool looks_like_url(const Str& text) {
    auto colon = text.view().find(':');
    if (colon == std::string_view::npos || colon < 2) return false;  // keeps "C:" out
    for (size_t i = 0; i < colon; ++i) {
        char c = text.view()[i];
        bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
                  (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                             c == '.'));
        if (!ok) return false;
    }
    return true;
}

// The child outlives this program and nobody waits for it. The process id doubles as the success
// value, 0 meaning that it did not start.
int64_t start_detached(const QString& program, const QStringList& arguments) {
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid)) return 0;
    return pid;
}

// The desktop's default application for a document, a directory or a URL. A path is made
// absolute first so that a name beginning with "-" cannot read as an option of xdg-open.
int64_t open_with_desktop(const QString& target) {
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return opener.isEmpty() ? 0 : start_detached(opener, {target});
}

// Each end is tested by itself, so an unpaired quote goes too. The second emptiness test covers a
// text of one quote, which the first step has already emptied.
Str strip_surrounding_quotes(Str s) {
    std::string t = s.text();
    if (!t.empty() && t.front() == '"') t.erase(0, 1);
    if (!t.empty() && t.back() == '"') t.pop_back();
    return Str(std::move(t));
}

// A function-local static, so the list is built on first use even when another static initializer
// asks for it.
DynAStr& program_arguments() {
    static DynAStr list;
    return list;
}

// Tells a list that was handed over empty from one never set; without it argument_count would fill
// in Qt's copy over an intended empty list.
bool arguments_set = false;

bool mount_contains(std::string_view mount_point, std::string_view path) {
    // Root needs its own case: the test below would look for a second "/" right after the first
    // and so reject "/home".
    if (mount_point == "/") return !path.empty() && path.front() == '/';
    // The match must end at a component boundary: "/home" holds "/home/a" but not "/homework".
    return path.starts_with(mount_point) &&
           (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// sysfs marks removable media on the whole disk; a partition's entry sits inside its disk's.
bool device_is_removable(const std::string& device) {
    // Expects the "major:minor" form of the mount table, such as 8:1; a slash would lead out of
    // the sysfs directory.
    if (device.empty() || device.find('/') != std::string::npos) return false;
    std::string base = "/sys/dev/block/" + device;
    for (const char* file : {"/removable", "/../removable"}) {
        std::string flag = read_whole_file((base + file).c_str());
        // The first file that can be read decides. For a partition the first path does not exist,
        // and ".." then leads from the partition's real directory to its disk's.
        if (!flag.empty()) return flag[0] == '1';
    }
    return false;
}

}  // namespace

// ---- platform -------------------------------------------------------------------------------

Str os_release_name(std::string_view os_release) {
    std::string pretty, name, version;
    size_t at = 0;
    while (at < os_release.size()) {
        size_t end = os_release.find('\n', at);
        if (end == std::string_view::npos) end = os_release.size();
        std::string_view line = os_release.substr(at, end - at);
        // Steps over the newline; on a last line without one this lands past the end and stops the
        // loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || line.starts_with('#')) continue;
        std::string_view key = line.substr(0, eq);
        if (key == "PRETTY_NAME") pretty = os_release_value(line.substr(eq + 1));
        if (key == "NAME") name = os_release_value(line.substr(eq + 1));
        if (key == "VERSION_ID") version = os_release_value(line.substr(eq + 1));
    }
    // PRETTY_NAME wins wherever it stands in the file, which is why the choice waits until all
    // lines are read. Otherwise NAME=Foo with VERSION_ID=12 gives "Foo 12", and a version without
    // a name gives nothing.
    if (!pretty.empty()) return Str(pretty);
    if (name.empty()) return Str();
    return Str(version.empty() ? name : name + " " + version);
}

Str os_version() {
    // The file in /etc comes first, as it may override the vendor's copy; the second is read only
    // when the first yields no name.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        Str name = os_release_name(read_whole_file(file));
        if (!name.empty()) return name;
    }
    struct utsname u = kernel();
    return Str(std::string(u.sysname) + " " + u.release);
}

Str system_name() {
    // The empty window names the system at every paint: read once.
    static const Str name = read_system_name();
    return name;
}

Str read_system_name() {
    struct utsname u = kernel();
    // With release 6.1.0, distribution name "Foo 12" and machine x86_64 the result is "Linux 6.1.0
    // (Foo 12) x86_64"; the bracketed part is left out when neither file gives a name.
    std::string out = std::string(u.sysname) + " " + u.release;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        Str name = os_release_name(read_whole_file(file));
        if (name.empty()) continue;
        out += " (" + name.text() + ")";
        break;
    }
    if (u.machine[0]) out += std::string(" ") + u.machine;
    return Str(out);
}

// ---- units and monitors ---------------------------------------------------------------------

St_pixel_density screen_density() {
    // Without a GUI or a screen the default density stands in, so conversions still work in a
    // console run.
    if (!gui_exists()) return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    double ratio = screen->devicePixelRatio();
    if (!std::isfinite(ratio) || ratio <= 0) ratio = 1;
    double logical_ppi = screen->logicalDotsPerInchX();
    if (!std::isfinite(logical_ppi) || logical_ppi <= 0) logical_ppi = 96;
    // Qt's dots per inch count logical pixels, so the ratio turns them into device pixels: 96 at
    // ratio 2 passes 192 and 2.
    return St_pixel_density::of(logical_ppi * ratio, ratio);
}

int logical_from_device(int64_t device_px) {
    return clamped(screen_density().logical(static_cast<double>(device_px)));
}

int64_t device_from_logical(double logical_px) {
    return screen_density().device(logical_px);
}

// Goes through the logical density, whereas points_to_pixels uses the device one; the two results
// differ on a screen whose ratio is not 1.
int logical_from_points(double points) {
    return clamped(screen_density().logical_density().whole_part(points));
}

double points_from_logical(double logical_px) {
    return screen_density().logical_density().points(logical_px);
}

int64_t points_to_pixels(double v) {
    return screen_density().whole_part(v);
}

double pixels_to_points(double v) {
    return screen_density().points(v);
}

int64_t monitor_count() {
    return gui_exists() ? QGuiApplication::screens().size() : 0;
}

Screen_rect monitor_rect(int64_t i) {
    QScreen* screen = screen_at(i);
    return screen ? to_points(screen->geometry()) : Screen_rect{};
}

Screen_rect work_area(int64_t i) {
    QScreen* screen = screen_at(i);
    return screen ? to_points(screen->availableGeometry()) : Screen_rect{};
}

// ---- programs -------------------------------------------------------------------------------

DynAStr split_arguments(const Str& parameters) {
    // Quotes group text but are not kept, even in mid-word: `a "b c" x"y z"` gives a, b c and xy
    // z. A backslash is an ordinary character, and an unclosed quote runs to the end.
    DynAStr out;
    std::string current;
    bool in_argument = false;  // also true for "" so that an empty quoted argument survives
    bool quoted = false;
    for (char c : parameters.view()) {
        if (c == '"') {
            quoted = !quoted;
            in_argument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument) out.add(Str(current));
            current.clear();
            in_argument = false;
        } else {
            current += c;
            in_argument = true;
        }
    }
    if (in_argument) out.add(Str(current));
    return out;
}

Str find_executable(const Str& name) {
    // A name with a slash is a path, not something to look up in PATH.
    if (name.empty() || name.view().find('/') != std::string_view::npos) return Str();
    return from_qt(QStandardPaths::findExecutable(to_qt(name)));
}

int64_t start_program(const Str& file, const Str& parameters) {
    Str program = file, params = parameters;
    // Only a name that is no file is split, so "/home/me/My Photos/run" still starts.
    int64_t blank = file.index_of(" ");
    // "viewer a.png" with no parameters and no such file becomes program "viewer" with parameters
    // "a.png". A blank in first place is not split, as it would leave no program name.
    if (parameters.empty() && blank > 0 && !QFileInfo::exists(to_qt(file))) {
        program = file.substring(0, blank - 1);
        params = file.substring(blank + 1, file.length());
    }
    if (program.empty()) return 0;

    // A bare name runs only from PATH; one in the current directory is merely opened.
    bool bare = program.view().find('/') == std::string_view::npos;
    Str path = bare ? find_executable(program) : program;
    // When the PATH search found nothing, `info` describes the name relative to the current
    // directory, so that an existing file there can still be opened below.
    QFileInfo info(to_qt(path.empty() ? program : path));
    if (!path.empty() && info.isFile() && info.isExecutable()) {
        QStringList args;
        for (const Str& a : split_arguments(params)) args << to_qt(a);
        // A document that merely carries the execute bit (common on FAT) fails to start and
        // is then opened like any other document.
        if (int64_t pid = start_detached(info.absoluteFilePath(), args)) return pid;
    }
    // Tested before the URL form, so an existing file with a colon in its name is opened as a
    // file.
    if (info.exists()) return open_with_desktop(info.absoluteFilePath());
    if (looks_like_url(program)) return open_with_desktop(to_qt(program));
    return 0;
}

Str run_and_capture(const Str& program, const DynAStr& arguments, int capture) {
    constexpr int kTimeoutMs = 30000;
    // Bounds memory against a program that never stops writing.
    constexpr qint64 kMaxOutput = 64 << 20;
    if (program.empty()) return Str();

    bool out = capture & kCaptureOutput, err = capture & kCaptureError;
    QProcess process;
    // Only a captured stream is piped to us; the other goes straight to this program's own stream
    // and cannot fill a pipe that nobody reads.
    process.setProcessChannelMode(out && err ? QProcess::MergedChannels
                                  : out      ? QProcess::ForwardedErrorChannel
                                  : err      ? QProcess::ForwardedOutputChannel
                                             : QProcess::ForwardedChannels);
    // Merged output arrives on the standard output channel, so that one is read when both are
    // wanted.
    process.setReadChannel(out || !err ? QProcess::StandardOutput : QProcess::StandardError);
    // A child waiting for input would otherwise wait for ever.
    process.setStandardInputFile(QProcess::nullDevice());
    QStringList args;
    for (const Str& a : arguments) args << to_qt(a);
    process.start(to_qt(program), args, QIODevice::ReadOnly);
    if (!process.waitForStarted(kTimeoutMs)) return Str();

    std::string text;
    // Starts counting only once the child runs; the wait for its start had a limit of its own.
    QDeadlineTimer deadline(kTimeoutMs);
    char chunk[1023];
    for (;;) {
        if (out || err) {
            qint64 n = process.read(chunk, sizeof chunk);
            if (n > 0) {
                text.append(chunk, static_cast<size_t>(n));
                if (static_cast<qint64>(text.size()) >= kMaxOutput) break;
                continue;
            }
            // Looked at only after a read that gave nothing, so what the child wrote just before
            // it ended is still collected.
            if (process.state() == QProcess::NotRunning) break;
            // The wait also fails when the child exits; the state test then lets the loop go round
            // once more for the last output.
            if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
                process.state() != QProcess::NotRunning)
                break;  // timed out
        } else if (!process.waitForFinished(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) break;
    }
    // Reached with a live child after a timeout or at the size limit. The text gathered so far is
    // still returned.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    return (out || err) ? Str(std::move(text)) : Str();
}

// ---- environment and arguments --------------------------------------------------------------

Str environment(const Str& name) {
    if (name.empty()) return Str();
    const char* value = std::getenv(name.c_str());
    if (!value) return Str();
    Str s(value);
    // The end index is inclusive, so 0 to 1022 keeps 1023 characters.
    return s.length() > 1023 ? s.substring(0, 1022) : s;
}

Str temp_directory() {
    // TMPDIR is the Linux name; the others come first for settings carried over from Windows.
    for (const char* name : {"Temp", "Tmp", "TmpDir", "TMPDIR"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset. The result ends in "/" in every case, so
        // callers can append a file name directly.
        if (value && *value) {
            Str dir(value);
            return dir.ends_with("/") ? dir : dir + "/";
        }
    }
    return Str("/tmp/");
}

void set_program_arguments(int argc, char** argv) {
    DynAStr list;
    for (int i = 0; i < argc && argv; ++i) list.add(Str(argv[i]));
    set_arguments(list);
}

void set_arguments(const DynAStr& list) {
    program_arguments() = list;
    arguments_set = true;
}

int64_t argument_count() {
    // Until main() hands the command line over, the application object's copy stands in.
    if (!arguments_set && QCoreApplication::instance()) {
        // Stored through set_arguments, so the copy is made once and later calls see the same
        // list.
        DynAStr list;
        for (const QString& a : QCoreApplication::arguments()) list.add(from_qt(a));
        set_arguments(list);
    }
    return program_arguments().count();
}

Str argument(int64_t i) {
    // The call to argument_count also fills the list if need be, so it has to come before the get.
    if (i < 0 || i >= argument_count()) return Str();
    const Str& a = program_arguments().get(i);
    return i == 0 ? strip_surrounding_quotes(a) : a;
}

// ---- drive types ----------------------------------------------------------------------------

Mount_entry mount_holding(std::string_view mountinfo, std::string_view absolute_path) {
    Mount_entry best;
    size_t at = 0;
    while (at < mountinfo.size()) {
        size_t end = mountinfo.find('\n', at);
        if (end == std::string_view::npos) end = mountinfo.size();
        std::string_view line = mountinfo.substr(at, end - at);
        at = end + 1;

        // id parent major:minor root mount-point options [optional…] - type source super-options
        std::vector<std::string_view> fields;
        size_t f = 0;
        while (f < line.size()) {
            size_t next = line.find(' ', f);
            if (next == std::string_view::npos) next = line.size();
            if (next > f) fields.push_back(line.substr(f, next - f));
            f = next + 1;
        }
        // The six fixed fields come first and the optional ones vary in number, so the search for
        // "-" starts at index 6. In "36 25 8:1 / /home rw shared:1 - ext4 /dev/sda1 rw" it stops
        // at 7, with the type at 8 and the source at 9.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        if (fields.size() < 5 || dash + 2 >= fields.size()) continue;

        // The table writes blanks in paths as octal escapes, so the field must be decoded before
        // it is compared with a real path.
        std::string mount_point = unescape_mount_field(fields[4]);
        if (!mount_contains(mount_point, absolute_path)) continue;
        // The longest mount point wins: for "/home/a", "/home" beats "/". On equal length the
        // later line replaces the earlier, since a newer mount on the same point hides the older.
        if (!best.mount_point.empty() && mount_point.size() < best.mount_point.size()) continue;
        best = {std::string(fields[2]), mount_point, std::string(fields[dash + 1]),
                unescape_mount_field(fields[dash + 2])};
    }
    return best;
}

drive_type drive_type_of_mount(const Mount_entry& mount, bool removable_device) {
    // An empty mount point is how mount_holding reports that no line matched.
    if (mount.mount_point.empty()) return drive_type::UNKNOWN;
    const std::string& t = mount.fs_type;
    // The file system type is judged before the location, so a network share or a disc mounted
    // under /media keeps its own type.
    for (std::string_view remote : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs",
                                    "9p", "ceph", "davfs", "fuse.davfs2"})
        if (t == remote) return drive_type::REMOTE;
    if (t == "iso9660" || t == "udf") return drive_type::CD_DVD;
    if (t == "tmpfs" || t == "ramfs") return drive_type::RAM_DISK;
    // udisks mounts plugged-in media under these, whatever the device claims to be.
    if (removable_device || mount_contains("/media", mount.mount_point) ||
        mount_contains("/run/media", mount.mount_point))
        return drive_type::REMOVABLE;
    return drive_type::FIXED;
}

drive_type drive_type_of(const Str& path) {
    if (path.empty()) return drive_type::NOT_EXIST;
    // Mount points are compared as text, so symbolic links and ".." must be resolved first.
    // realpath fails for a path that does not exist, and its buffer is ours to free.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return drive_type::NOT_EXIST;
    std::string resolved = real;
    std::free(real);
    Mount_entry mount = mount_holding(read_whole_file("/proc/self/mountinfo"), resolved);
    return drive_type_of_mount(mount, device_is_removable(mount.device));
}

}  // namespace quovex::native
