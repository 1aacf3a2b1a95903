/*
 * Turns pointer positions, arrow moves and direct calls into a value within the range, and moves
 * the fill and handle to match. All changes pass through Set, which limits the value, updates the
 * visuals and then notifies if asked. The visuals work on the normalised 0 to 1 value, so
 * direction matters only when mapping to or from the screen and when choosing the sign of a key
 * move.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/Node.h"

namespace vorn {

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A range with minValue above maxValue still works: from
    // 10 to 0, a value of 7.5 gives 0.25.
    if (maxValue == minValue) return 0.f;
    return Clamp01((current - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}
void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    initialised = true;
    // std::clamp needs its bounds in order, whichever way round the range is given.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // No notification without a change, so a listener that sets the same value again does not
    // loop. The visuals are still refreshed, since the range or direction may have changed.
    if (v == current) {
        UpdateVisuals();
        return;
    }
    current = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(current);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Only the first enable takes initialValue; a value set before that, or kept from an earlier
    // run, stands.
    if (!initialised) Set(initialValue, false);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.Get()) {
        // Stretch over the whole parent, then trim one side along the axis: at 0.25 the fill
        // covers 0 to 0.25, or 0.75 to 1 when reversed.
        fill->anchorMin = Vec2(0.f);
        fill->anchorMax = Vec2(1.f);
        if (reversed)
            fill->anchorMin[axis] = 1.f - n;
        else
            fill->anchorMax[axis] = n;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.f - n : n;
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    // The handle moves inside its parent's rectangle; without a handle, the slider's own.
    const Node* area = node();
    if (RectTransform* h = handleRect.Get(); h && h->node() && h->node()->parent())
        area = h->node()->parent();
    const UiRect r = RectTransform::ScreenRectOf(area);
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float len = r.size()[axis];
    if (len <= 0) return;
    // With an area from 100 to 300, a pointer at 150 gives 0.25, or 0.75 once reversed. Clamping
    // lets a drag continue past the ends.
    float n = Clamp01((screen[axis] - r.min[axis]) / len);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        n = 1.f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsActiveAndInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsActiveAndInteractable()) SetFromPointer(e.position);
}

bool Slider::OnMove(MoveDirection dir) {
    if (!IsActiveAndInteractable()) return false;
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int sign = 0;
    if (!vertical && dir == MoveDirection::Right) sign = 1;
    if (!vertical && dir == MoveDirection::Left) sign = -1;
    if (vertical && dir == MoveDirection::Up) sign = 1;
    if (vertical && dir == MoveDirection::Down) sign = -1;
    if (sign == 0) return false;
    if (reversed) sign = -sign;
    float step = (maxValue - minValue) * keyStep;
    // Over a range of 3 with keyStep 0.1, the step of 0.3 would round to 0 and the key would do
    // nothing.
    if (wholeNumbers) step = std::max(1.f, std::round(step));
    SetValue(current + float(sign) * step);
    return true;
}

}  // namespace vorn
