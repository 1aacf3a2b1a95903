#pragma once
// The control-type choice of the level's option dialog: loads the stored type into its three
// switches when created; OK stores the choice and hands it to the level controller.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class ToggleControls : public Behaviour<ToggleControls> {
public:
    Handle<Node> toggleGSensor;  // nodes carrying a Toggle
    Handle<Node> toggleArrows;
    Handle<Node> toggleWheel;
    bool isInit = false;

    int ControlType() const { return controlType; }
    void SetControlType(int type) { controlType = type; }

    void Awake() override { LoadControlType(); }
    void LoadControlType();
    void OnBtnOkSelectedControls();

    // "ControlType" (int) sets the choice, as the dialog's switches do; "OnBtnOkSelectedControls".
    static const OperationTable& Operations();

private:
    int controlType = 0;
};

}  // namespace vorn
