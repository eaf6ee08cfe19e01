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

// The window lets events run while it merges, and a timer's rescan may merge the same folder
// into the same list meanwhile: each file still has one entry.
TEST(EntryList, AMergeRunningInsideAnotherAddsNothingTwice) {
    Entry_list entries;
    const DynAStr listing{"/d/a.jpg", "/d/b.jpg", "/d/c.jpg"};
    bool nested = false;
    merge_listing(entries, listing, [&] {
        if (nested) return;
        nested = true;
        merge_listing(entries, listing);
    });
    EXPECT_EQ(names_of(entries).items(), listing.items());
}

TEST(EntryList, OtherDirectoriesStayWhenOneIsRescanned) {
    Entry_list entries;
    merge_listing(entries, DynAStr{"/e/x.jpg"});
    merge_listing(entries, DynAStr{"/d/a.jpg"});
    merge_listing(entries, DynAStr{"/d/b.jpg"});
    EXPECT_EQ(names_of(entries).items(), (DynAStr{"/e/x.jpg", "/d/b.jpg"}.items()));
}

TEST(EntryList, FindEntryLetsTheWindowBreathe) {
    Entry_list entries;
    DynAStr paths;
    for (int i = 0; i < 3000; ++i) paths.add(Str("/d/" + std::to_string(100000 + i) + ".png"));
    merge_listing(entries, paths);
    int yields = 0;
    EXPECT_EQ(find_entry(entries, "/d/102500.png", [&] { ++yields; }), 2500);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(find_entry(entries, "/d/missing.png"), -1);
}

TEST(EntryList, PathsSortByteByByte) {
    DynAStr paths{"b", "B", "a", "ab", "A", "a"};
    sort_paths(paths);
    EXPECT_EQ(paths.items(), (DynAStr{"A", "B", "a", "a", "ab", "b"}.items()));
}

}  // namespace
}  // namespace quovex
