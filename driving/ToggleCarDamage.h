#pragma once
// The car-damage switch of the level's option dialog: loads the stored flag into its toggle when
// created (only a stored 1 means on); OK stores 1 or 0 and hands the flag to the level controller.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class ToggleCarDamage : public Behaviour<ToggleCarDamage> {
public:
    Handle<Node> toggleCarDamage;  // node carrying a Toggle
    int carDamageInt = 0;

    bool CarDamage() const { return value; }
    void SetCarDamage(bool on) { value = on; }

    void Awake() override { LoadSetting(); }
    void LoadSetting();
    void SaveSetting();
    void OnBtnOk();

    // "CarDamage" (bool, the toggle's value) sets the flag; "OnBtnOk".
    static const OperationTable& Operations();

private:
    bool value = false;
};

}  // namespace vorn
