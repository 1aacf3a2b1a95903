/*
 * SetLevel selects a layout and stores its Checkpoints child, to which CheckpointTriggered then
 * forwards messages; until a layout with that child is chosen, they are dropped.
 */
#include "missions/CpController.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"

namespace vorn {

bool CpController::SetLevel(int index) {
    if (index < 0 || index >= int(levels.size())) {
        Log::Error("CpController: no checkpoint layout {} (there are {})", index, levels.size());
        return false;
    }
    indexCurrentLevel = index;
    // An index in range may still hold an empty handle. Then the layouts are all hidden, the
    // missing child is logged and the result is still true.
    Node* chosen = levels[size_t(index)].Get();
    for (auto& h : levels)
        if (Node* n = h.Get(); n && n != chosen) n->SetActive(false);
    // Loose children (markers of other layouts) go too; the chosen layout may be one of them.
    for (int i = 0; i < node()->childCount(); ++i)
        if (Node* c = node()->GetChild(i); c != chosen) c->SetActive(false);
    // Shown last, after both hiding passes have skipped it.
    if (chosen) chosen->SetActive(true);
    checkpoints = Handle<Node>(chosen ? chosen->Find("Checkpoints") : nullptr);
    if (!checkpoints) Log::Error("CpController: layout {} has no \"Checkpoints\" child", index);
    return true;
}

void CpController::CheckpointTriggered() {
    if (Node* c = checkpoints.Get()) c->SendMessage("CheckpointTriggered");
}

const OperationTable& CpController::Operations() {
    static const OperationTable table{
        Bind(
            "SetLevel", +[](CpController& c, int i) { c.SetLevel(i); }),
        Bind("CheckpointTriggered", &CpController::CheckpointTriggered),
    };
    return table;
}

}  // namespace vorn
