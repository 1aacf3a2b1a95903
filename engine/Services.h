#pragma once
// The engine's services: process-wide objects of the platform and the engine (the network client,
// the advert networks, the browser opener, ...) whose lifetime is the engine's, not the process's.
//
// Rules:
//  - A service is made on first use (Get) and lives until its engine dies, or until Replace puts
//    a new one in its place. There is at most one service of each type.
//  - Services are shut down in the reverse order of their creation, after the engine's scenes are
//    gone, so a component's OnDestroy may still use any service, and a service made while another
//    one is being constructed (it uses it) outlives that one.
//  - A service asked for during the shutdown is made and shut down in its turn; nothing outlives
//    the engine.
//  - Services are reached through the running engine (Engine::Get().Service<T>()); a fresh engine
//    starts with none, so tests need no resets between cases.
// A service type is any class; Get constructs it with no arguments, Replace with the given ones.
#include <memory>
#include <utility>
#include <vector>

namespace vorn {

class Services {
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() { ShutDown(); }

    // The service of type T, made now if there is none.
    template <typename T>
    T& Get() {
        if (T* existing = Find<T>()) return *existing;
        return Add(std::make_shared<T>());
    }

    // The service of type T, or null when none has been made.
    template <typename T>
    T* Find() const {
        for (const Entry& e : entries)
            if (e.key == Key<T>()) return static_cast<T*>(e.object.get());
        return nullptr;
    }

    // Shuts down the service of type T, if any, and makes a new one from the arguments.
    template <typename T, typename... A>
    T& Replace(A&&... args) {
        Remove<T>();
        return Add(std::make_shared<T>(std::forward<A>(args)...));
    }

    // Shuts down the service of type T, if any.
    template <typename T>
    void Remove() {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->key != Key<T>()) continue;
            std::shared_ptr<void> gone = std::move(it->object);
            entries.erase(it);
            return;  // `gone` shuts the service down here, after the list is consistent again
        }
    }

    int Count() const { return int(entries.size()); }

    // Every service, newest first.
    void ShutDown() {
        while (!entries.empty()) {
            std::shared_ptr<void> last = std::move(entries.back().object);
            entries.pop_back();
            last.reset();
        }
    }

private:
    struct Entry {
        const void* key;
        std::shared_ptr<void> object;  // shared so a service may hand out weak references to itself
    };
    template <typename T>
    static const void* Key() {
        static const char key = 0;
        return &key;
    }
    template <typename T>
    T& Add(std::shared_ptr<T> service) {
        // Appended once made: whatever its constructor made is older and outlives it.
        T& ref = *service;
        entries.push_back({Key<T>(), std::move(service)});
        return ref;
    }

    std::vector<Entry> entries;
};

}  // namespace vorn
