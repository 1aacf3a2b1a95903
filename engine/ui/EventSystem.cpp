/*
 * Once a frame the current system rebuilds layouts, runs the mouse and then the touches through
 * one pointer state machine, and last turns keys and stick into selection changes. Each pointer
 * remembers the widgets it hovers, presses and may drag, so exit, release and end-of-drag reach
 * the widget that got the matching start. Pointer presses and navigation share the selection and
 * the keyboardNavigation flag: a press turns the flag off, a navigation input turns it on. Widget
 * handlers can change the selection while events are being sent, so it is read again after such
 * calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UI.h"

namespace vorn {
namespace {

// Enabled systems, oldest first. Handles are kept instead of pointers so that a destroyed system
// reads as null.
std::vector<Handle<EventSystem>>& Systems() {
    static std::vector<Handle<EventSystem>> all;
    return all;
}

// Climbs from the node to the root and returns the first running behaviour that pred accepts. This
// is how a press on a label inside a button reaches the button.
template <typename Pred>
UIBehaviour* FindHandler(Node* from, Pred pred) {
    for (Node* n = from; n; n = n->parent())
        for (auto* b : n->GetComponents<UIBehaviour>())
            if (b->IsRunning() && pred(*b)) return b;
    return nullptr;
}

Selectable* SelectableOn(Node* n) {
    if (!n) return nullptr;
    for (auto* s : n->GetComponents<Selectable>())
        if (s->IsRunning()) return s;
    return nullptr;
}

// With several directions at once the first test wins, so up beats down and both beat left and
// right.
MoveDirection KeyDirection(bool held) {
    auto read = held ? &Input::GetAction : &Input::GetActionDown;
    if (read(InputAction::NavigateUp)) return MoveDirection::Up;
    if (read(InputAction::NavigateDown)) return MoveDirection::Down;
    if (read(InputAction::NavigateLeft)) return MoveDirection::Left;
    if (read(InputAction::NavigateRight)) return MoveDirection::Right;
    return MoveDirection::None;
}

// The stronger axis decides and a tie goes to the vertical one: (0.6, 0.7) is Up, while (0.4, 0.3)
// stays inside the dead zone and gives None.
MoveDirection StickDirection() {
    const float x = Input::GetAxis(0), y = Input::GetAxis(1);
    constexpr float dead = 0.5f;
    if (std::max(std::abs(x), std::abs(y)) < dead) return MoveDirection::None;
    if (std::abs(x) > std::abs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

}  // namespace

// Searches from the newest entry back, so when the latest system stops running the one enabled
// before it takes over.
EventSystem* EventSystem::current() {
    auto& all = Systems();
    std::erase_if(all, [](const Handle<EventSystem>& h) { return !h; });
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->IsRunning()) return it->Get();
    return nullptr;
}

// Enabling again appends at the end, which makes this system the newest.
void EventSystem::OnEnable() {
    Systems().emplace_back(this);
}

void EventSystem::OnDisable() {
    std::erase_if(Systems(),
                  [this](const Handle<EventSystem>& h) { return !h || h.Get() == this; });
    // Widgets under a pointer would otherwise keep their hovered or pressed look, as no later
    // event from this system would reach them.
    for (auto& p : pointers) {
        if (auto* h = p.hovered.Get()) h->OnPointerExit(p.data);
        if (auto* pr = p.pressed.Get()) pr->OnPointerUp(p.data);
    }
    pointers.clear();
}

void EventSystem::PlayClickSound() {
    if (EventSystem* es = current())
        if (AudioSource* s = es->clickSound.Get()) s->PlayOneShot(s->clip);
}

void EventSystem::SetSelectedGameObject(Node* node) {
    // Selecting the same node again must not send a second deselect and select.
    if (node == selected.Get()) return;
    Node* old = selected.Get();
    // Stored before any handler runs, so a handler that asks for the selection sees the new one
    // and may itself change it.
    selected = Handle<Node>(node);
    if (Selectable* s = SelectableOn(old)) s->OnDeselect();
    if (selected.Get() != node) return;  // a deselect handler moved the selection on
    if (Selectable* s = SelectableOn(node)) {
        s->OnSelect();
        // Keys can reach items scrolled out of view; bring them in.
        if (keyboardNavigation && node)
            if (auto* scroll =
                    node->parent() ? node->parent()->GetComponentInParent<ScrollRect>() : nullptr)
                scroll->EnsureVisible(node);
    }
}

// Casts a fresh ray at the pointer's present position instead of reading the stored hover. A
// finger id that is not among the current touches gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    if (pointerId == -1) return UI::Raycast(Input::mousePosition()) != nullptr;
    for (const Touch& t : Input::touches())
        if (t.fingerId == pointerId) return UI::Raycast(t.position) != nullptr;
    return false;
}

// Finds the pointer or adds a new one. The reference lasts only until the next call that adds a
// pointer, because the vector may then move its elements.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (auto& p : pointers)
        if (p.id == id) return p;
    pointers.push_back(Pointer{});
    pointers.back().id = id;
    return pointers.back();
}

void EventSystem::CancelPointer(Pointer& p) {
    if (UIBehaviour* pr = p.pressed.Get()) pr->OnPointerUp(p.data);
    // OnEndDrag is sent only when OnBeginDrag was, so the two stay paired.
    if (UIBehaviour* drag = p.dragTarget.Get(); drag && p.data.dragging) drag->OnEndDrag(p.data);
    if (UIBehaviour* h = p.hovered.Get()) h->OnPointerExit(p.data);
    // With hovered empty and down false, Update can drop a finger's entry in the same frame.
    p.pressed = p.dragTarget = p.hovered = {};
    p.down = false;
    p.active = false;
    p.data.dragging = false;
}

void EventSystem::ProcessPointer(Pointer& p, Vec2 position, bool pressedNow, bool releasedNow,
                                 bool leaving) {
    PointerEventData& d = p.data;
    d.pointerId = p.id;
    // A pointer without an earlier position has no movement; a new finger would otherwise appear
    // to jump from the origin.
    d.delta = p.active ? position - p.position : Vec2(0.f);
    d.position = position;
    d.scrollDelta = 0;
    p.position = position;
    p.active = !leaving;

    Node* hit = UI::Raycast(position);
    d.pointerEnter = Handle<Node>(hit);
    UIBehaviour* hover = FindHandler(hit, [](const UIBehaviour& b) { return b.HandlesPress(); });
    // Exit goes to the old widget before enter goes to the new one. Nothing is sent while the
    // pointer moves between children of the same widget.
    if (hover != p.hovered.Get()) {
        if (UIBehaviour* old = p.hovered.Get()) old->OnPointerExit(d);
        p.hovered = Handle<UIBehaviour>(hover);
        if (hover) hover->OnPointerEnter(d);
    }

    if (pressedNow) {
        keyboardNavigation = false;
        p.down = true;
        d.pressPosition = position;
        d.dragging = false;
        UIBehaviour* press =
            FindHandler(hit, [](const UIBehaviour& b) { return b.HandlesPress(); });
        // Press and drag targets are looked up separately, so a button inside a scrolling list can
        // take the press while the list stands ready for the drag.
        UIBehaviour* drag = FindHandler(hit, [](const UIBehaviour& b) { return b.HandlesDrag(); });
        // Pressing anything but a widget clears the selection (ends text editing).
        if (!dynamic_cast<Selectable*>(press)) SetSelectedGameObject(nullptr);
        p.pressed = Handle<UIBehaviour>(press);
        p.dragTarget = Handle<UIBehaviour>(drag);
        d.pointerPress = Handle<Node>(press ? press->node() : nullptr);
        d.pointerDrag = Handle<Node>(drag ? drag->node() : nullptr);
        if (press) press->OnPointerDown(d);
    } else if (p.down) {
        UIBehaviour* drag = p.dragTarget.Get();
        if (drag && !d.dragging) {
            // Distance is measured in a straight line from the press point. With a threshold of
            // 10, a move of 6 and then 5 the same way starts the drag on the second move, and
            // OnDrag then gets that frame's delta of 5, not the full 11.
            const bool moved = drag->DragsImmediately()
                                   ? d.delta != Vec2(0.f)
                                   : glm::length(position - d.pressPosition) >= pixelDragThreshold;
            if (moved) {
                d.dragging = true;
                drag->OnBeginDrag(d);
                // Dragging a list by one of its buttons must not also click the button.
                if (UIBehaviour* pr = p.pressed.Get(); pr && pr != drag) {
                    // Releases the pressed look, and the emptied handle then rules out a click on
                    // release. A widget that is its own drag target keeps its press.
                    pr->OnPointerUp(d);
                    p.pressed = {};
                }
            }
        }
        if (drag && d.dragging && d.delta != Vec2(0.f)) drag->OnDrag(d);
    }

    // Tested apart from the press branch, so a press and release within one frame still make a
    // complete click.
    if (releasedNow && p.down) {
        if (UIBehaviour* pr = p.pressed.Get()) {
            pr->OnPointerUp(d);
            UIBehaviour* under =
                FindHandler(hit, [](const UIBehaviour& b) { return b.HandlesPress(); });
            // Sliding off the widget before letting go cancels the click; sliding back on restores
            // it.
            if (under == pr) pr->OnPointerClick(d);
        }
        if (UIBehaviour* drag = p.dragTarget.Get(); drag && d.dragging) drag->OnEndDrag(d);
        p.pressed = {};
        p.dragTarget = {};
        p.down = false;
        d.dragging = false;
    }
    // A lifted finger hovers over nothing, so the exit follows the release and click.
    if (leaving && p.hovered) {
        if (UIBehaviour* old = p.hovered.Get()) old->OnPointerExit(d);
        p.hovered = {};
    }
}

void EventSystem::Update() {
    // With several systems enabled only one may act, or each input would be handled twice.
    if (current() != this) return;
    // Done before the first raycast, so that hits are tested against up-to-date layouts.
    UI::RebuildLayouts();

    // Mouse: the primary pointer.
    const Vec2 mouse = Input::mousePosition();
    // The start value (-1, -1) means no position is known yet, so the first reading does not count
    // as a movement.
    if (mouse != lastMouse && lastMouse != Vec2(-1.f)) keyboardNavigation = false;
    lastMouse = mouse;
    ProcessPointer(PointerFor(-1), mouse, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                   false);
    if (float wheel = Input::mouseScrollDelta(); wheel != 0) {
        UIBehaviour* target =
            FindHandler(UI::Raycast(mouse), [](const UIBehaviour& b) { return b.HandlesScroll(); });
        if (target) {
            // A copy carries the wheel amount, so the stored pointer data keeps a scrollDelta of
            // 0.
            PointerEventData d = PointerFor(-1).data;
            d.scrollDelta = wheel;
            target->OnScroll(d);
        }
    }

    // Touches: one pointer per finger.
    std::vector<int> seen;
    for (const Touch& t : Input::touches()) {
        seen.push_back(t.fingerId);
        Pointer& p = PointerFor(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                // If this finger is already down, a repeated Began is handled as a move instead of
                // a second press.
                ProcessPointer(p, t.position, !p.down, false, false);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (p.down) ProcessPointer(p, t.position, false, false, false);
                break;
            case TouchPhase::Ended:
                if (p.down) ProcessPointer(p, t.position, false, true, true);
                break;
            case TouchPhase::Canceled:
                CancelPointer(p);
                break;
        }
    }
    // A finger that is no longer reported, though no Ended arrived, has its press ended without a
    // click.
    for (auto& p : pointers)
        if (p.id != -1 && std::find(seen.begin(), seen.end(), p.id) == seen.end()) CancelPointer(p);
    // The mouse entry stays for good; a finger goes once it neither presses nor hovers.
    std::erase_if(pointers, [](const Pointer& p) { return p.id != -1 && !p.down && !p.hovered; });

    ProcessNavigation();
}

void EventSystem::ProcessNavigation() {
    Node* selNode = selected.Get();
    if (selNode && !selNode->activeInHierarchy()) {
        selected = {};
        selNode = nullptr;
    }
    Selectable* sel = SelectableOn(selNode);
    // Checked before sendNavigationEvents, so text editing works even with navigation turned off.
    if (auto* field = dynamic_cast<InputField*>(sel); field && field->isFocused()) {
        field->ProcessEditing();
        return;
    }
    if (!sendNavigationEvents) return;

    // A direction fires when pressed (every press counts, however quick), then repeats while
    // held after repeatDelay. The stick behaves like a held key.
    MoveDirection held = KeyDirection(true);
    if (held == MoveDirection::None) held = StickDirection();
    MoveDirection dir = MoveDirection::None;
    const double now = Time::unscaledTime;
    // With a repeatDelay of 0.5 and 10 actions per second, a key pressed at 0 s moves the
    // selection at 0, 0.5, 0.6, 0.7 s and so on, give or take a frame.
    if (MoveDirection pressed = KeyDirection(false); pressed != MoveDirection::None) {
        dir = pressed;
        heldDirection = pressed;
        nextRepeat = now + repeatDelay;
    } else if (held != heldDirection) {
        // Also reached on release: held is then None, so nothing moves, but the next tilt counts
        // as new.
        heldDirection = held;
        dir = held;
        nextRepeat = now + repeatDelay;
    } else if (held != MoveDirection::None && now >= nextRepeat) {
        dir = held;
        // Counted from now, so a slow frame causes no burst of catch-up moves. The floor of 1
        // keeps the division valid for a rate of 0.
        nextRepeat = now + 1.0 / std::max(1.f, inputActionsPerSecond);
    }

    const bool submit = Input::GetActionDown(InputAction::Submit);
    const bool cancel = Input::GetActionDown(InputAction::Cancel);
    if (dir == MoveDirection::None && !submit && !cancel) return;
    keyboardNavigation = true;

    // Also taken when the selected widget can no longer be used. The direction is not applied in
    // this case.
    if (!sel || !sel->IsActiveAndInteractable() || !UI::IsReachable(sel->node(), true)) {
        // The first key press only picks where navigation starts.
        Selectable* start = SelectableOn(firstSelectedGameObject.Get());
        if (!start || !start->IsActiveAndInteractable() || !UI::IsReachable(start->node(), true)) {
            start = nullptr;
            Vec2 best(0.f);
            for (Selectable* s : Selectable::AllSelectables()) {
                if (!s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
                if (!UI::IsReachable(s->node(), true)) continue;
                // Larger y is higher, and heights within 0.5 count as one row: after (300, 500), a
                // widget at (100, 500.3) wins by being further left.
                const Vec2 c = UI::CenterOf(s->node());
                // Top-most, then left-most.
                if (!start || c.y > best.y + 0.5f ||
                    (std::abs(c.y - best.y) <= 0.5f && c.x < best.x)) {
                    start = s;
                    best = c;
                }
            }
        }
        SetSelectedGameObject(start ? start->node() : nullptr);
        // Return presses where the focus lands: the player sees the press, not a silent pick.
        if (start && submit) start->OnSubmit();
        return;
    }
    // A widget whose OnMove returns true has used the direction itself, so the selection stays.
    if (dir != MoveDirection::None && !sel->OnMove(dir))
        if (Selectable* next = sel->FindSelectable(dir)) SetSelectedGameObject(next->node());
    // Read again because the move may have changed it; a submit in the same frame goes to the new
    // widget.
    if (Selectable* s = SelectableOn(selected.Get())) {
        if (submit) s->OnSubmit();
        if (cancel) s->OnCancel();
    }
}

}  // namespace vorn
