#pragma once
// Components: behaviour attached to a node, called by the engine at fixed moments.
//
// Lifecycle (each call only while the component "runs": enabled and its node active in hierarchy,
// except Awake and OnDestroy):
//   Awake        once, when added to an active-in-hierarchy node or when its node first becomes
//                active in hierarchy; runs even if the component is disabled.
//   OnEnable     each time it starts running (right after Awake the first time).
//   Start        once, at the start of the first frame in which it runs, before that frame's
//                per-frame calls; a component gets no per-frame call before its Start.
//   FixedUpdate  every physics step (0.02 s of game time, from an accumulator).
//   Update       every frame.
//   LateUpdate   every frame after Update and the frame's routines.
//   OnGui        the interface pass, after rendering.
//   OnTrigger*/OnCollision*  contacts, raised by the physics layer after each step.
//   OnDisable    each time it stops running (also before it is destroyed).
//   OnDestroy    once, when it is removed.
// Order within a phase: scene hierarchy order, then component order on the node. Components
// added during a phase get their first calls from the next phase that reaches them.
//
// Derive game components from Behaviour<Self> (or Behaviour<Self, Base> for a chain) so the
// engine can clone them with their field values.
#include <any>
#include <memory>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Node;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), enabledFlag(other.enabledFlag) {}
    ~Component() override = default;

    Node* node() const { return owner; }
    Node& gameObject() const { return *owner; }

    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    // Enabled, node active in hierarchy and not being destroyed.
    bool IsRunning() const { return running; }

    template <typename T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGui() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

    // Named message (Node::SendMessage). Return true when the name was handled.
    virtual bool OnMessage(std::string_view message, const std::any& arg) { return false; }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual std::shared_ptr<Component> CloneComponent() const = 0;

private:
    friend class Node;
    friend class Engine;
    Node* owner = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool running = false;
    bool started = false;
    bool destroyedCalled = false;
};

template <typename Self, typename Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> CloneComponent() const override {
        return std::make_shared<Self>(static_cast<const Self&>(*this));
    }
};

}  // namespace vorn

#include "engine/Node.h"

namespace vorn {
template <typename T>
T* Component::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}
}  // namespace vorn
