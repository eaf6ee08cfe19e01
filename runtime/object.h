#pragma once
// The object model: every class derives from Zant_object, is shared through counted
// references (Ref<T>) and has a NONE instance that stands for "no object". A reference never
// yields null: a missing reference and a reference to a destroyed object both read NONE.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quovex {

class Zant_object;

// The small block that references point at. It outlives its object: when the object is
// destroyed, `target` switches to the class's NONE instance, so every reference still held
// reads NONE from then on. Holders are pooled per thread (see object.cpp).
struct Ref_holder {
    Zant_object* target = nullptr;
    int32_t count = 0;  // counted references; -1 pins the holder of a NONE instance
    int32_t weak = 0;   // non-owning references, plus one while the object lives
};

namespace detail {
Ref_holder* acquire_holder(Zant_object* target);
void release_holder(Ref_holder* h);  // returns the holder to the pool once nothing uses it
void retain(Ref_holder* h);
void release(Ref_holder* h);
void retain_weak(Ref_holder* h);
void release_weak(Ref_holder* h);
}  // namespace detail

template <class T>
class Ref;

class Zant_object {
public:
    Zant_object(const Zant_object&) = delete;
    Zant_object& operator=(const Zant_object&) = delete;
    virtual ~Zant_object();

    // Initialiser body, run by create() after the constructor has set the field defaults.
    // Never run for NONE instances, so real work (windows, files) belongs here.
    virtual void init() {}
    // Destructor body, run by destroy() while the object is still whole.
    virtual void finalize() {}

    // Destroys the owned objects, runs finalize, turns every reference into NONE and frees
    // the memory. Does nothing on a NONE instance.
    void destroy();

    // Takes `child` into the owned list: it is destroyed together with this object.
    void own(const Ref<Zant_object>& child);

    bool is_none() const { return is_none_; }
    int32_t serial() const { return serial_; }
    std::string class_name() const;

    // Where an access through a reference goes: the object itself, or for a NONE instance a
    // new scratch object of the class with default fields, so that whatever a caller writes
    // through NONE is never read back through another NONE reference, and no two threads
    // share one. Scratch objects live until release_none_scratch() on their thread.
    Zant_object* write_target() { return is_none_ ? new_scratch() : this; }

    // The NONE instance of this object's own class.
    virtual Zant_object& class_none() const;
    static Zant_object& none();

    Ref_holder* holder() const { return holder_; }

protected:
    Zant_object();

    template <class D>
    static D* make_none() {
        D* shared = new D();
        shared->become_none();
        return shared;
    }
    template <class D>
    static D* make_scratch(D& shared) {
        D* scratch = new D();
        scratch->become_scratch(shared);
        return scratch;
    }
    virtual Zant_object* new_scratch() const;

private:
    void become_none();
    void become_scratch(Zant_object& shared);

    Ref_holder* holder_;
    std::vector<Ref<Zant_object>>* owned_ = nullptr;
    int32_t serial_;
    bool is_none_ = false;
    bool destroying_ = false;
};

// A counted reference. A default-constructed Ref reads T's NONE instance.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes a counted reference to a live object (also `Ref<C>(this)` inside a method).
    explicit Ref(T* object) : h_(object ? object->holder() : nullptr) { detail::retain(h_); }
    Ref(const Ref& other) : h_(other.h_) { detail::retain(h_); }
    Ref(Ref&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : h_(other.holder()) {
        detail::retain(h_);
    }
    ~Ref() { detail::release(h_); }

    Ref& operator=(Ref other) noexcept {
        std::swap(h_, other.h_);
        return *this;
    }

    // Never null: the object, or a fresh scratch object for a NONE instance.
    T* operator->() const { return static_cast<T*>(identity()->write_target()); }
    T& operator*() const { return *operator->(); }

    // The object itself or the shared NONE instance; for identity and reads.
    T* get() const { return h_ ? static_cast<T*>(h_->target) : &T::none(); }
    bool is_none() const { return identity()->is_none(); }
    explicit operator bool() const { return !is_none(); }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const Zant_object*>(get()) ==
               static_cast<const Zant_object*>(other.get());
    }

    Ref_holder* holder() const { return h_; }

private:
    Zant_object* identity() const { return get(); }

    Ref_holder* h_ = nullptr;
};

// A non-owning reference: it does not keep the object alive, and reads NONE once it is gone.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(const Ref<T>& ref) : h_(ref.holder()) { detail::retain_weak(h_); }
    Weak(const Weak& other) : h_(other.h_) { detail::retain_weak(h_); }
    ~Weak() { detail::release_weak(h_); }
    Weak& operator=(Weak other) noexcept {
        std::swap(h_, other.h_);
        return *this;
    }
    Ref<T> lock() const { return h_ ? Ref<T>(static_cast<T*>(h_->target)) : Ref<T>(); }
    bool is_none() const { return !h_ || h_->target->is_none(); }
    // Kept while this reference lives, so no other object ever takes it.
    Ref_holder* holder() const { return h_; }

private:
    Ref_holder* h_ = nullptr;
};

// Frees the scratch objects that accesses through NONE made on this thread. The framework
// calls it when an event has been handled; nothing may hold such an access across that point.
void release_none_scratch();

// True for a missing reference or a NONE instance.
template <class T>
bool is_none(const Ref<T>& ref) {
    return ref.is_none();
}

// The class helper every program class derives through:
//   class C_Stream : public Zant_class<C_Stream> { ... };
//   class C_File_stream : public Zant_class<C_File_stream, C_Stream> { ... };
// It gives the class its NONE instance and its factory. Classes must be concrete (virtual
// operations with neutral bodies), since the NONE instance is an instance of the class.
template <class Derived, class Base = Zant_object>
class Zant_class : public Base {
public:
    template <class... Args>
    static Ref<Derived> create(Args&&... args) {
        Ref<Derived> ref(new Derived(std::forward<Args>(args)...));
        ref->init();
        return ref;
    }

    static Derived& none() {
        static Derived* const instance = Zant_object::make_none<Derived>();
        return *instance;
    }

    Zant_object& class_none() const override { return none(); }

protected:
    Zant_class() = default;
    Zant_object* new_scratch() const override { return Zant_object::make_scratch<Derived>(none()); }
};

// The reference as a more derived class, or NONE when the object is not of that class.
template <class To, class From>
Ref<To> ref_cast(const Ref<From>& ref) {
    if (ref.is_none()) return Ref<To>();
    To* target = dynamic_cast<To*>(ref.get());
    return target ? Ref<To>(target) : Ref<To>();
}

}  // namespace quovex
