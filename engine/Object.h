#pragma once
// Base of everything the scene owns (nodes and components) and the handles that refer to them.
//
// Ownership lives in the scene alone: a node owns its children and components through
// shared_ptr, everything else holds a Handle (a weak reference). A handle to a removed object
// reads as empty, so "the object is missing" is a check, never a crash.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vorn {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    // Copying an object (cloning) never copies its identity.
    Object(const Object& other) : std::enable_shared_from_this<Object>(), name(other.name) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::string name;

    // Destroy() was called; the object stops running now and is removed at the end of the frame.
    bool IsDestroyed() const { return destroyPending; }

protected:
    bool destroyPending = false;
    friend class Engine;
    friend class Node;
};

class HandleBase {
public:
    HandleBase() = default;
    HandleBase(std::weak_ptr<Object> p) : ptr(std::move(p)) {}
    HandleBase(const HandleBase& other);
    HandleBase& operator=(const HandleBase& other) = default;
    ~HandleBase();

    Object* RawGet() const { return ptr.lock().get(); }
    bool Expired() const { return ptr.expired(); }

protected:
    std::weak_ptr<Object> ptr;
    friend class CloneScope;
};

// Weak reference to a node or component. Copies made while a template is being cloned point at
// the clone's own objects afterwards (see CloneScope).
template <typename T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* raw) {
        if (raw) ptr = std::static_pointer_cast<Object>(raw->shared_from_this());
    }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : HandleBase(other) {}

    T* Get() const {
        auto sp = ptr.lock();
        return sp ? dynamic_cast<T*>(sp.get()) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
};

// While alive on this thread, every handle copied is recorded; Remap then points the recorded
// handles that refer into the template at the matching clone objects.
class CloneScope {
public:
    CloneScope();
    ~CloneScope();
    void Map(const Object* original, std::shared_ptr<Object> copy);
    void Remap();
    static CloneScope* Current();
    void Record(HandleBase* h) { handles.insert(h); }
    void Forget(HandleBase* h) { handles.erase(h); }

private:
    std::unordered_set<HandleBase*> handles;
    std::unordered_map<const Object*, std::shared_ptr<Object>> map;
    CloneScope* previous = nullptr;
};

}  // namespace vorn
