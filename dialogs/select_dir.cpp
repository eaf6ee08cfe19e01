/*
 * Shows a modal directory picker whose tree is read from disk little by little. choose() creates
 * the dialog, fill() makes the roots from the environment and the mount table, and open_path()
 * walks down to the start directory. After that, mouse presses and the keys the tree uses end in
 * load_below_expanded(), which lists the children of open nodes. A folder's node carries its full
 * path in its values, with a mark once it is listed, so no node is read twice between two fills.
 * The answer travels through chosen_dir, which has to be set before the dialog closes with "OK".
 */
#include "dialogs/select_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "browse/entry_list.h"
#include "framework/heartbeat.h"
#include "native/events.h"
#include "native/window.h"
#include "runtime/file_path.h"
#include "runtime/localize_str.h"
#include "runtime/mount_table.h"

namespace quovex {

namespace {

// Node values: the full path, and "1" once its sub-directories are in the tree.
constexpr int64_t kPathValue = 0, kListedValue = 1;

// File system types whose mounts are network shares, listed as roots wherever they are mounted.
constexpr std::string_view kNetworkTypes[] = {
    "nfs",   "nfs4",        "cifs", "smb3", "smbfs", "fuse.sshfs", "fuse.rclone",
    "davfs", "fuse.davfs2", "9p",   "afs",  "ceph",  "glusterfs"};

// True only strictly below dir: "/media/disk" is under "/media", while "/media" itself and
// "/mediafoo" are not. The size test comes first because it keeps path[dir.size()] inside the
// string. For dir "/" this would look for a second slash, so open_path tests that root separately.
bool under(std::string_view path, std::string_view dir) {
    return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

// Reads to the end of the stream instead of asking for a size, because files in /proc report a
// size of 0. A file that cannot be opened gives an empty string, and directory_roots then finds no
// mounts.
std::string read_text_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Str env(const char* name) {
    const char* v = std::getenv(name);
    return v ? Str(v) : Str();
}

}  // namespace

DynAStr directory_roots(const Str& home, const Str& user, const Str& mount_table) {
    DynAStr roots{Str("/")};
    // The home folder and the mounts both pass through here. Empty and relative paths are dropped,
    // and a path already listed keeps its first position, so a home folder that is also a mount
    // appears once.
    auto add = [&roots](const Str& path) {
        Str p = File_path::without_trailing_separator(path);
        if (!p.empty() && p.starts_with("/") && roots.index_of(p) < 0) roots.add(p);
    };
    if (!home.empty()) add(home);
    std::istringstream lines(mount_table.text());
    std::string line;
    std::string run_media = "/run/media/" + user.text();
    while (std::getline(lines, line)) {
        // The columns have to be split before unescaping: the table writes a space inside a path
        // as \040, so "/dev/sdb1 /media/My\040Disk vfat rw" splits correctly and only then becomes
        // "/media/My Disk". A line with fewer than three fields is skipped.
        std::istringstream fields(line);
        std::string device, dir, type;
        if (!(fields >> device >> dir >> type)) continue;
        std::string path = unescape_mount_field(dir);
        bool removable = under(path, "/media") || under(path, "/mnt") ||
                         (!user.empty() && under(path, run_media));
        bool network = false;
        for (auto t : kNetworkTypes) network = network || type == t;
        if (removable || network) add(Str(path));
    }
    return roots;
}

// --- the tree ---------------------------------------------------------------------------------

void C_Dir_tree::on_control_mouse(event kind) {
    // The base class goes first: it may expand a node, and load_below_expanded works from the
    // expanded flags it leaves behind.
    C_Paint_tree::on_control_mouse(kind);
    if (kind == event::MOUSE_DOWN) {
        Ref<C_Select_dir> owner = ref_cast<C_Select_dir>(form.lock());
        owner->load_below_expanded();
    }
}

bool C_Dir_tree::on_control_key(event kind) {
    Ref<C_Select_dir> owner = ref_cast<C_Select_dir>(form.lock());
    // Enter confirms, as in every file dialog; opening a folder is Right or Space.
    if (kind == event::KEY_DOWN && form.lock()->key_info().key == vk::RETURN) {
        // With nothing selected, Enter is swallowed and the dialog stays open. chosen_dir is set
        // before closing because choose() reads it as soon as show_modal returns.
        if (selected > 0) {
            owner->chosen_dir = owner->path_of(selected);
            owner->close_with("OK");
        }
        return true;
    }
    bool used = C_Paint_tree::on_control_key(kind);
    if (used) owner->load_below_expanded();
    return used;
}

// --- the dialog -------------------------------------------------------------------------------

void C_Select_dir::init() {
    C_Dialog_common::init();
    Ref<C_Form> self(this);
    create_column("COL_BUTTONS", layout::BOTTOM, St_sizes_col{});
    set_controls_layout(controls_layout::CONTROLS_RIGHT);
    ok = new_button(self, "OK", tr(Txt::Select_directory_dialog_OK));
    cancel = new_button(self, "CANCEL", tr(Txt::Select_directory_dialog_Cancel));
    // Six points a letter leaves "OK" narrower than its own caption.
    ok->sizes_itself = cancel->sizes_itself = true;
    disable_polled.add(Ref<C_Control>(ok));
    set_default_button(ok);
    set_cancel_button(cancel);
    create_column("COL_TREE", layout::CENTER, St_sizes_col{});
    dirs = C_Dir_tree::create();
    attach_paint_panel(dirs, self, "DIRS", "V");
    dirs->set_fill(true);
    resize_to(sizing::FIT_TO_DISPLAY, 420, 480);
    set_caption(tr(Txt::Select_directory_dialog_Select_directory));
    end_init();
}

Str C_Select_dir::path_of(int64_t node) const {
    // Node 0 is the parent given to the roots, not a folder; folders have numbers from 1 up.
    if (node <= 0) return Str();
    return dirs->node(node).values.get(kPathValue);
}

void C_Select_dir::load_children(int64_t node) {
    // A copy, since add_node below appends to the same node list. For the same reason the
    // reference stored is not used once children are being added.
    St_tree_node n = dirs->node(node);
    if (n.deleted || n.values.get(kListedValue) == "1") return;
    auto& stored = dirs->nodes.items()[static_cast<size_t>(node)];
    // The mark is set before the listing, so a folder that is empty or yields nothing is not tried
    // again until fill() rebuilds the tree.
    stored.values = DynAStr{n.values.get(kPathValue), Str("1")};
    DynAStr names;
    File_path::list(n.values.get(kPathValue), names);
    sort_paths(names);
    Str base = File_path::with_trailing_separator(n.values.get(kPathValue));
    bool was_expanded = n.expanded;
    for (const Str& entry : names) {
        // Directories are the entries ending in "/". Under "/home" the base is "/home/", so the
        // entry "docs/" becomes a child shown as "docs" with the path "/home/docs".
        if (!entry.ends_with("/")) continue;
        if (entry.starts_with(".") && !show_hidden) continue;
        Str folder = File_path::without_trailing_separator(entry);
        int64_t child = dirs->add_node(folder, -1, node);
        dirs->nodes.items()[static_cast<size_t>(child)].values = DynAStr{base + folder};
    }
    // Listing ahead must not open folders, so a node that was closed is closed again. If it were
    // left expanded, load_below_expanded would reach its new children in the same pass and go on
    // down through the whole disk.
    if (!was_expanded) dirs->collapse(node);
}

void C_Select_dir::load_below_expanded() {
    // Only expanded nodes show their children; each child learns whether it has any.
    for (int64_t i = 1; i < dirs->nodes.count(); ++i) {
        const St_tree_node& n = dirs->nodes.get(i);
        if (n.deleted || !n.expanded) continue;
        // Copied because load_children adds nodes to the list that n refers into. Children listed
        // earlier return at once, so running this after every key costs little.
        DynAInt children = n.children;
        for (int64_t child : children) {
            check_long_operation();  // a huge or slow folder shows the long-operation window
            load_children(child);
        }
    }
}

void C_Select_dir::fill() {
    dirs->clear();
    DynAStr roots =
        directory_roots(env("HOME"), env("USER"), Str(read_text_file("/proc/self/mounts")));
    for (const Str& root : roots) {
        int64_t node = dirs->add_node(root, -1, 0);
        dirs->nodes.items()[static_cast<size_t>(node)].values = DynAStr{root};
        load_children(node);
    }
    // The start path is opened before load_below_expanded runs, so the folders expanded on the way
    // get their children listed too.
    if (!start_dir.empty() && File_path::dir_exists(start_dir)) open_path(start_dir);
    load_below_expanded();
    set_caption(caption_text.empty() ? tr(Txt::Select_directory_dialog_Select_directory)
                                     : caption_text);
}

bool C_Select_dir::open_path(const Str& dir) {
    std::string target = File_path::without_trailing_separator(dir).text();
    // The root holding the path with the most of it: the home folder rather than "/".
    int64_t best = 0;
    size_t best_length = 0;
    for (int64_t root : dirs->roots) {
        std::string path = path_of(root).text();
        // With the roots "/" and "/home/u", the target "/home/u/pics" is held by both; the longer
        // one wins and rest becomes "/pics". From "/" alone, rest would be "home/u/pics". A
        // leading slash gives an empty part, which the loop below skips.
        bool holds = path == "/" ? target.starts_with("/") : target == path || under(target, path);
        if (holds && (best == 0 || path.size() > best_length)) {
            best = root;
            best_length = path.size();
        }
    }
    if (best == 0) return false;
    int64_t node = best;
    std::string rest = best_length >= target.size() ? std::string() : target.substr(best_length);
    std::istringstream parts(rest);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        load_children(node);
        int64_t found = 0;
        for (int64_t child : dirs->node(node).children)
            if (dirs->node(child).text == Str(part)) found = child;
        if (found == 0) {
            // A hidden folder on the way is shown all the same: it is where the user is.
            found = dirs->add_node(Str(part), -1, node);
            Str base = File_path::with_trailing_separator(path_of(node));
            dirs->nodes.items()[static_cast<size_t>(found)].values = DynAStr{base + Str(part)};
        }
        dirs->expand(node);
        node = found;
    }
    // The last folder is listed but not expanded, so it shows whether there is anything to open in
    // it.
    load_children(node);
    dirs->select(node);
    show_selected();
    return true;
}

void C_Select_dir::show_selected() {
    if (dirs->selected <= 0) return;
    // The selected folder in the middle, so the folders around it show too.
    dirs->set_top_line(
        std::max<int64_t>(0, dirs->row_of_node(dirs->selected) - dirs->visible_lines() / 2));
    dirs->invalidate();
}

void C_Select_dir::take_keys() {
    // Only once shown does the tree know how many lines it shows.
    show_selected();
    native::focus_control(dirs->native_id);  // the arrows walk the folders, not the buttons
}

void C_Select_dir::on_click() {
    Str clicked = sender_name();
    if (clicked == "OK") {
        chosen_dir = path_of(dirs->selected);
        close_with("OK");
    } else if (clicked == "CANCEL") {
        close_with("CANCEL");
    }
}

bool C_Select_dir::on_mouse_wheel() {
    double d = -wheel_delta();
    // The cast drops the fraction, so 0.4 becomes 0 and then one whole line in its direction,
    // while an exact 0 stays 0.
    auto n = static_cast<int64_t>(d);
    if (n == 0) n = d > 0 ? 1 : d < 0 ? -1 : 0;  // one notch moves one line
    int64_t top = dirs->top_line();
    int64_t limit = dirs->line_count - dirs->visible_lines() + 1;
    // The max has to be applied last, because limit can be negative when the tree is shorter than
    // its window. With 100 lines and 30 visible, limit is 71.
    int64_t next = std::max<int64_t>(0, std::min(top + n, limit));
    if (next != top) {
        dirs->set_top_line(next);
        dirs->invalidate();
    }
    return false;
}

void C_Select_dir::on_mouse_up() {
    load_below_expanded();
}

bool C_Select_dir::is_disabled() {
    return sender_name() == "OK" && dirs->selected <= 0;
}

Str C_Select_dir::choose(const Ref<C_Form>& owner, const Str& title, const Str& start) {
    Ref<C_Select_dir> dialog = C_Select_dir::create();
    dialog->caption_text = title;
    // A start directory that does not exist becomes an empty one, for which fill() opens no path.
    dialog->start_dir = File_path::dir_exists(start) ? start : Str();
    dialog->fill();
    // The dialog's window comes up inside show_modal, which returns only when it closes.
    native::call_later(0, [dialog] { dialog->take_keys(); });
    Str answer = dialog->show_modal(owner);
    // Copied out before destroy(). Any answer other than "OK" gives the empty string, even if
    // chosen_dir was set.
    Str chosen = answer == "OK" ? dialog->chosen_dir : Str();
    dialog->destroy();
    return chosen;
}

void install_directory_chooser() {
    set_directory_chooser([](const Ref<C_Form>& owner, const Str& title, const Str& start) {
        return C_Select_dir::choose(owner, title, start);
    });
}

}  // namespace quovex
