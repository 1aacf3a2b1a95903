#pragma once
// A list of listeners for one network callback. Listeners are removed by the id Subscribe
// returned. Invoking is safe while listeners subscribe or unsubscribe from inside a call: a
// listener removed during the call is not called afterwards, one added is called next time.
#include <functional>
#include <utility>
#include <vector>

namespace vorn {

template <typename... Args>
class AdEvent {
public:
    using Listener = std::function<void(Args...)>;

    AdEvent() = default;
    // A cloned owner starts without the original's listeners.
    AdEvent(const AdEvent&) {}
    AdEvent& operator=(const AdEvent&) { return *this; }

    int Subscribe(Listener listener) {
        if (!listener) return 0;
        int id = ++lastId;
        listeners.push_back({id, std::move(listener)});
        return id;
    }
    void Unsubscribe(int id) {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if (it->id == id) {
                listeners.erase(it);
                return;
            }
        }
    }
    bool Has(int id) const {
        for (auto& l : listeners)
            if (l.id == id) return true;
        return false;
    }
    int Count() const { return int(listeners.size()); }
    void Clear() { listeners.clear(); }

    void Invoke(Args... args) const {
        auto snapshot = listeners;
        for (auto& l : snapshot)
            if (Has(l.id)) l.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners;
    int lastId = 0;
};

}  // namespace vorn
