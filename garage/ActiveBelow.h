#pragma once
// Components below a node whose objects are active up to that node, decided from the objects'
// own flags. A component's enable can run while the node is being shown and before the cached
// hierarchy state of its children has caught up; their own flags are already final.
#include <vector>

#include "engine/Node.h"

namespace vorn {

template <typename T>
std::vector<T*> ActiveBelow(Node* top) {
    std::vector<T*> out;
    if (!top) return out;
    for (T* c : top->GetComponentsInChildren<T>(true)) {
        bool active = true;
        for (Node* n = c->node(); n && n != top && active; n = n->parent())
            active = n->activeSelf();
        if (active) out.push_back(c);
    }
    return out;
}

}  // namespace vorn
