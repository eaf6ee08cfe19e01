// The order of the directory list in every view: as stored in the settings from the first
// listing on, ties in name order, and unchanged by anything that only lays the list out again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/config.h"
#include "viewer/window_driver.h"

namespace quovex {
namespace {

using test_support::Window_driver;

class ListOrder : public Window_driver {
protected:
    // The settings a start reads: view mode, order and direction.
    void store_view(mode_view mode, sort_by order, bool descendant) {
        auto store = C_Config::open_for_write("Vistrel", area::USER, "Main");
        store->write_int("Mode", static_cast<int64_t>(mode));
        store->write_int("Order", static_cast<int64_t>(order));
        store->write_bool("Descendant", descendant);
    }
    // Opens the folder in a new window and waits until it is listed and laid out.
    void open_folder(const std::string& folder, size_t count) {
        if (!window.is_none()) window->destroy();
        open_with({folder});
        ASSERT_TRUE(tick_until([&] {
            return window->images.count() == static_cast<int64_t>(count) &&
                   window->dir_view.layout().built == window->images.count();
        }));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : window->images)
            out.push_back(std::filesystem::path(e->file_name.text()).filename());
        return out;
    }
    // Times from one point, so that files set to the same second are equal to the nanosecond.
    const std::filesystem::file_time_type base_time =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    void set_modified(const std::string& path, int seconds) {
        std::filesystem::last_write_time(path, base_time + std::chrono::seconds(seconds));
    }
};

TEST_F(ListOrder, AStoredOrderOrdersTheFolderFromTheStartInEveryViewWithTiesByName) {
    // b and c are the same picture: equal in size and, by their dates, in time.
    std::string a = png("f/a.png", 40, 40), b = png("f/b.png", 4, 4), c = png("f/c.png", 4, 4),
                d = png("f/d.png", 12, 12);
    set_modified(a, 30);
    set_modified(b, 10);
    set_modified(c, 10);
    set_modified(d, 20);
    namespace fs = std::filesystem;
    ASSERT_EQ(fs::file_size(b), fs::file_size(c));
    ASSERT_LT(fs::file_size(c), fs::file_size(d));
    ASSERT_LT(fs::file_size(d), fs::file_size(a));
    struct Case {
        sort_by order;
        bool descendant;
        std::vector<std::string> expected;
    } cases[] = {
        {sort_by::BY_SIZE, false, {"b.png", "c.png", "d.png", "a.png"}},
        {sort_by::BY_SIZE, true, {"a.png", "d.png", "b.png", "c.png"}},
        {sort_by::BY_MODIFY, false, {"b.png", "c.png", "d.png", "a.png"}},
        {sort_by::BY_MODIFY, true, {"a.png", "d.png", "b.png", "c.png"}},
        {sort_by::BY_NAME, true, {"d.png", "c.png", "b.png", "a.png"}},
    };
    for (mode_view mode : {mode_view::COLLAGE, mode_view::THUMB, mode_view::CAPTIONS}) {
        for (const auto& k : cases) {
            store_view(mode, k.order, k.descendant);
            open_folder(dir.path("f"), 4);
            EXPECT_EQ(names(), k.expected)
                << "mode " << static_cast<int>(mode) << ", order " << static_cast<int>(k.order)
                << (k.descendant ? " descending" : "");
        }
    }
}

TEST_F(ListOrder, ReLayingOutTheListsNeverChangesTheirOrder) {
    const std::vector<std::string> by_name = {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"};
    for (size_t i = 0; i < by_name.size(); ++i)
        png("g/" + by_name[i], 30 + 10 * static_cast<int64_t>(i), 30);
    for (mode_view mode : {mode_view::THUMB, mode_view::CAPTIONS}) {
        store_view(mode, sort_by::BY_DIM, false);
        open_folder(dir.path("g"), by_name.size());
        const int m = static_cast<int>(mode);
        EXPECT_EQ(names(), by_name) << "opened, mode " << m;
        resize_box(900, 650);
        tick_until([&] { return window->dir_view.layout().built == window->images.count(); });
        EXPECT_EQ(names(), by_name) << "resized, mode " << m;
        ac->resize_thumbnails({40, 30});
        ac->resize_thumbnails({60, 50});
        EXPECT_EQ(names(), by_name) << "thumbnails resized, mode " << m;
        key(vk::F1 + 4);  // F5
        ASSERT_TRUE(tick_until(
            [&] { return window->images.count() == 5 && window->dir_view.layout().built == 5; }));
        EXPECT_EQ(names(), by_name) << "refreshed, mode " << m;
    }
    // Back in the collage, and again in the captions: the collage regroups by proportions, but
    // the same list at the same width always gives the same collage.
    choose("VIEW_COLL");
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 5; }));
    const std::vector<std::string> collage = names();
    choose("VIEW_TEXT");
    EXPECT_EQ(names(), by_name);
    choose("VIEW_COLL");
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 5; }));
    EXPECT_EQ(names(), collage);
}

TEST_F(ListOrder, FilesThatAppearWhileTheFolderIsShownTakeTheirPlaceInTheOrder) {
    png("h/b.png", 20, 20);
    png("h/d.png", 20, 20);
    struct Case {
        mode_view mode;
        sort_by order;
        bool refresh;  // F5, else the tick's re-check
        const char* added;
        std::vector<std::string> expected;
    } cases[] = {
        {mode_view::THUMB, sort_by::BY_NAME, false, "c.png", {"b.png", "c.png", "d.png"}},
        {mode_view::COLLAGE, sort_by::BY_NAME, true, "a.png", {"a.png", "b.png", "c.png", "d.png"}},
        {mode_view::CAPTIONS,
         sort_by::BY_DIM,
         false,
         "e.png",
         {"a.png", "b.png", "c.png", "d.png", "e.png"}},
        {mode_view::THUMB,
         sort_by::BY_NAME,
         true,
         "bb.png",
         {"a.png", "b.png", "bb.png", "c.png", "d.png", "e.png"}},
    };
    for (const auto& c : cases) {
        store_view(c.mode, c.order, false);
        open_folder(dir.path("h"), c.expected.size() - 1);
        png(std::string("h/") + c.added, 20, 20);
        if (c.refresh) key(vk::F1 + 4);
        ASSERT_TRUE(tick_until([&] {
            return window->images.count() == static_cast<int64_t>(c.expected.size()) &&
                   window->dir_view.layout().built == window->images.count();
        })) << c.added;
        EXPECT_EQ(names(), c.expected) << c.added;
    }
}

}  // namespace
}  // namespace quovex

namespace quovex {
namespace {

// The listing comes in batches: the picture opened before its folder was listed takes its
// place in the name order and stays the one shown, and listing the folder again (as the tick's
// re-check does) keeps the order, the chosen tile and the place the view was scrolled to.
TEST_F(ListOrder, ListingInBatchesKeepsTheOrderTheSelectionAndThePlace) {
    store_view(mode_view::COLLAGE, sort_by::BY_NAME, false);
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.png", i);
        png(std::string("big/") + name, 200 + i % 3 * 40, 150);
        expected.push_back(name);
    }
    open_with({dir.path("big/p150.png")});
    ASSERT_TRUE(window->single);
    ASSERT_TRUE(window->settle_listing(10000));
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(window->cur_file, Str(dir.path("big/p150.png")));
    EXPECT_EQ(window->find_entry(window->cur_file), 150);

    key(vk::RETURN);  // to the collage, the picture in view
    ASSERT_FALSE(window->single);
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 300; }));
    window->pb->paint_now();
    select(Str(dir.path("big/p151.png")));
    double scrolled = window->dir_view.scroll_y();
    ASSERT_GT(scrolled, 0);
    window->scan_directory(true);
    ASSERT_TRUE(window->listing());
    ASSERT_TRUE(window->settle_listing(10000));
    ASSERT_TRUE(tick_until([&] { return window->dir_view.layout().built == 300; }));
    window->pb->paint_now();
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(window->cur_file, Str(dir.path("big/p151.png")));
    EXPECT_DOUBLE_EQ(window->dir_view.scroll_y(), scrolled);
}

}  // namespace
}  // namespace quovex
