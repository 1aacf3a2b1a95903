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
// engine can clone them with their field values and call only the phases the class overrides:
// a component without an Update costs the frame nothing.
#include <any>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Node;
class Collider;
class ComponentList;
class OperationTable;
struct Collision;

// The per-frame calls a class overrides (Component::PhaseMask).
enum PhaseBits : uint32_t {
    kFixedUpdatePhase = 1u << 0,
    kUpdatePhase = 1u << 1,
    kLateUpdatePhase = 1u << 2,
    kOnGuiPhase = 1u << 3,
    kStartPhase = 1u << 4,
    kAllPhases = (1u << 5) - 1,
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), enabledFlag(other.enabledFlag) {}
    ~Component() override;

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

    // Named operations (engine/Operations.h): the table Node::SendMessage looks in first.
    // Behaviour<Self> returns Self::Operations() when the class declares one.
    virtual const OperationTable* NamedOperations() const { return nullptr; }
    // Named messages no table answers. Return true when the name was handled.
    virtual bool OnMessage(std::string_view message, const std::any& arg) { return false; }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual std::shared_ptr<Component> CloneComponent() const = 0;
    // Which of Start, FixedUpdate, Update, LateUpdate and OnGui the class overrides. Behaviour
    // works it out from the class; a component deriving from Component directly gets them all.
    virtual uint32_t PhaseMask() const { return kAllPhases; }

private:
    friend class Node;
    friend class Engine;
    friend class ComponentList;
    struct ListSlot {
        ComponentList* list;
        uint32_t index;
        bool joining;
    };
    // Every running (or just-stopped) component is listed where the engine finds it by phase
    // and type; these record where, so leaving costs no search.
    void SetRunning(bool value);
    void SetPresent(bool value);
    void LeaveLists();

    Node* owner = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool running = false;
    bool started = false;
    bool destroyedCalled = false;
    bool present = false;  // on an active-in-hierarchy node of a live scene
    std::vector<ListSlot> listSlots;
};

namespace detail {
// A phase counts as overridden unless &Self::Phase is visibly Component's own: a hidden or
// overloaded name counts as overridden, so a doubt costs a call, never a missed one.
template <typename Self>
constexpr uint32_t DeclaredPhases() {
    using Plain = void (Component::*)();
    uint32_t mask = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&Self::Start), Plain>; })
        mask |= kStartPhase;
    if constexpr (!requires { requires std::is_same_v<decltype(&Self::FixedUpdate), Plain>; })
        mask |= kFixedUpdatePhase;
    if constexpr (!requires { requires std::is_same_v<decltype(&Self::Update), Plain>; })
        mask |= kUpdatePhase;
    if constexpr (!requires { requires std::is_same_v<decltype(&Self::LateUpdate), Plain>; })
        mask |= kLateUpdatePhase;
    if constexpr (!requires { requires std::is_same_v<decltype(&Self::OnGui), Plain>; })
        mask |= kOnGuiPhase;
    return mask;
}
}  // namespace detail

template <typename Self, typename Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> CloneComponent() const override {
        return std::make_shared<Self>(static_cast<const Self&>(*this));
    }
    uint32_t PhaseMask() const override {
        // A class derived from Self without its own Behaviour may override more.
        if (typeid(*this) != typeid(Self)) return kAllPhases;
        return detail::DeclaredPhases<Self>();
    }
    const OperationTable* NamedOperations() const override {
        if constexpr (requires {
                          { Self::Operations() } -> std::same_as<const OperationTable&>;
                      })
            return &Self::Operations();
        else
            return Base::NamedOperations();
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
