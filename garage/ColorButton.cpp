/*
 * Binds a button to one entry of a controller's body or wheel colour list by index, and looks the
 * entry up afresh on each call.
 */
#include "garage/ColorButton.h"

#include "engine/Node.h"
#include "garage/CarTuningController.h"

namespace vorn {

ColorState* ColorButton::colorEntity() const {
    CarTuningController* t = owner.Get();
    if (!t || index < 0) return nullptr;
    auto& list = type == PaintType::WHEEL ? t->wheelColors : t->colors;
    // The pointer goes into the controller's own vector, so it must not be kept across a change to
    // that list.
    return index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

void ColorButton::SetColorEntity(CarTuningController* tuning, PaintType paintType, int i) {
    owner = Handle<CarTuningController>(tuning);
    type = paintType;
    index = i;
}

void ColorButton::ClearColorEntity() {
    owner = {};
    index = -1;
}

void ColorButton::SetLocked(bool value) {
    if (Node* lock = lockObject.Get()) lock->SetActive(value);
}

bool ColorButton::IsLocked() const {
    Node* lock = lockObject.Get();
    return lock && lock->activeSelf();
}

}  // namespace vorn
