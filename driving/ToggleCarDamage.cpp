/*
 * Carries the damage flag between the stored preference, the dialog's toggle and the level.
 * Loading fills the flag and the toggle; the "CarDamage" operation then changes only the flag, and
 * nothing is stored or applied until OnBtnOk.
 */
#include "driving/ToggleCarDamage.h"

#include "core/Constants.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/ui/Toggle.h"

namespace vorn {

void ToggleCarDamage::LoadSetting() {
    carDamageInt = Prefs::GetInt(Constants::CAR_DAMAGE_PREF, 0);
    value = carDamageInt == 1;
    // Set without notifying, so that loading does not count as a change of the toggle.
    if (Node* n = toggleCarDamage.Get())
        if (auto* t = n->GetComponent<Toggle>()) t->SetIsOnWithoutNotify(value);
}

void ToggleCarDamage::SaveSetting() {
    carDamageInt = value ? 1 : 0;
    Prefs::SetInt(Constants::CAR_DAMAGE_PREF, carDamageInt);
}

void ToggleCarDamage::OnBtnOk() {
    // Saved first, so the choice is kept even when no level controller is found.
    SaveSetting();
    if (auto* level = Node::FindObjectOfType<GameController3>())
        level->SetCarDamage(value);
    else
        Log::Warning("ToggleCarDamage: no level controller to apply the setting to");
}

const OperationTable& ToggleCarDamage::Operations() {
    static const OperationTable table{
        Bind("CarDamage", &ToggleCarDamage::SetCarDamage),
        Bind("OnBtnOk", &ToggleCarDamage::OnBtnOk),
    };
    return table;
}

}  // namespace vorn
