#include "engine/Collider.h"

#include "engine/Log.h"

namespace vorn {
namespace {

template <typename F>
void EachRunning(Node& n, F&& f) {
    auto comps = n.Components();
    for (auto& c : comps) {
        if (!c->IsRunning()) continue;
        try {
            f(*c);
        } catch (const std::exception& e) {
            Log::Error("Contact call of {} threw: {}", n.name, e.what());
        }
    }
}

}  // namespace

void DispatchTrigger(ContactPhase phase, Collider& self, Collider& other, Node* bodyNode) {
    auto call = [&](Component& c) {
        switch (phase) {
            case ContactPhase::Enter: c.OnTriggerEnter(other); break;
            case ContactPhase::Stay: c.OnTriggerStay(other); break;
            case ContactPhase::Exit: c.OnTriggerExit(other); break;
        }
    };
    if (Node* n = self.node()) EachRunning(*n, call);
    if (bodyNode && bodyNode != self.node()) EachRunning(*bodyNode, call);
}

void DispatchCollision(ContactPhase phase, Node& self, const Collision& collision) {
    EachRunning(self, [&](Component& c) {
        switch (phase) {
            case ContactPhase::Enter: c.OnCollisionEnter(collision); break;
            case ContactPhase::Stay: c.OnCollisionStay(collision); break;
            case ContactPhase::Exit: c.OnCollisionExit(collision); break;
        }
    });
}

}  // namespace vorn
