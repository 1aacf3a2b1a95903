/*
 * Holds the chosen control type between the preference, the dialog and the level. A choice made
 * through "ControlType" stays in memory until OnBtnOkSelectedControls stores and applies it.
 */
#include "driving/ToggleControls.h"

#include <algorithm>

#include "core/Constants.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/ui/Toggle.h"

namespace vorn {

void ToggleControls::LoadControlType() {
    // A stored value out of range goes to the nearest end: 7 loads as 2, the wheel, and -1 as 0.
    controlType = std::clamp(int(Prefs::GetInt(Constants::CONTROL_TYPE_PREF, 0)), 0, 2);
    const Handle<Node>& shown = controlType == 2   ? toggleWheel
                                : controlType == 1 ? toggleArrows
                                                   : toggleGSensor;
    // Only the chosen switch is turned on; the other two are not touched here.
    if (Node* n = shown.Get())
        if (auto* t = n->GetComponent<Toggle>()) t->SetIsOnWithoutNotify(true);
    isInit = true;
}

void ToggleControls::OnBtnOkSelectedControls() {
    // SetControlType accepts any int, so the range is enforced again before the value reaches the
    // preference and the level.
    controlType = std::clamp(controlType, 0, 2);
    Prefs::SetInt(Constants::CONTROL_TYPE_PREF, controlType);
    if (auto* level = Node::FindObjectOfType<GameController3>())
        level->SetControlType(controlType);
    else
        Log::Warning("ToggleControls: no level controller to apply the control type to");
}

const OperationTable& ToggleControls::Operations() {
    static const OperationTable table{
        Bind("ControlType", &ToggleControls::SetControlType),
        Bind("OnBtnOkSelectedControls", &ToggleControls::OnBtnOkSelectedControls),
    };
    return table;
}

}  // namespace vorn
