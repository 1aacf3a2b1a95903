/*
 * Applies one button's colour across the scene: PaintRenderer meshes take the colour value itself,
 * while the tuning controllers take the index, so both must describe the same colour.
 */
#include "paint/PaintButton.h"

#include "engine/Node.h"
#include "garage/CarTuningController.h"
#include "paint/PaintRenderer.h"

namespace vorn {

void PaintButton::DoPaint() {
    for (PaintRenderer* r : Node::FindObjectsOfType<PaintRenderer>()) r->SetColor(color);
    for (CarTuningController* t : Node::FindObjectsOfType<CarTuningController>())
        t->SetCarColor(index);
}

const OperationTable& PaintButton::Operations() {
    static const OperationTable table{Bind("DoPaint", &PaintButton::DoPaint)};
    return table;
}

}  // namespace vorn
