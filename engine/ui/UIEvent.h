#pragma once
// Interface events: listeners added at run time plus persistent calls set up in the scene.
//
// A persistent call sends a named message to a target node (Node::SendMessage), which is how a
// scene binds a button to a public operation by name. It carries its own fixed argument; with no
// argument set, an event with a value (a toggle's bool, an input field's text) passes that value.
//
// RemoveAllListeners removes every listener, the persistent calls included, so a screen that
// rebinds a button at run time gets only its new listener. Listeners added or removed while the
// event runs take effect from the next Invoke. A listener that throws is logged and skipped.
#include <any>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        const int id = nextId++;
        listeners.push_back({id, std::move(listener)});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() {
        listeners.clear();
        persistent.clear();
    }
    void AddPersistentListener(Node* target, std::string message, std::any argument = {}) {
        persistent.push_back({Handle<Node>(target), std::move(message), std::move(argument)});
    }
    int GetListenerCount() const { return int(listeners.size()); }
    int GetPersistentEventCount() const { return int(persistent.size()); }
    const PersistentCall& GetPersistentCall(int i) const { return persistent.at(size_t(i)); }
    const std::vector<PersistentCall>& PersistentCalls() const { return persistent; }

    void Invoke(Args... args) {
        // Copies, so listeners may add or remove listeners (or destroy the sender) safely.
        auto calls = persistent;
        auto copy = listeners;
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
        for (auto& entry : copy) {
            try {
                entry.listener(args...);
            } catch (const std::exception& e) {
                Log::Error("UIEvent: listener failed: {}", e.what());
            }
        }
    }

private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners;
    std::vector<PersistentCall> persistent;
    int nextId = 1;
};

}  // namespace vorn
