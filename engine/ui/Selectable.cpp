/*
 * Keeps the list of running widgets, works out which look each one should have, and finds the
 * neighbour a directional move leads to. Pointer events only record flags or select the node;
 * Update then derives the state afresh, and ApplyTransition starts a colour fade when it differs
 * from the one last shown. OnEnable adds the widget to a static registry and OnDisable takes it
 * out, resetting its flags, tint and selection. The automatic neighbour search walks that same
 * registry.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UI.h"

namespace vorn {
namespace {
// Weak, so a selectable that vanished with its engine (tests) is never touched again.
std::vector<Handle<Selectable>>& Registry() {
    static std::vector<Handle<Selectable>> all;
    return all;
}

Color Scaled(const Color& c, float m) {
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}
}  // namespace

std::vector<Selectable*> Selectable::AllSelectables() {
    std::vector<Selectable*> out;
    // Expired handles go first, so the loop below can dereference whatever remains. The result is
    // a separate vector: it is unaffected by later registry changes, but its plain pointers keep
    // no widget alive.
    std::erase_if(Registry(), [](const Handle<Selectable>& h) { return !h; });
    for (auto& h : Registry())
        if (h->IsRunning()) out.push_back(h.Get());
    return out;
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableOf(node());
}

bool Selectable::IsActiveAndInteractable() const {
    return IsRunning() && IsInteractable();
}

SelectionState Selectable::currentSelectionState() const {
    // The order of these tests is the priority: disabled hides everything else, and a press or an
    // unexpired flash hides selection and hover.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed() || Time::unscaledTime < flashUntil) return SelectionState::Pressed;
    auto* es = EventSystem::current();
    const bool selected = es && es->currentSelectedGameObject() == node();
    // The selected look is for keyboard and gamepad players; the mouse has its highlight.
    if (selected && es->navigationActive()) return SelectionState::Selected;
    if (pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (auto* es = EventSystem::current()) es->SetSelectedGameObject(node());
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::ApplyTransition(bool instant) {
    const SelectionState state = currentSelectionState();
    // Update calls this repeatedly, so an unchanged state must return here or the fade would be
    // restarted each time. New values in colors therefore show only at the next state change or
    // enable.
    if (transitionApplied && state == shownState) return;
    shownState = state;
    transitionApplied = true;
    if (transition != SelectableTransition::ColorTint) return;
    Graphic* g = TargetGraphic();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state) {
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
        default:
            break;
    }
    g->CrossFadeColor(Scaled(c, colors.colorMultiplier), instant ? 0.f : colors.fadeDuration);
}

void Selectable::FlashPressed() {
    // Lasts for the whole fade but at least 0.1 seconds: a fadeDuration of 0.25 gives 0.25, one of
    // 0 still gives 0.1. Update returns to the normal look once the time has passed.
    flashUntil = Time::unscaledTime + std::max(0.1f, colors.fadeDuration);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside = true;
}
void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside = false;
}
void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    // Stays set until pointer up even if the pointer leaves. IsPressed also needs pointerInside,
    // so sliding off drops the pressed look and sliding back restores it.
    pointerDown = true;
    Select();
}
void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown = false;
}

void Selectable::OnEnable() {
    Registry().push_back(Handle<Selectable>(this));
    // Gets ApplyTransition past its same-state check, so the starting colour is set at once
    // without a fade.
    transitionApplied = false;
    ApplyTransition(true);
}

void Selectable::OnDisable() {
    std::erase_if(Registry(),
                  [this](const Handle<Selectable>& h) { return !h || h.Get() == this; });
    // Left set, these would make the widget look hovered or pressed when it is next enabled.
    pointerInside = pointerDown = false;
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == node())
        es->SetSelectedGameObject(nullptr);
    transitionApplied = false;
    shownState = SelectionState::Normal;
    // White removes the state tint, so the graphic is not left in, say, the pressed colour.
    if (transition == SelectableTransition::ColorTint)
        if (Graphic* g = TargetGraphic()) g->CrossFadeColor(Color::White(), 0.f);
}

void Selectable::Update() {
    ApplyTransition(false);
}

Selectable* Selectable::FindSelectable(MoveDirection direction) const {
    if (direction == MoveDirection::None || navigation.mode == Navigation::Mode::None)
        return nullptr;
    if (navigation.mode == Navigation::Mode::Explicit) {
        const Handle<Selectable>* h = nullptr;
        switch (direction) {
            case MoveDirection::Up:
                h = &navigation.selectOnUp;
                break;
            case MoveDirection::Down:
                h = &navigation.selectOnDown;
                break;
            case MoveDirection::Left:
                h = &navigation.selectOnLeft;
                break;
            case MoveDirection::Right:
                h = &navigation.selectOnRight;
                break;
            default:
                break;
        }
        // An explicit link to a missing or inactive widget ends the move; there is no fallback to
        // the search below.
        Selectable* s = h ? h->Get() : nullptr;
        return s && s->IsActiveAndInteractable() ? s : nullptr;
    }
    const bool horizontal = direction == MoveDirection::Left || direction == MoveDirection::Right;
    if (navigation.mode == Navigation::Mode::Horizontal && !horizontal) return nullptr;
    if (navigation.mode == Navigation::Mode::Vertical && horizontal) return nullptr;

    Vec2 dir(0.f);
    if (direction == MoveDirection::Left) dir = {-1, 0};
    if (direction == MoveDirection::Right) dir = {1, 0};
    if (direction == MoveDirection::Up) dir = {0, 1};
    if (direction == MoveDirection::Down) dir = {0, -1};
    const UiRect own = RectTransform::ScreenRectOf(node());
    // From the edge of this rectangle in the direction of travel.
    const Vec2 from = own.center() + dir * own.size() * 0.5f;

    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : AllSelectables()) {
        if (s == this || !s->IsActiveAndInteractable()) continue;
        if (s->navigation.mode == Navigation::Mode::None) continue;
        if (!UI::IsReachable(s->node(), true)) continue;
        const Vec2 to = RectTransform::ScreenRectOf(s->node()).center() - from;
        const float along = glm::dot(dir, to);
        // Centres level with the leading edge or behind it are not in the direction of travel.
        if (along <= 0) continue;
        // Prefer near and straight ahead: along / distance squared.
        const float score = along / std::max(1e-3f, glm::dot(to, to));
        // Moving right from (50, 0), a centre at (100, 0) scores 50 / 2500 = 0.02, while (150, 0)
        // and (100, 50) both score 0.01. On a tie the strict comparison keeps the one registered
        // earlier.
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

}  // namespace vorn
