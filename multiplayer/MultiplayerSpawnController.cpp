/*
 * Hides nodes, moves others to targetLayer if it lies in 0..31, and swaps shared materials.
 * Handles that resolve to nothing and null materials are skipped.
 */
#include "multiplayer/MultiplayerSpawnController.h"

#include "engine/Node.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

void MultiplayerSpawnController::ApplyToRemoteCopy() {
    for (auto& h : objectsToDisable)
        if (Node* n = h.Get()) n->SetActive(false);
    if (targetLayer >= 0 && targetLayer < 32)
        for (auto& h : objectsToChangeLayer)
            if (Node* n = h.Get()) n->layer = targetLayer;
    for (auto& o : renderersToChangeMaterial)
        if (MeshRenderer* r = o.renderer.Get(); r && o.material) r->SetSharedMaterial(o.material);
}

}  // namespace vorn
