#pragma once
// An on/off switch. In a toggle group, switching one on switches the others off, and the group
// keeps one on unless it allows switching all off.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class ToggleGroup;

class Toggle : public Behaviour<Toggle, Selectable> {
public:
    // The scene's starting value; at run time use SetIsOn so listeners hear of it.
    bool isOn = true;
    // The check mark, shown while on. On a node of its own, that node (with its children) is
    // shown and hidden; on the toggle's own node, the graphic is enabled and disabled.
    Handle<Graphic> graphic;
    Handle<ToggleGroup> group;
    UIEvent<bool> onValueChanged;

    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    // Flips it as a click would (false when not running or not interactable, or when its group
    // does not let it switch off).
    bool Press();

    void OnPointerClick(const PointerEventData&) override;
    void OnSubmit() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Set(bool value, bool notify);
    void ShowGraphic();
    friend class ToggleGroup;
};

class ToggleGroup : public Behaviour<ToggleGroup> {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Switches the other toggles of the group off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    // With allowSwitchOff clear: exactly one toggle on (the first that is, or the first).
    void EnsureValidState();

    void Start() override { EnsureValidState(); }

private:
    std::vector<Handle<Toggle>> toggles;
};

}  // namespace vorn
