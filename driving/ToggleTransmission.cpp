#include "driving/ToggleTransmission.h"

#include "core/Constants.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/ui/Toggle.h"

namespace vorn {

void ToggleTransmission::LoadSetting() {
    transmissionInt = Prefs::GetInt(Constants::TRANSMISSION_PREF, 0);
    value = transmissionInt == 1;
    if (Node* n = toggleTransmission.Get())
        if (auto* t = n->GetComponent<Toggle>()) t->SetIsOnWithoutNotify(value);
}

void ToggleTransmission::SaveSetting() {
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

bool ToggleTransmission::OnMessage(std::string_view m, const std::any& arg) {
    if (m == "Transmission") {
        if (auto* v = std::any_cast<bool>(&arg)) SetTransmission(*v);
    } else if (m == "OnBtnOk") {
        OnBtnOk();
    } else {
        return false;
    }
    return true;
}

}  // namespace vorn
