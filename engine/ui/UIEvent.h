#pragma once
// Interface events: an Event (engine/Event.h, whose rules hold for listeners added at run time)
// plus persistent calls set up in the scene.
//
// A persistent call sends a named message to a target node (Node::SendMessage), which is how a
// scene binds a button to a public operation by name. It carries its own fixed argument; with no
// argument set, an event with a value (a toggle's bool, an input field's text) passes that value.
// Persistent calls run before the run-time listeners, and a clone of the widget keeps them (they
// are scene data) but not the listeners.
//
// RemoveAllListeners removes every listener, the persistent calls included, so a screen that
// rebinds a button at run time gets only its new listener; the click in progress finishes with
// what it started with.
#include <any>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Object.h"

namespace vorn {

struct PersistentCall {
    Handle<Node> target;
    std::string message;
    std::any argument;  // empty: pass the event's value, if it has one
};

template <typename... Args>
class UIEvent : public Event<Args...> {
public:
    void RemoveAllListeners() {
        Event<Args...>::RemoveAllListeners();
        persistent.clear();
    }
    void AddPersistentListener(Node* target, std::string message, std::any argument = {}) {
        persistent.push_back({Handle<Node>(target), std::move(message), std::move(argument)});
    }
    int GetPersistentEventCount() const { return int(persistent.size()); }
    const PersistentCall& GetPersistentCall(int i) const { return persistent.at(size_t(i)); }
    const std::vector<PersistentCall>& PersistentCalls() const { return persistent; }

    void Invoke(Args... args) {
        // A copy, so a call may rebind the event (or destroy the sender) safely.
        auto calls = persistent;
        for (auto& call : calls) {
            Node* target = call.target.Get();
            if (!target) {
                Log::Warning("UIEvent: target of \"{}\" is missing", call.message);
                continue;
            }
            std::any arg = call.argument;
            if constexpr (sizeof...(Args) == 1) {
                if (!arg.has_value()) arg = std::any(std::get<0>(std::forward_as_tuple(args...)));
            }
            try {
                target->SendMessage(call.message, arg);
            } catch (const std::exception& e) {
                Log::Error("UIEvent: \"{}\" failed: {}", call.message, e.what());
            }
        }
        Event<Args...>::Invoke(args...);
    }

private:
    std::vector<PersistentCall> persistent;
};

}  // namespace vorn
