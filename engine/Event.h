#pragma once
// A list of listeners called in the order they were added.
//
// Rules:
//  - Subscribe returns a Subscription; the listener stays until that object is reset or destroyed
//    (or the event is gone). Hold it in the listener's owner and the owner can never be called
//    after it has died. AddListener / RemoveListener(id) are the same without the scope, for
//    listeners that live as long as the event (a scene's own bindings).
//  - Removing is immediate: a listener removed during a call (its subscription ended, or removed
//    by id) is not called for the rest of that call.
//  - Adding waits: a listener added during a call is first called by the next one.
//  - RemoveAllListeners rebinds: the call in progress finishes with the listeners it started
//    with, and from the next call on only listeners added afterwards run. Subscriptions of the
//    removed listeners end with them.
//  - A listener that throws is logged and the others still run.
//  - A copy of an event (a cloned component) starts with no listeners: they belong to the
//    original's subscribers.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace vorn {

namespace detail {
struct ListenerSlot {
    bool removed = false;
    bool unbound = false;  // taken off by RemoveAllListeners, may still finish a call in progress
};
}  // namespace detail

// Keeps one listener subscribed while it lives. Moving hands the listener over; a copy (the field
// of a cloned component) is empty, because the listener serves the original.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<detail::ListenerSlot> slot) : slot(std::move(slot)) {}
    Subscription(Subscription&& other) noexcept : slot(std::move(other.slot)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            slot = std::move(other.slot);
        }
        return *this;
    }
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription& other) {
        if (this != &other) Reset();
        return *this;
    }
    ~Subscription() { Reset(); }

    // Removes the listener now (also from a call in progress).
    void Reset() {
        if (auto s = slot.lock()) s->removed = true;
        slot.reset();
    }
    // Whether the listener is still on its event.
    bool Active() const {
        auto s = slot.lock();
        return s && !s->removed && !s->unbound;
    }

private:
    std::weak_ptr<detail::ListenerSlot> slot;
};

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;

    [[nodiscard]] Subscription Subscribe(Listener listener) {
        if (!listener) return {};
        return Subscription(Add(std::move(listener)));
    }

    // Returns the listener's id (never 0), for RemoveListener.
    int AddListener(Listener listener) {
        if (!listener) return 0;
        return Add(std::move(listener))->id;
    }
    void RemoveListener(int id) {
        for (auto& s : slots)
            if (s->id == id) s->removed = true;
        Prune();
    }
    void RemoveAllListeners() {
        // Dropped from the list but not marked: a call in progress still reaches them.
        for (auto& s : slots) s->unbound = true;
        slots.clear();
    }

    int GetListenerCount() const {
        return int(
            std::count_if(slots.begin(), slots.end(), [](const auto& s) { return !s->removed; }));
    }

    void Invoke(Args... args) const {
        auto calls = slots;  // listeners added from here on wait for the next call
        for (auto& slot : calls) {
            if (slot->removed) continue;
            try {
                slot->listener(args...);
            } catch (const std::exception& e) {
                Log::Error("Event listener failed: {}", e.what());
            }
        }
    }

private:
    struct Slot : detail::ListenerSlot {
        int id = 0;
        Listener listener;
    };

    std::shared_ptr<Slot> Add(Listener listener) {
        Prune();
        auto slot = std::make_shared<Slot>();
        slot->id = ++lastId;
        slot->listener = std::move(listener);
        slots.push_back(slot);
        return slot;
    }
    void Prune() {
        std::erase_if(slots, [](const auto& s) { return s->removed; });
    }

    std::vector<std::shared_ptr<Slot>> slots;
    int lastId = 0;
};

}  // namespace vorn
