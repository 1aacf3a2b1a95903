#pragma once
// A list of components the engine keeps current as they start and stop running, so a frame
// phase or a lookup by type walks only its members, never the scene.
//
// Changes are buffered and applied by Settle, which the owner calls before each walk: joining
// components wait in a side buffer, and a component that may have left (disabled, node
// deactivated) stays listed until Settle asks its membership test again. So the items never
// move while they are walked, whatever the calls made during the walk do; only Remove (a
// component being freed) writes a null into its slot at once.
//
// A list in hierarchy order keeps its items sorted by Node::InHierarchyOrder: newcomers are
// sorted and merged in, and the whole list is sorted again only after nodes moved in the
// hierarchy (the engine's order epoch changed). An unordered list fills holes from its end.
#include <cstdint>
#include <vector>

namespace vorn {

class Component;

class ComponentList {
public:
    using Belongs = bool (*)(const Component&);
    ComponentList(Belongs belongs, bool hierarchyOrder);
    ~ComponentList();
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    // Joins at the next Settle, if it still belongs then. A member or a joining one: no change.
    void Add(Component& c);
    // Its membership test may have changed: asked again at the next Settle.
    void Recheck(Component& c);
    // Gone now (being freed): its slot reads null until the next Settle.
    void Remove(Component& c);
    // Applies buffered changes; orderEpoch tells a hierarchy-ordered list whether nodes moved.
    void Settle(uint64_t orderEpoch);
    // Drops every settled item (the joining ones stay).
    void DropItems();

    // Settled items; null only where a component was removed since the last Settle.
    const std::vector<Component*>& Items() const { return items; }
    bool Contains(const Component& c) const;

    // The engine's membership tests.
    static bool IsRunning(const Component& c);
    static bool WaitsForStart(const Component& c);  // running, Start not yet called
    static bool InFramePhases(const Component& c);  // running and started
    static bool OnActiveNode(const Component& c);   // what FindObjectsOfType sees

private:
    void Forget(Component& c);  // erases c's slot for this list
    void SetIndex(Component& c, uint32_t index);

    Belongs belongs;
    bool ordered;
    bool dirty = false;
    uint64_t sortedEpoch = 0;
    std::vector<Component*> items;
    std::vector<Component*> joining;
    std::vector<uint32_t> recheck;  // item indices to test again
    std::vector<uint32_t> holes;    // item indices nulled since the last Settle
};

}  // namespace vorn
