/*
 * Keeps a list of components together with a back reference in each of them, so that leaving needs
 * no search through the list. Add, Recheck and Remove only note changes or null a slot; Settle
 * then applies them in one go. Each member's slot must hold its current index in either items or
 * joining, so whatever moves an item has to call SetIndex.
 */
#include "engine/ComponentList.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Node.h"

namespace vorn {

ComponentList::ComponentList(Belongs belongs, bool hierarchyOrder)
    : belongs(belongs), ordered(hierarchyOrder) {}

// Components may outlive the list, so their slots pointing here are erased first.
ComponentList::~ComponentList() {
    for (Component* c : items)
        if (c) Forget(*c);
    for (Component* c : joining)
        if (c) Forget(*c);
}

bool ComponentList::IsRunning(const Component& c) {
    return c.running;
}
bool ComponentList::WaitsForStart(const Component& c) {
    return c.running && !c.started;
}
bool ComponentList::InFramePhases(const Component& c) {
    return c.running && c.started;
}
bool ComponentList::OnActiveNode(const Component& c) {
    return c.present;
}

// Searches the component's own slots, whose number does not grow with the list.
bool ComponentList::Contains(const Component& c) const {
    for (auto& s : c.listSlots)
        if (s.list == this) return true;
    return false;
}

// The last slot takes the erased one's place, so the order of a component's slots means nothing.
void ComponentList::Forget(Component& c) {
    auto& slots = c.listSlots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].list == this) {
            slots[i] = slots.back();
            slots.pop_back();
            return;
        }
}

void ComponentList::SetIndex(Component& c, uint32_t index) {
    for (auto& s : c.listSlots)
        if (s.list == this) {
            s.index = index;
            s.joining = false;
            return;
        }
    c.listSlots.push_back({this, index, false});
}

void ComponentList::Add(Component& c) {
    if (Contains(c)) return;
    // While the joining flag is true, the index refers to the joining buffer and not to items.
    c.listSlots.push_back({this, uint32_t(joining.size()), true});
    joining.push_back(&c);
    dirty = true;
}

void ComponentList::Recheck(Component& c) {
    for (auto& s : c.listSlots)
        if (s.list == this) {
            if (!s.joining) recheck.push_back(s.index);  // joining ones are tested anyway
            dirty = true;
            return;
        }
}

void ComponentList::Remove(Component& c) {
    for (auto& s : c.listSlots)
        if (s.list == this) {
            // A null in the joining buffer needs no hole entry, because Settle skips nulls there
            // and clears the whole buffer.
            if (s.joining) {
                joining[s.index] = nullptr;
            } else {
                items[s.index] = nullptr;
                holes.push_back(s.index);
            }
            Forget(c);
            dirty = true;
            return;
        }
}

void ComponentList::DropItems() {
    for (Component* c : items)
        if (c) Forget(*c);
    items.clear();
    recheck.clear();
    holes.clear();
    // Joining components still wait for a Settle, so the list stays dirty while there are some.
    dirty = !joining.empty();
}

void ComponentList::Settle(uint64_t orderEpoch) {
    // An unordered list ignores the epoch; an ordered one must settle after a move even when no
    // member changed.
    const bool moved = ordered && orderEpoch != sortedEpoch;
    if (!dirty && !moved) return;
    for (uint32_t i : recheck) {
        Component* c = items[i];
        // The same index can be noted twice, or its component removed since; the null test covers
        // both.
        if (c && !belongs(*c)) {
            Forget(*c);
            items[i] = nullptr;
            holes.push_back(i);
        }
    }
    recheck.clear();
    std::vector<Component*> fresh;
    fresh.reserve(joining.size());
    for (Component* c : joining) {
        if (!c) continue;
        // The slot still holds an index into the joining buffer, which is about to be cleared.
        // Those that pass the test get a new slot from SetIndex below.
        Forget(*c);
        if (belongs(*c)) fresh.push_back(c);
    }
    joining.clear();

    if (!ordered) {
        // Fill each hole with the last item, so the cost follows the changes, not the size.
        for (uint32_t h : holes) {
            while (!items.empty() && !items.back()) items.pop_back();
            if (h >= items.size() || items[h]) continue;
            // With A, null, C, D and hole 1, D moves into index 1 and the list becomes A, D, C.
            items[h] = items.back();
            items.pop_back();
            SetIndex(*items[h], h);
        }
        while (!items.empty() && !items.back()) items.pop_back();
        for (Component* c : fresh) {
            SetIndex(*c, uint32_t(items.size()));
            items.push_back(c);
        }
    } else {
        size_t firstChanged = items.size();
        if (!holes.empty()) {
            // Items before the lowest hole keep their index; erasing the nulls shifts those behind
            // it.
            firstChanged = *std::min_element(holes.begin(), holes.end());
            std::erase(items, nullptr);
        }
        if (moved) {
            items.insert(items.end(), fresh.begin(), fresh.end());
            std::sort(items.begin(), items.end(), Node::InHierarchyOrder);
            firstChanged = 0;
            sortedEpoch = orderEpoch;
        } else if (!fresh.empty()) {
            // Each newcomer finds its place by binary search: the cost follows the newcomers.
            std::sort(fresh.begin(), fresh.end(), Node::InHierarchyOrder);
            std::vector<Component*> merged;
            merged.reserve(items.size() + fresh.size());
            auto from = items.begin();
            // Nothing before the first newcomer's place moves, unless a hole lies lower still.
            firstChanged =
                std::min(firstChanged, size_t(std::upper_bound(items.begin(), items.end(), fresh[0],
                                                               Node::InHierarchyOrder) -
                                              items.begin()));
            // The newcomers are sorted, so each search can begin where the last one ended. With
            // items 10, 30, 50 and newcomers 20, 40 this copies 10, adds 20, copies 30, adds 40,
            // and the tail 50 follows after the loop.
            for (Component* c : fresh) {
                auto at = std::upper_bound(from, items.end(), c, Node::InHierarchyOrder);
                merged.insert(merged.end(), from, at);
                merged.push_back(c);
                from = at;
            }
            merged.insert(merged.end(), from, items.end());
            items = std::move(merged);
        }
        for (size_t i = firstChanged; i < items.size(); ++i) SetIndex(*items[i], uint32_t(i));
    }
    holes.clear();
    dirty = false;
}

}  // namespace vorn
