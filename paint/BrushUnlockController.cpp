/*
 * Chooses a locked brush when the controller is enabled, shows it on the holder and unlocks it
 * when the holder's trigger fires. The field brush links the two steps: OnEnable fills it, and
 * OnPickedUp uses and empties it.
 */
#include "paint/BrushUnlockController.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/render/Material.h"

namespace vorn {

void BrushHolder::OnTriggerEnter(Collider& other) {
    Node* n = other.node();
    // The layer must be 0 to 31, the bits of the mask; shifting further would be undefined. Layer
    // 3 tests bit value 8.
    if (!n || n->layer < 0 || n->layer > 31 || (collisionMask & (1u << n->layer)) == 0) return;
    if (!node()->activeSelf()) return;
    if (BrushUnlockController* c = controller.Get()) c->OnPickedUp();
}

void BrushUnlockController::OnEnable() {
    std::vector<ChosenBrush> locked;
    if (PaintSettings* settings = PaintSettings::Instance())
        for (auto& category : settings->categories)
            for (int i = 0; i < int(category->brushes.size()); ++i)
                if (!category->IsBrushAvailable(i))
                    locked.push_back({category->brushes[size_t(i)], category, i});
    BrushHolder* h = holder.Get();
    // With nothing left to win, or no settings, the choice is emptied and the pickup hidden.
    if (locked.empty()) {
        brush = {};
        if (h) h->node()->SetActive(false);
        return;
    }
    brush = locked[size_t(Random::Range(0, int(locked.size())))];
    if (!h) {
        Log::Warning("BrushUnlockController: no holder to show the brush pickup on");
        return;
    }
    if (Node* spots = spawnPointsContainer.Get(); spots && spots->childCount() > 0)
        h->node()->SetPosition(spots->GetChild(Random::Range(0, spots->childCount()))->position());
    if (MeshRenderer* r = h->image.Get())
        if (auto m = r->material()) m->SetMainTexture(brush.texture);
    // Shown last, once the position and picture are set.
    h->node()->SetActive(true);
}

void BrushUnlockController::OnPickedUp() {
    if (!brush.category || brush.index < 0) return;
    brush.category->UnlockBrush(brush.index);
    Log::Info("Brush pickup: {} {} unlocked", brush.category->id, brush.index);
    // Emptied so that another trigger call stops at the check above.
    brush = {};
    if (BrushHolder* h = holder.Get()) h->node()->SetActive(false);
}

const OperationTable& BrushUnlockController::Operations() {
    static const OperationTable table{Bind("OnPickedUp", &BrushUnlockController::OnPickedUp)};
    return table;
}

}  // namespace vorn
