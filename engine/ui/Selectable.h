#pragma once
// Base of the interactive widgets (button, toggle, slider, input field): interactable state,
// colour-tint transitions of a target graphic, selection and keyboard/gamepad navigation.
//
// A selectable is interactable when its own flag is set and every canvas group above it allows
// interaction. Derived classes that override OnEnable/OnDisable/Update call the base.
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace vorn {

enum class SelectableTransition { None = 0, ColorTint = 1 };

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.f;
    float fadeDuration = 0.1f;
};

class Selectable;

struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
    Handle<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  // Explicit
};

enum class SelectionState { Normal = 0, Highlighted, Pressed, Selected, Disabled };

class Selectable : public UIBehaviour {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    Handle<Graphic> targetGraphic;  // null: the Graphic on the same node, if any
    Navigation navigation;

    bool IsInteractable() const;
    // Running (enabled and active in hierarchy) and interactable.
    bool IsActiveAndInteractable() const;
    bool IsHighlighted() const { return pointerInside; }
    bool IsPressed() const { return pointerDown && pointerInside; }
    SelectionState currentSelectionState() const;

    // Makes this the event system's selected object.
    void Select();
    Selectable* FindSelectable(MoveDirection direction) const;

    // Every running selectable, in the order they started running.
    static std::vector<Selectable*> AllSelectables();

    // Selection and navigation events from the event system.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // Returns true when the widget used the move itself (a slider changing its value).
    virtual bool OnMove(MoveDirection direction) { return false; }
    virtual void OnSubmit() {}
    virtual void OnCancel() {}

    bool HandlesPress() const override { return true; }
    void OnPointerEnter(const PointerEventData&) override;
    void OnPointerExit(const PointerEventData&) override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    Graphic* TargetGraphic() const;
    void ApplyTransition(bool instant);
    // A keyboard submit shows the pressed colour briefly.
    void FlashPressed();

private:
    bool pointerInside = false;
    bool pointerDown = false;
    double flashUntil = -1;
    SelectionState shownState = SelectionState::Normal;
    bool transitionApplied = false;
};

}  // namespace vorn
