#include <gtest/gtest.h>

#include <thread>

#include "runtime/dyn_array.h"
#include "runtime/object.h"

namespace quovex {
namespace {

// A small class family with observable lifetimes.
class C_Probe : public Zant_class<C_Probe> {
public:
    // Not zero, so that a default read through NONE differs from cleared memory.
    int value = 7;
    Ref<C_Probe> next;
    // Counter kept by the test, null when it does not watch this probe. It must outlive the probe,
    // so tests declare it ahead of their references.
    int* finalized = nullptr;
    int inited = 0;
    void init() override { ++inited; }
    void finalize() override {
        if (finalized) ++*finalized;
    }
    // Shows that virtual calls work through NONE as well: the call arrives and can ask which kind
    // of object it runs on.
    virtual int answer() { return is_none() ? 0 : 42; }
};

class C_Probe_child : public Zant_class<C_Probe_child, C_Probe> {
public:
    int extra = 3;
};

TEST(Object, CreateRunsInitAndCountsSerials) {
    auto a = C_Probe::create();
    auto b = C_Probe::create();
    EXPECT_EQ(a->inited, 1);
    EXPECT_FALSE(a.is_none());
    EXPECT_GT(b->serial(), a->serial());
    EXPECT_EQ(a->class_name(), "C_Probe");
}

TEST(Object, DefaultReferenceReadsNoneWithDefaults) {
    Ref<C_Probe> missing;
    EXPECT_TRUE(is_none(missing));
    EXPECT_EQ(missing->value, 7);
    EXPECT_EQ(missing->answer(), 0);
    EXPECT_TRUE(missing->next.is_none());
    // An empty reference points to the one NONE object of its class, not to null.
    EXPECT_EQ(missing.get(), &C_Probe::none());
}

TEST(Object, LastReleaseDestroysTheObject) {
    int finalized = 0;
    {
        auto a = C_Probe::create();
        a->finalized = &finalized;
        Ref<C_Probe> copy = a;
        // Drops one of two references. The probe lives on through copy until the block ends.
        a = Ref<C_Probe>();
        EXPECT_EQ(finalized, 0);
    }
    EXPECT_EQ(finalized, 1);
}

TEST(Object, ReferencesToADestroyedObjectReadNone) {
    auto a = C_Probe::create();
    Ref<C_Probe> other = a;
    Weak<C_Probe> weak = a;
    a->value = 99;
    // Destroys at once, although two counted references still exist. They and the weak one turn to
    // NONE instead of dangling.
    a->destroy();
    EXPECT_TRUE(a.is_none());
    EXPECT_TRUE(other.is_none());
    EXPECT_TRUE(weak.is_none());
    // The 99 went with the object; what is read is the default again.
    EXPECT_EQ(other->value, 7);
    EXPECT_EQ(other->answer(), 0);
    other->destroy();  // destroying NONE does nothing
    EXPECT_TRUE(C_Probe::none().is_none());
}

TEST(Object, DestroyedChildReadsItsOwnClassNone) {
    auto child = C_Probe_child::create();
    Ref<C_Probe> as_base = child;
    child->destroy();
    EXPECT_TRUE(as_base.is_none());
    // The NONE is chosen by the class of the destroyed object, not by the type of the reference,
    // so virtual calls still reach the child's version. The cast only makes the pointer types
    // comparable.
    EXPECT_EQ(as_base.get(), static_cast<C_Probe*>(&C_Probe_child::none()));
}

TEST(Object, WritesThroughNoneLeaveTheSharedNoneUnchanged) {
    Ref<C_Probe> missing;
    missing->value = 1234;
    missing->next = C_Probe::create();
    EXPECT_EQ(C_Probe::none().value, 7);
    EXPECT_TRUE(C_Probe::none().next.is_none());
    EXPECT_TRUE(missing.is_none());
}

TEST(Object, WritesThroughNoneAreNeverReadBack) {
    Ref<C_Probe> missing, other;
    Ref<C_Probe> gone = C_Probe::create();
    gone->destroy();
    missing->value = 1234;
    missing->next = C_Probe::create();
    gone->value = 99;
    // Covers a reference written through, one never written through, and one whose target was
    // destroyed. The 1234 and 99 must show up in none of them.
    for (const Ref<C_Probe>* ref : {&missing, &other, &gone}) {
        EXPECT_EQ((*ref)->value, 7);
        EXPECT_TRUE((*ref)->next.is_none());
    }
    // What one access read stays whole while others write, until the scratch is released.
    const int& read = other->value;
    missing->value = 5;
    EXPECT_EQ(read, 7);
    // A reference a NONE object makes to itself is NONE.
    EXPECT_TRUE(Ref<C_Probe>(&*missing).is_none());
    // Ends the life of what read refers to, so it has to come after the last use of that
    // reference.
    release_none_scratch();
}

TEST(Object, ThreadsWritingThroughNoneShareNothing) {
    auto hammer = [] {
        int wrong = 0;
        for (int i = 0; i < 20000; ++i) {
            Ref<C_Probe> missing;
            if (missing->value != 7) ++wrong;
            missing->value = i;
            // Releasing in the middle of the loop checks that NONE can be used again afterwards,
            // and that one thread's release does not disturb the other's reads.
            if (i % 1000 == 0) release_none_scratch();
        }
        release_none_scratch();
        return wrong;
    };
    int other_wrong = 0;
    std::thread other([&] { other_wrong = hammer(); });
    int wrong = hammer();
    // other_wrong is written by the second thread, so it may be read only after the join.
    other.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(other_wrong, 0);
}

TEST(Object, OwnedObjectsAreDestroyedWithTheirOwner) {
    int finalized = 0;
    auto owner = C_Probe::create();
    auto part = C_Probe::create();
    part->finalized = &finalized;
    owner->own(part);
    // The local reference to part does not save it: owned objects go when their owner is
    // destroyed.
    owner->destroy();
    EXPECT_EQ(finalized, 1);
    EXPECT_TRUE(part.is_none());
}

TEST(Object, WeakReferenceDoesNotKeepAlive) {
    int finalized = 0;
    Weak<C_Probe> weak;
    {
        auto a = C_Probe::create();
        a->finalized = &finalized;
        weak = a;
        // lock gives a counted reference that lasts to the end of this statement, so it does not
        // prolong the probe's life beyond the block.
        EXPECT_EQ(weak.lock()->answer(), 42);
    }
    EXPECT_EQ(finalized, 1);
    EXPECT_TRUE(weak.lock().is_none());
}

TEST(Object, RefCastChecksTheClass) {
    Ref<C_Probe> base = C_Probe_child::create();
    EXPECT_EQ(ref_cast<C_Probe_child>(base)->extra, 3);
    Ref<C_Probe> plain = C_Probe::create();
    // A failed cast gives NONE and not an error, so the result can be used without a check.
    EXPECT_TRUE(ref_cast<C_Probe_child>(plain).is_none());
}

TEST(Object, ObjectArraysHoldCountedReferencesAndCompareIdentity) {
    int finalized = 0;
    DynAObj<Ref<C_Probe>> list;
    auto a = C_Probe::create();
    a->finalized = &finalized;
    list.add(a);
    list.add(C_Probe::create());
    // The list now holds the last reference to the probe, which clear releases below.
    a = Ref<C_Probe>();
    EXPECT_EQ(finalized, 0);
    EXPECT_EQ(list.index_of(list.get(1)), 1);
    // A new probe has the same field values as the second element but is another object, so it is
    // not found.
    EXPECT_EQ(list.index_of(C_Probe::create()), -1);
    // An index past the end reads as NONE.
    EXPECT_TRUE(list.get(5).is_none());
    list.clear();
    EXPECT_EQ(finalized, 1);
}

}  // namespace
}  // namespace quovex
