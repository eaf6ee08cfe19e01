#include <gtest/gtest.h>

#include "browse/entry_list.h"

namespace quovex {
namespace {

DynAStr names_of(const Entry_list& entries) {
    DynAStr out;
    for (const auto& e : entries) out.add(e->file_name);
    return out;
}

TEST(EntryList, AListingBecomesImageEntriesInNameOrder) {
    Entry_list entries;
    bool changed = merge_listing(
        entries, DynAStr{"/d/c.png.crdownload", "/d/b.txt", "/d/sub/", "/d/a.JPG", "/d/B.jpg"});
    EXPECT_TRUE(changed);
    EXPECT_EQ(names_of(entries).items(),
              (DynAStr{"/d/B.jpg", "/d/a.JPG", "/d/c.png.crdownload"}.items()));
    EXPECT_TRUE(entries.get(0)->is_finished());
}

TEST(EntryList, ARescanRemovesTheDeletedAndAppendsTheNew) {
    Entry_list entries;
    merge_listing(entries, DynAStr{"/d/a.jpg", "/d/b.jpg", "/d/c.jpg"});
    entries.get(2)->place = {1, 1, 50, 50};
    bool changed = merge_listing(entries, DynAStr{"/d/a.jpg", "/d/c.jpg", "/d/0new.jpg"});
    EXPECT_TRUE(changed);
    EXPECT_EQ(names_of(entries).items(), (DynAStr{"/d/a.jpg", "/d/c.jpg", "/d/0new.jpg"}.items()));
    EXPECT_EQ(entries.get(1)->place, rect());  // the entry that moved up lost its place
    EXPECT_FALSE(merge_listing(entries, DynAStr{"/d/a.jpg", "/d/c.jpg", "/d/0new.jpg"}));
}

TEST(EntryList, AnEmptyListingRemovesNothing) {
    Entry_list entries;
    merge_listing(entries, DynAStr{"/d/a.jpg"});
    EXPECT_FALSE(merge_listing(entries, DynAStr{}));
    EXPECT_FALSE(merge_listing(entries, DynAStr{"/d/notes.txt"}));
    EXPECT_EQ(entries.count(), 1);
}

TEST(EntryList, OtherDirectoriesStayWhenOneIsRescanned) {
    Entry_list entries;
    merge_listing(entries, DynAStr{"/e/x.jpg"});
    merge_listing(entries, DynAStr{"/d/a.jpg"});
    merge_listing(entries, DynAStr{"/d/b.jpg"});
    EXPECT_EQ(names_of(entries).items(), (DynAStr{"/e/x.jpg", "/d/b.jpg"}.items()));
}

// The index answers for the list as it is now: after a sort moved the entries, after one was
// removed and another of the same count added (the last entry's address may be reused), and
// for names never there.
TEST(EntryList, TheIndexFollowsTheListThroughSortsRemovalsAndAdditions) {
    Entry_list entries;
    DynAStr paths;
    for (int i = 0; i < 3000; ++i) paths.add(Str("/d/" + std::to_string(100000 + i) + ".png"));
    merge_listing(entries, paths);
    Entry_index index;
    EXPECT_EQ(index.find(entries, "/d/102500.png"), 2500);
    EXPECT_EQ(index.find(entries, "/d/missing.png"), -1);
    EXPECT_EQ(index.find(entries, ""), -1);
    entries.swap(0, 2500);
    EXPECT_EQ(index.find(entries, "/d/102500.png"), 0);
    EXPECT_EQ(index.find(entries, "/d/100000.png"), 2500);
    for (int round = 0; round < 3; ++round) {
        std::string gone = entries.get(entries.count() - 1)->file_name.text();
        entries.remove(entries.count() - 1, 1);
        auto fresh = C_Image::create();
        fresh->file_name = Str("/d/new" + std::to_string(round) + ".png");
        entries.add(fresh);
        EXPECT_EQ(index.find(entries, Str(gone)), -1) << gone;
        EXPECT_EQ(index.find(entries, fresh->file_name), entries.count() - 1);
    }
    EXPECT_EQ(find_entry(entries, "/d/102500.png"), 0);
}

Listed_file listed(const std::string& path, double size, int64_t w = 0, int64_t h = 0) {
    Listed_file f;
    f.path = path;
    f.file_size = size;
    f.modified = 1000;
    f.width = w;
    f.height = h;
    return f;
}

// Batches of the listing thread become entries in their order with what the thread read; the
// picture opened before the listing takes its place among them, and the listing's end removes
// what it did not name in its own folder only.
TEST(EntryList, ListedBatchesKeepTheirOrderAndTheEndRemovesTheGone) {
    Entry_list entries;
    Entry_index index;
    auto other = C_Image::create();
    other->file_name = "/e/x.jpg";
    other->listing_mark = 1;
    entries.add(other);
    auto opened = C_Image::create();  // the picture the window opened, listed by nobody yet
    opened->file_name = "/d/c.jpg";
    entries.add(opened);
    auto stale = C_Image::create();  // listed before, its file gone since
    stale->file_name = "/d/zz.jpg";
    stale->listing_mark = 1;
    entries.add(stale);

    std::vector<Listed_file> first{listed("/d/a.jpg", 10, 640, 480), listed("/d/b.jpg", 20)};
    int64_t moved = 0;
    EXPECT_TRUE(merge_listed(entries, index, first, 2, &moved));
    EXPECT_EQ(moved, -1);
    std::vector<Listed_file> second{listed("/d/c.jpg", 30, 100, 200), listed("/d/d.jpg", 40)};
    EXPECT_TRUE(merge_listed(entries, index, second, 2, &moved));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(
        names_of(entries).items(),
        (DynAStr{"/e/x.jpg", "/d/zz.jpg", "/d/a.jpg", "/d/b.jpg", "/d/c.jpg", "/d/d.jpg"}.items()));
    const C_Image& a = *entries.get(2);
    EXPECT_EQ(a.file_size, 10);
    EXPECT_TRUE(a.details_read && a.header_read);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(entries.get(3)->width, 0);  // the header told no size
    EXPECT_TRUE(entries.get(3)->header_read);
    EXPECT_EQ(opened->file_size, 30);
    EXPECT_EQ(opened->height, 200);

    // The same files listed again add nothing.
    std::vector<Listed_file> again{listed("/d/a.jpg", 10)};
    EXPECT_FALSE(merge_listed(entries, index, again, 2, &moved));

    EXPECT_TRUE(drop_unlisted(entries, "/d/", 2));
    EXPECT_EQ(names_of(entries).items(),
              (DynAStr{"/e/x.jpg", "/d/a.jpg", "/d/b.jpg", "/d/c.jpg", "/d/d.jpg"}.items()));
    EXPECT_FALSE(drop_unlisted(entries, "/d/", 2));
}

TEST(EntryList, PathsSortByteByByte) {
    DynAStr paths{"b", "B", "a", "ab", "A", "a"};
    sort_paths(paths);
    EXPECT_EQ(paths.items(), (DynAStr{"A", "B", "a", "a", "ab", "b"}.items()));
}

}  // namespace
}  // namespace quovex
