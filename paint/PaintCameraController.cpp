/*
 * Translates a view name from the interface into the matching angle pair and raises it as an
 * event, so the camera is wired up as a listener and not called directly.
 */
#include "paint/PaintCameraController.h"

namespace vorn {

void PaintCameraController::OnCameraChange(const std::string& position) {
    if (position == "front")
        onCameraChanged.Invoke(front);
    else if (position == "back")
        onCameraChanged.Invoke(back);
    else if (position == "right")
        onCameraChanged.Invoke(right);
    else if (position == "left")
        onCameraChanged.Invoke(left);
}

const OperationTable& PaintCameraController::Operations() {
    static const OperationTable table{
        Bind("OnCameraChange", &PaintCameraController::OnCameraChange),
    };
    return table;
}

}  // namespace vorn
