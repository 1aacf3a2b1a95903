/*
 * Takes the gearbox flag from the preference into the toggle, lets "Transmission" change it in
 * memory, and on OnBtnOk stores it and passes it to the level.
 */
#include "driving/ToggleTransmission.h"

#include "core/Constants.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/ui/Toggle.h"

namespace vorn {

void ToggleTransmission::LoadSetting() {
    transmissionInt = Prefs::GetInt(Constants::TRANSMISSION_PREF, 0);
    // A stored 2 loads as off, and an unchanged flag is then saved as 0.
    value = transmissionInt == 1;
    if (Node* n = toggleTransmission.Get())
        if (auto* t = n->GetComponent<Toggle>()) t->SetIsOnWithoutNotify(value);
}

void ToggleTransmission::SaveSetting() {
    // Brought up to date here and not in SetTransmission, so until OK it still holds the loaded
    // number.
    transmissionInt = value ? 1 : 0;
    Prefs::SetInt(Constants::TRANSMISSION_PREF, transmissionInt);
}

void ToggleTransmission::OnBtnOk() {
    SaveSetting();
    if (auto* level = Node::FindObjectOfType<GameController3>())
        level->SetManualTransmission(value);
    else
        Log::Warning("ToggleTransmission: no level controller to apply the setting to");
}

const OperationTable& ToggleTransmission::Operations() {
    // Built on the first call and shared by all instances, so the returned reference stays valid.
    static const OperationTable table{
        Bind("Transmission", &ToggleTransmission::SetTransmission),
        Bind("OnBtnOk", &ToggleTransmission::OnBtnOk),
    };
    return table;
}

}  // namespace vorn
