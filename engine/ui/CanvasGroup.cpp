/*
 * Folds one field per group into a neutral start value (1 or true) on the walk from a node towards
 * the root. Nothing is cached, so changed groups count from the next call.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/Node.h"

namespace vorn {
namespace {

// Visits the running groups that apply to node, nearest first, until one ignores its parents.
template <typename F>
void ForGroups(const Node* node, F&& f) {
    for (const Node* n = node; n; n = n->parent()) {
        bool stop = false;
        for (auto* g : n->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            f(*g);
            // Only noted here, so other groups on the same node still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::AlphaOf(const Node* node) {
    float a = 1.f;
    // Two nested groups at 0.5 give 0.25.
    ForGroups(node, [&](const CanvasGroup& g) { a *= Clamp01(g.alpha); });
    return a;
}

bool CanvasGroup::InteractableOf(const Node* node) {
    bool ok = true;
    ForGroups(node, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycastsOf(const Node* node) {
    bool ok = true;
    ForGroups(node, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace vorn
