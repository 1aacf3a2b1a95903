/*
 * Decides once, in Start, whether a level button is open, and passes presses on to the scene's
 * main object. The lock is not re-read later, so a level completed meanwhile opens at the next
 * Start.
 */
#include "core/Level.h"

#include "core/Constants.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"

namespace vorn {

void Level::Start() {
    // A missing preference reads as 0 and keeps the lock; a level not marked locked skips the
    // lookup.
    if (isLocked) isLocked = Prefs::GetInt(openingLevelName + COMPLETE_SUFFIX, 0) != 1;
    for (auto& child : node()->Children())
        if (child->name == LOCK_NODE_NAME) child->SetActive(isLocked);
    if (auto* b = GetComponent<Button>()) b->interactable = !isLocked;
}

void Level::OnBtnLevel() {
    if (isLocked) return;
    Node* main = Node::FindWithTag(Constants::MAIN_TAG);
    if (!main) {
        Log::Warning("Level \"{}\": no scene object tagged {}", levelName, Constants::MAIN_TAG);
        return;
    }
    main->SendMessage("OnBtnLevelPressed", std::any(node()));
}

const OperationTable& Level::Operations() {
    static const OperationTable table{
        Bind("OnBtnLevel", &Level::OnBtnLevel),
    };
    return table;
}

}  // namespace vorn
