#include "runtime/object.h"

#include "runtime/type_names.h"

namespace quovex {

namespace {

// Holders are recycled per thread so that short-lived objects do not allocate one each.
// A thread's pool goes before the program's static objects do; references those still hold
// are then released without the pool (pool_gone is trivial, so it outlives the pool).
thread_local bool pool_gone = false;

struct Holder_pool {
    std::vector<Ref_holder*> free;
    ~Holder_pool() {
        for (Ref_holder* h : free) delete h;
        free.clear();
        pool_gone = true;
    }
};

thread_local Holder_pool holder_pool;
thread_local int32_t next_serial = 1;

bool pinned(const Ref_holder* h) {
    return h->count < 0;
}

}  // namespace

namespace detail {

Ref_holder* acquire_holder(Zant_object* target) {
    Ref_holder* h;
    if (pool_gone || holder_pool.free.empty()) {
        h = new Ref_holder;
    } else {
        h = holder_pool.free.back();
        holder_pool.free.pop_back();
    }
    *h = Ref_holder{target, 0, 1};
    return h;
}

void release_holder(Ref_holder* h) {
    if (h->count != 0 || h->weak != 0) return;
    if (pool_gone) {
        delete h;
    } else {
        holder_pool.free.push_back(h);
    }
}

void retain(Ref_holder* h) {
    if (h && !pinned(h)) ++h->count;
}

void release(Ref_holder* h) {
    if (!h || pinned(h)) return;
    if (--h->count > 0) return;
    if (!h->target->is_none()) {
        h->target->destroy();  // frees the holder too once the object lets go of it
    } else {
        release_holder(h);
    }
}

void retain_weak(Ref_holder* h) {
    if (h && !pinned(h)) ++h->weak;
}

void release_weak(Ref_holder* h) {
    if (!h || pinned(h)) return;
    --h->weak;
    release_holder(h);
}

}  // namespace detail

Zant_object::Zant_object() : holder_(detail::acquire_holder(this)), serial_(next_serial++) {}

Zant_object::~Zant_object() {
    delete owned_;
}

void Zant_object::become_none() {
    is_none_ = true;
    holder_->count = -1;
}

namespace {

// The scratch objects of this thread, freed together at a point where no access made through
// NONE can still be in use (the end of an event's handling, the end of a thread).
struct Scratch_list {
    std::vector<Zant_object*> objects;
    void release() {
        // Freeing one may release references it was given, which may make more.
        while (!objects.empty()) {
            std::vector<Zant_object*> batch;
            batch.swap(objects);
            for (Zant_object* o : batch) delete o;
        }
    }
    ~Scratch_list() { release(); }
};

thread_local Scratch_list scratch_list;

}  // namespace

// A scratch object answers as NONE: it shares the pinned holder of its class's NONE instance,
// so that a reference it makes to itself is a reference to NONE.
void Zant_object::become_scratch(Zant_object& shared) {
    *holder_ = Ref_holder{};
    detail::release_holder(holder_);
    holder_ = shared.holder_;
    is_none_ = true;
    scratch_list.objects.push_back(this);
}

Zant_object* Zant_object::new_scratch() const {
    return make_scratch<Zant_object>(none());
}

void release_none_scratch() {
    scratch_list.release();
}

Zant_object& Zant_object::none() {
    static Zant_object* const instance = make_none<Zant_object>();
    return *instance;
}

Zant_object& Zant_object::class_none() const {
    return none();
}

std::string Zant_object::class_name() const {
    return type_name(typeid(*this));
}

void Zant_object::own(const Ref<Zant_object>& child) {
    if (is_none_ || child.is_none()) return;
    if (!owned_) owned_ = new std::vector<Ref<Zant_object>>;
    owned_->push_back(child);
}

void Zant_object::destroy() {
    if (is_none_ || destroying_) return;
    destroying_ = true;
    if (owned_) {
        // Detach the list first: an owned object may refer back to this one while it goes.
        std::vector<Ref<Zant_object>> owned = std::move(*owned_);
        for (auto& child : owned) child->destroy();
    }
    finalize();
    Ref_holder* h = holder_;
    h->target = &class_none();
    --h->weak;
    detail::release_holder(h);
    delete this;
}

}  // namespace quovex
