/*
 * The first player contact sets isTriggered, so further contacts of the same car are ignored until
 * Checkpoints::ResetCheckpoints clears it.
 */
#include "missions/Checkpoint.h"

#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Node.h"
#include "missions/MissionContacts.h"

namespace vorn {

void Checkpoint::OnTriggerEnter(Collider& other) {
    if (isTriggered || !ContactHasTag(other, Constants::PLAYER_TAG)) return;
    isTriggered = true;
    node()->SetActive(false);
    if (Node* chain = node()->parent()) chain->SendMessage("CheckpointTriggered");
}

}  // namespace vorn
