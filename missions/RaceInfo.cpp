/*
 * Copies a race's name, preview and lap count onto its sign once at start, then hands itself to
 * the enter or exit event when a collider tagged as the player crosses the trigger.
 */
#include "missions/RaceInfo.h"

#include <string>

#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "missions/MissionContacts.h"

namespace vorn {

void RaceInfo::Start() {
    // An empty handle leaves that part of the sign as it was.
    if (Text* t = nameText.Get()) t->text = raceName;
    if (Image* i = previewImage.Get()) i->sprite = previewSprite;
    if (Text* t = lapsText.Get()) t->text = std::to_string(laps);
}

void RaceInfo::OnTriggerEnter(Collider& other) {
    if (!ContactHasTag(other, Constants::PLAYER_TAG)) return;
    if (onRaceEnter.GetListenerCount() > 0) onRaceEnter.Invoke(this);
}

void RaceInfo::OnTriggerExit(Collider& other) {
    if (!ContactHasTag(other, Constants::PLAYER_TAG)) return;
    if (onRaceExit.GetListenerCount() > 0) onRaceExit.Invoke(this);
}

}  // namespace vorn
