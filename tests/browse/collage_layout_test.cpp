#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "browse/collage_layout.h"
#include "formats/png.h"
#include "framework/bitmap.h"
#include "support/temp_dir.h"

namespace quovex {
namespace {

// At 96 ppi: 40 points are 53 pixels, 30 points 40, 10 points 13, 3 points 4; the view of
// 750 × 600 points is 1000 × 800 pixels.
constexpr double kGap = 40;

struct Sized {
    std::string name;
    int64_t w = 0, h = 0;
};

// Entries whose sizes are known, so no file is read (a size of 0 × 0 makes it probe).
Entry_list make_entries(const std::vector<Sized>& sizes) {
    Entry_list entries;
    for (const auto& s : sizes) {
        auto e = C_Image::create();
        e->file_name = Str(s.name);
        e->width = s.w;
        e->height = s.h;
        e->shown_width = s.w;
        e->shown_height = s.h;
        entries.add(e);
    }
    return entries;
}

// `count` entries of one size, named 0.jpg, 1.jpg, … in `dir`.
std::vector<Sized> same_size(const std::string& dir, int count, int64_t w, int64_t h) {
    std::vector<Sized> out;
    for (int i = 0; i < count; ++i) out.push_back({dir + std::to_string(i) + ".jpg", w, h});
    return out;
}

Collage_layout make_layout(bool by_dim = true) {
    Collage_layout layout;
    layout.area_w = 750;
    layout.area_h = 600;
    layout.by_dim = by_dim;
    return layout;
}

void build_all(Collage_layout& layout, Entry_list& entries) {
    for (int guard = 0; guard < 100 && layout.build_collage_step(entries);) ++guard;
}

void expect_rect(const rect& got, const rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    EXPECT_NEAR(got.width, want.width, 1e-6) << what;
    EXPECT_NEAR(got.height, want.height, 1e-6) << what;
}

void expect_places(const Entry_list& entries, const std::vector<rect>& want,
                   const std::string& what) {
    ASSERT_EQ(entries.count(), static_cast<int64_t>(want.size())) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        expect_rect(entries.get(static_cast<int64_t>(i))->place, want[i],
                    what + " #" + std::to_string(i));
    }
}

// Sorts the entries by file name within each directory.
class C_Name_sorter : public Zant_class<C_Name_sorter, C_Sorting> {
public:
    Entry_list* entries = nullptr;
    int64_t compare(int64_t i, int64_t j) override {
        return entries->get(i)->file_name.view().compare(entries->get(j)->file_name.view());
    }
    void swap(int64_t i, int64_t j) override { entries->swap(i, j); }
    bool same_group(int64_t i, int64_t j) override {
        return directory_part(entries->get(i)->file_name) ==
               directory_part(entries->get(j)->file_name);
    }
};

TEST(CollageLayout, PointsToPixels) {
    Collage_layout layout;
    EXPECT_EQ(layout.to_px(40), 53);
    EXPECT_EQ(layout.to_px(30), 40);
    EXPECT_EQ(layout.to_px(750), 1000);
    EXPECT_EQ(layout.to_px(-INFINITY), 0);
    EXPECT_EQ(layout.to_px(INFINITY), 1000000);
}

TEST(CollageLayout, AnImageAloneKeepsItsOwnTile) {
    struct Case {
        const char* what;
        Sized entry;
        double scale;
        rect want;
        double area_w = 750;  // points
    } cases[] = {
        {"panorama", {"/p/pano.jpg", 512, 128}, 1, {0, 0, 512, 128}},
        {"scaled", {"/p/a.jpg", 300, 200}, 1.5, {0, 0, 450, 300}},
        // A large photo's tile is its size fitted into the 512-pixel probe box, however its
        // size became known.
        {"big", {"/p/big.jpg", 2000, 1500}, 1, {0, 0, 512, 384}},
        {"big scaled", {"/p/big.jpg", 2000, 1500}, 1.5, {0, 0, 768, 576}},
        // At 65 % of the view width or more (600 pixels here), shrunk to exactly 65 %.
        {"big in a narrow view", {"/p/big.jpg", 2000, 1500}, 1, {0, 0, 390, 292.5}, 450},
        // Raised to the smallest side, 40 points.
        {"tiny", {"/p/tiny.jpg", 20, 10}, 1, {0, 0, 53, 53}},
        // No such file: the probe gives no size, the decode fails; the default size it gets
        // goes through the collage scale like any other.
        {"undecodable", {"/nowhere/broken.webp", 0, 0}, 1.5, {0, 0, 150, 150}},
    };
    for (const auto& c : cases) {
        Entry_list entries = make_entries({c.entry});
        Collage_layout layout = make_layout();
        layout.collage_scale = c.scale;
        layout.area_w = c.area_w;
        EXPECT_TRUE(layout.build_collage_step(entries)) << c.what;
        expect_places(entries, {c.want}, c.what);
        EXPECT_EQ(layout.built, 1) << c.what;
        EXPECT_EQ(layout.min_side, 53) << c.what;
        EXPECT_DOUBLE_EQ(layout.content_height, c.want.bottom()) << c.what;
        EXPECT_EQ(layout.cur_rect, entries.get(0)->place) << c.what;
        EXPECT_TRUE(layout.row_first == entries.get(0)) << c.what;
    }
}

TEST(CollageLayout, RowsShareOneHeight) {
    const double h = 16250.0 / 91;  // the compressed row: 650 / 3 × 1000 / 1200 × 90 / 91
    struct Case {
        const char* what;
        bool by_dim;
        std::vector<Sized> sizes;
        std::vector<rect> want;
    } cases[] = {
        {"panorama and another",
         true,
         {{"/d/pano.jpg", 512, 128}, {"/d/b.jpg", 256, 128}},
         {{0, 0, 2000.0 / 3, 500.0 / 3}, {2000.0 / 3, 0, 1000.0 / 3, 500.0 / 3}}},
        // Enlarged 1.5 times at most, leaving a gap at the right.
        {"short row", true, same_size("/d/", 2, 300, 200), {{0, 0, 450, 300}, {450, 0, 450, 300}}},
        // The taller first tile makes the first pass 1011 pixels wide; the row is shrunk to end
        // at the right edge, and the fourth image starts the next row alone.
        {"overflowing row",
         true,
         {{"/d/a.jpg", 400, 250},
          {"/d/b.jpg", 400, 200},
          {"/d/c.jpg", 400, 200},
          {"/d/d.jpg", 400, 200}},
         {{0, 0, 26000.0 / 91, h},
          {26000.0 / 91, 0, 32500.0 / 91, h},
          {58500.0 / 91, 0, 32500.0 / 91, h},
          {0, h, 400, 200}}},
        // Nothing joins the panorama: alone in its row, it is still scaled as a row (by 1.5 at
        // most); the last image of the directory then keeps its own tile.
        {"a row of one",
         false,
         {{"/d/pano.jpg", 512, 128}, {"/d/b.jpg", 512, 384}},
         {{0, 0, 768, 192}, {0, 192, 512, 384}}},
        // Each is raised to 53 × 53; the first counts as twice that in the mean height.
        {"tiny images",
         false,
         same_size("/d/", 3, 20, 10),
         {{0, 0, 106, 106}, {106, 0, 106, 106}, {212, 0, 106, 106}}},
    };
    for (const auto& c : cases) {
        Entry_list entries = make_entries(c.sizes);
        Collage_layout layout = make_layout(c.by_dim);
        build_all(layout, entries);
        expect_places(entries, c.want, c.what);
        EXPECT_EQ(layout.built, entries.count()) << c.what;
    }
}

TEST(CollageLayout, DirectoriesNeverShareARowAndAreKeptApart) {
    auto sizes = same_size("/a/", 3, 300, 200);
    for (const auto& s : same_size("/b/", 2, 300, 200)) sizes.push_back(s);
    Entry_list entries = make_entries(sizes);
    Collage_layout layout = make_layout();
    build_all(layout, entries);
    const double a_h = 2000.0 / 9;  // three tiles stretched from 900 to 1000 pixels
    const double b_top = a_h + kGap;
    expect_places(entries,
                  {{0, 0, 1000.0 / 3, a_h},
                   {1000.0 / 3, 0, 1000.0 / 3, a_h},
                   {2000.0 / 3, 0, 1000.0 / 3, a_h},
                   {0, b_top, 450, 300},
                   {450, b_top, 450, 300}},
                  "two directories");
    EXPECT_NEAR(layout.content_height, b_top + 300, 1e-9);
    EXPECT_EQ(layout.cur_rect, entries.get(4)->place);
}

bool is_portrait(const C_Image& e) {
    return e.shown_height > e.shown_width;
}

// Landscape 300 × 200, portrait 200 × 300, landscape, … in one directory.
std::vector<Sized> alternating(int count) {
    std::vector<Sized> out;
    for (int i = 0; i < count; ++i) {
        bool portrait = i % 2 == 1;
        out.push_back(
            {"/d/" + std::to_string(i) + ".jpg", portrait ? 200 : 300, portrait ? 300 : 200});
    }
    return out;
}

TEST(CollageLayout, ByDimensionsGathersTilesOfOneShape) {
    Entry_list entries = make_entries(alternating(8));
    Collage_layout layout = make_layout(true);
    build_all(layout, entries);
    // Four landscapes fill the first row; the portraits, passed over, make the second.
    for (int64_t i = 0; i < 8; ++i) {
        const auto& e = *entries.get(i);
        EXPECT_EQ(is_portrait(e), i >= 4) << i;
        EXPECT_NEAR(e.place.top(), i < 4 ? 0 : 500.0 / 3, 1e-9) << i;
    }
    expect_rect(entries.get(7)->place, {750, 500.0 / 3, 250, 375}, "last portrait");
}

TEST(CollageLayout, WithoutByDimensionsTheListOrderStays) {
    Entry_list entries = make_entries(alternating(8));
    const Entry_list before = entries;
    Collage_layout layout = make_layout(false);
    build_all(layout, entries);
    for (int64_t i = 0; i < 8; ++i) EXPECT_TRUE(entries.get(i) == before.get(i)) << i;
    // Landscape, portrait, landscape, portrait in one row, left to right.
    for (int64_t i = 1; i < 4; ++i) {
        EXPECT_EQ(entries.get(i)->place.top(), 0) << i;
        EXPECT_NEAR(entries.get(i)->place.left(), entries.get(i - 1)->place.right(), 1e-9) << i;
    }
    EXPECT_GT(entries.get(4)->place.top(), 0);
}

TEST(CollageLayout, AnEntryWithoutASizeGetsADefaultTileAndTheCollageGoesOn) {
    Entry_list entries = make_entries({{"/d/a.jpg", 300, 200},
                                       {"/d/broken.webp", 0, 0},
                                       {"/d/c.jpg", 300, 200},
                                       {"/e/d.jpg", 300, 200}});
    // Its size is known but it has no shown size: the shown size comes from the known one,
    // with nothing read.
    entries.get(2)->shown_width = 0;
    entries.get(2)->shown_height = 0;
    Collage_layout layout = make_layout(false);
    build_all(layout, entries);
    EXPECT_EQ(layout.built, 4);
    EXPECT_EQ(entries.get(1)->shown_width, 100);
    EXPECT_EQ(entries.get(1)->shown_height, 100);
    EXPECT_EQ(entries.get(2)->shown_width, 300);
    EXPECT_EQ(entries.get(2)->shown_height, 200);
    // Mean height (200 + 100 + 200) / 3 scaled by 1000 / 700 (under the 1.5 limit).
    const double h = 500.0 / 3 * (1000.0 / 700);
    expect_places(
        entries,
        {{0, 0, 1.5 * h, h}, {1.5 * h, 0, h, h}, {2.5 * h, 0, 1.5 * h, h}, {0, h + 40, 300, 200}},
        "default tiles");
    EXPECT_DOUBLE_EQ(layout.content_height, h + 240);
}

TEST(CollageLayout, ResumptionRestartsUnlessTheRowsBeforeAreItsOwn) {
    struct Case {
        const char* what;
        bool resume_placed, first_placed, stale, restarts;
    } cases[] = {
        // The last slice stopped here: go on, or a big folder would never finish.
        {"resume point never placed", false, true, false, false},
        {"rows already built", true, true, false, false},
        {"first entry without a tile", false, false, false, false},
        {"places left by another view", true, true, true, true},
    };
    Entry_list fresh = make_entries(same_size("/d/", 6, 400, 200));
    Collage_layout reference = make_layout();
    build_all(reference, fresh);
    const double row_h = 500.0 / 3;  // three 400-pixel tiles per row, shrunk to 1000 pixels
    ASSERT_NEAR(fresh.get(3)->place.top(), row_h, 1e-9);
    ASSERT_NEAR(reference.content_height, 2 * row_h, 1e-9);
    for (const auto& c : cases) {
        Entry_list entries = make_entries(same_size("/d/", 6, 400, 200));
        Collage_layout layout = make_layout();
        build_all(layout, entries);
        layout.built = 3;
        layout.content_height = 1e6;  // kept on continuing, recomputed on a restart
        if (!c.resume_placed) {
            for (int64_t i = 3; i < 6; ++i) entries.get(i)->place = rect();
        }
        if (!c.first_placed) entries.get(0)->place = rect();
        if (c.stale) {
            for (int64_t i = 0; i < 6; ++i)
                entries.get(i)->place = rect{100.0 * double(i), 0, 100, 100};
        }
        EXPECT_TRUE(layout.build_collage_step(entries)) << c.what;
        EXPECT_EQ(layout.built, 6) << c.what;
        EXPECT_DOUBLE_EQ(layout.content_height, c.restarts ? reference.content_height : 1e6)
            << c.what;
        EXPECT_EQ(entries.get(0)->place.empty(), !c.restarts && !c.first_placed) << c.what;
        for (int64_t i = 3; i < 6; ++i) {
            expect_rect(entries.get(i)->place, fresh.get(i)->place, c.what);
        }
    }
}

TEST(CollageLayout, OneStepLaysOutAListThatFitsItsTimeSlice) {
    std::vector<Sized> sizes;
    for (int i = 0; i < 1000; ++i) {
        sizes.push_back({"/d" + std::to_string(i / 250) + "/" + std::to_string(i) + ".jpg",
                         100 + (i * 37) % 500, 80 + (i * 53) % 400});
    }
    Entry_list entries = make_entries(sizes);
    Collage_layout layout = make_layout();
    EXPECT_TRUE(layout.build_collage_step(entries, 60000));
    EXPECT_EQ(layout.built, 1000);
    EXPECT_FALSE(layout.build_collage_step(entries));
    double bottom = 0;
    for (int64_t i = 0; i < 1000; ++i) {
        const rect& p = entries.get(i)->place;
        EXPECT_GE(p.width, 16) << i;
        EXPECT_LE(p.right(), 1000 + 1e-6) << i;
        bottom = std::max(bottom, p.bottom());
        if (i == 0) continue;
        const rect& before = entries.get(i - 1)->place;
        bool same_row = p.left() > 0.1;
        if (same_row) {
            EXPECT_EQ(p.top(), before.top()) << i;
            EXPECT_EQ(directory_part(entries.get(i)->file_name),
                      directory_part(entries.get(i - 1)->file_name))
                << i;
        } else {
            EXPECT_GE(p.top(), before.bottom() - 1e-6) << i;
        }
    }
    EXPECT_DOUBLE_EQ(layout.content_height, bottom);
    layout.reset();
    EXPECT_EQ(layout.built, 0);
    EXPECT_EQ(layout.content_height, 0);
    EXPECT_TRUE(layout.cur_rect.empty());
    EXPECT_TRUE(layout.row_first.is_none());
}

TEST(ListLayout, ThumbnailsAndCaptionsOneBelowTheOther) {
    struct Case {
        bool captions;
        std::vector<rect> want;
        double content_height;
    } cases[] = {
        {false, {{0, 0, 120, 90}, {0, 90, 120, 90}, {0, 180 + kGap, 120, 90}}, 310},
        {true, {{0, 0, 0, 13}, {0, 17, 0, 13}, {0, 34 + kGap, 0, 13}}, 87},
    };
    for (const auto& c : cases) {
        Entry_list entries =
            make_entries({{"/a/1.jpg", 10, 10}, {"/a/2.jpg", 10, 10}, {"/b/3.jpg", 10, 10}});
        Collage_layout layout = make_layout();
        layout.layout_list(entries, c.captions, 120, 90);
        expect_places(entries, c.want, c.captions ? "captions" : "thumbnails");
        EXPECT_DOUBLE_EQ(layout.content_height, c.content_height);
        EXPECT_EQ(layout.built, 3);
    }
}

TEST(ListLayout, EveryLayoutFromTheTopSortsEachDirectoryAgain) {
    auto names = [](const Entry_list& entries) {
        std::string out;
        for (const auto& e : entries) out += e->file_name.view().substr(3, 1);
        return out;
    };
    for (int mode = 0; mode < 3; ++mode) {
        Entry_list entries = make_entries({{"/a/c.jpg", 300, 200},
                                           {"/a/a.jpg", 300, 200},
                                           {"/a/b.jpg", 300, 200},
                                           {"/b/e.jpg", 300, 200},
                                           {"/b/d.jpg", 300, 200}});
        auto sorter = C_Name_sorter::create();
        sorter->entries = &entries;
        Collage_layout layout = make_layout(mode != 2);
        layout.sorter = sorter;
        if (mode < 2) {
            layout.layout_list(entries, mode == 1, 100, 100);
        } else {
            build_all(layout, entries);
        }
        EXPECT_EQ(names(entries), "abcde") << mode;
    }
}

TEST(CollageLayout, ProbesTheFilesItLaysOut) {
    test_support::Temp_dir dir;
    ASSERT_TRUE(C_Png::save(C_Bitmap::new_bitmap(32, 64, 48), Str(dir.path("a.png"))));
    ASSERT_TRUE(C_Png::save(C_Bitmap::new_bitmap(32, 1024, 512), Str(dir.path("b.png"))));
    Entry_list entries = make_entries({{dir.path("a.png")}, {dir.path("b.png")}});
    Collage_layout layout = make_layout(false);
    build_all(layout, entries);
    EXPECT_EQ(layout.built, 2);
    struct Want {
        int64_t w, h, shown_w, shown_h;
    } want[] = {{64, 48, 64, 48}, {1024, 512, 512, 256}};  // fitted into 512 × 512
    for (int64_t i = 0; i < 2; ++i) {
        const auto& e = *entries.get(i);
        EXPECT_EQ(e.width, want[i].w) << i;
        EXPECT_EQ(e.height, want[i].h) << i;
        EXPECT_EQ(e.shown_width, want[i].shown_w) << i;
        EXPECT_EQ(e.shown_height, want[i].shown_h) << i;
        EXPECT_FALSE(e.place.empty()) << i;
    }
}

}  // namespace
}  // namespace quovex

namespace quovex {
namespace {

// While a listing hands the entries over, the collage waits at a size it does not know yet and
// at the end of what has arrived: no tile is placed that a later arrival would move, and the
// collage it ends with is the one a build over the whole list makes.
TEST(CollageLayout, AListedCollageWaitsForSizesAndEndsAsAWholeBuild) {
    std::vector<Sized> sizes;
    for (int i = 0; i < 60; ++i) {
        int64_t w = (i % 3 == 0) ? 300 : (i % 5 == 0 ? 900 : 640);
        int64_t h = (i % 3 == 0) ? 480 : (i % 7 == 0 ? 200 : 480);
        sizes.push_back({"/d/p" + std::to_string(100 + i) + ".jpg", w, h});
    }
    for (bool by_dim : {true, false}) {
        Entry_list whole = make_entries(sizes);
        Collage_layout all = make_layout(by_dim);
        build_all(all, whole);
        ASSERT_EQ(all.built, 60);

        Entry_list streamed;
        Collage_layout layout = make_layout(by_dim);
        layout.wait_for_headers = true;
        layout.more_coming = true;
        std::vector<rect> seen(60);  // each entry's place once it had one
        std::vector<std::string> order_seen(60);
        const int unknown = 27;  // its size arrives after everything else
        for (int arrived = 0; arrived < 60; arrived += 8) {
            Entry_list batch = make_entries(std::vector<Sized>(
                sizes.begin() + arrived, sizes.begin() + std::min(arrived + 8, 60)));
            for (const auto& e : batch) {
                e->header_read = true;
                e->details_read = true;
                if (e->file_name == Str(sizes[unknown].name)) {
                    e->header_read = false;
                    e->width = e->height = e->shown_width = e->shown_height = 0;
                }
                streamed.add(e);
            }
            build_all(layout, streamed);
            EXPECT_LE(layout.built, unknown) << by_dim;
            for (int64_t i = 0; i < layout.built; ++i) {
                const C_Image& e = *streamed.get(i);
                if (seen[i].width > 0) {
                    // Placed once, never moved.
                    EXPECT_EQ(order_seen[i], e.file_name.text()) << i;
                    expect_rect(e.place, seen[i], e.file_name.text());
                }
                seen[i] = e.place;
                order_seen[i] = e.file_name.text();
            }
            for (int64_t i = layout.built; i < streamed.count(); ++i)
                EXPECT_EQ(streamed.get(i)->place.width, 0) << "not laid out yet: " << i;
        }
        // The last size arrives, then the listing ends.
        for (const auto& e : streamed) {
            if (e->header_read) continue;
            e->header_read = true;
            e->width = e->shown_width = sizes[unknown].w;
            e->height = e->shown_height = sizes[unknown].h;
        }
        build_all(layout, streamed);
        EXPECT_LT(layout.built, 60);  // the end of the list is not final yet
        layout.more_coming = false;
        build_all(layout, streamed);
        ASSERT_EQ(layout.built, 60);
        EXPECT_DOUBLE_EQ(layout.content_height, all.content_height);
        for (int64_t i = 0; i < 60; ++i) {
            EXPECT_EQ(streamed.get(i)->file_name, whole.get(i)->file_name) << i;
            expect_rect(streamed.get(i)->place, whole.get(i)->place,
                        whole.get(i)->file_name.text());
        }
    }
}

// Long stretches of one shape, wide panoramas among them and a second directory: rows that
// pass over whole blocks of entries they cannot take. Passing over blocks unread must give
// the collage the entry-by-entry scan gives, built whole or as a listing streams it.
TEST(CollageLayout, PassingOverBlocksGivesTheCollageOfTheFullScan) {
    std::vector<Sized> sizes;
    for (int i = 0; i < 2600; ++i) {
        const std::string dir = i < 1900 ? "/a/" : "/b/";
        int64_t w = 640, h = 480;                    // landscapes
        if ((i / 600) % 2 == 1) std::swap(w, h);     // stretches of portraits
        if (i % 97 == 0) w = 1900, h = 400;          // panoramas, too wide to join a row
        if (i % 211 == 0) w = 30, h = 30;            // icons below the smallest side
        if (i >= 1000 && i < 1400) h = 480 + i % 5;  // nearly equal heights
        char name[32];
        std::snprintf(name, sizeof name, "%05d.jpg", i);
        sizes.push_back({dir + name, w, h});
    }
    for (bool streamed : {false, true}) {
        std::vector<Entry_list> built;
        for (bool skip : {false, true}) {
            Entry_list entries;
            Entry_list all = make_entries(sizes);
            Collage_layout layout = make_layout(true);
            layout.skip_blocks = skip;
            layout.wait_for_headers = streamed;
            layout.more_coming = streamed;
            for (size_t from = 0; from < sizes.size(); from += streamed ? 150 : sizes.size()) {
                for (size_t i = from;
                     i < std::min(sizes.size(), from + (streamed ? 150 : sizes.size())); ++i) {
                    all.get(static_cast<int64_t>(i))->details_read = true;
                    all.get(static_cast<int64_t>(i))->header_read = true;
                    entries.add(all.get(static_cast<int64_t>(i)));
                }
                for (int guard = 0; guard < 10000 && layout.build_collage_step(entries);) ++guard;
            }
            layout.more_coming = false;
            for (int guard = 0; guard < 10000 && layout.build_collage_step(entries);) ++guard;
            ASSERT_EQ(layout.built, entries.count()) << streamed << skip;
            built.push_back(std::move(entries));
        }
        for (int64_t i = 0; i < built[0].count(); ++i) {
            ASSERT_EQ(built[1].get(i)->file_name, built[0].get(i)->file_name)
                << streamed << " " << i;
            expect_rect(built[1].get(i)->place, built[0].get(i)->place,
                        std::to_string(streamed) + " " + built[0].get(i)->file_name.text());
        }
    }
}

}  // namespace
}  // namespace quovex
