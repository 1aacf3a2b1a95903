#pragma once
// The manual-gearbox switch of the level's option dialog: loads the stored flag into its toggle
// when created (only a stored 1 means on); OK stores 1 or 0 and hands the flag to the level
// controller.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class ToggleTransmission : public Behaviour<ToggleTransmission> {
public:
    Handle<Node> toggleTransmission;  // node carrying a Toggle
    int transmissionInt = 0;

    bool Transmission() const { return value; }
    void SetTransmission(bool on) { value = on; }

    void Awake() override { LoadSetting(); }
    void LoadSetting();
    void SaveSetting();
    void OnBtnOk();

    // "Transmission" (bool, the toggle's value) sets the flag; "OnBtnOk".
    static const OperationTable& Operations();

private:
    bool value = false;
};

}  // namespace vorn
