#pragma once
// Turns Input into interface events: the mouse (primary pointer) and touches become enter, exit,
// press, click, drag and scroll events on the widgets under them; arrow keys, the gamepad's pad
// and left stick move the selection between widgets; Return or gamepad A submits the selected
// widget (presses a button, flips a toggle, starts or ends editing an input field); gamepad B
// cancels. A focused input field takes the keyboard instead of navigation.
//
// One event system runs per scene; the most recently enabled one is current().
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/UIBehaviour.h"

namespace vorn {

class AudioSource;

class EventSystem : public Behaviour<EventSystem> {
public:
    Handle<Node> firstSelectedGameObject;
    bool sendNavigationEvents = true;
    float pixelDragThreshold = 10.f;
    float repeatDelay = 0.5f;            // seconds before a held direction repeats
    float inputActionsPerSecond = 10.f;  // repeats per second after that
    // Played for every button or toggle the player presses (pointer or submit).
    Handle<AudioSource> clickSound;

    static EventSystem* current();
    Node* currentSelectedGameObject() const { return selected.Get(); }
    void SetSelectedGameObject(Node* node);
    // The selection was last moved by keys or a gamepad (the selected look shows).
    bool navigationActive() const { return keyboardNavigation; }
    // Whether the pointer (-1 the mouse, or a finger id) is over an interface graphic.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    static void PlayClickSound();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Pointer {
        int id = -1;
        bool active = false;
        bool down = false;
        Vec2 position{0.f};
        PointerEventData data;
        Handle<UIBehaviour> hovered;
        Handle<UIBehaviour> pressed;
        Handle<UIBehaviour> dragTarget;
    };
    // leaving: the pointer goes away after this event (a lifted finger).
    void ProcessPointer(Pointer& p, Vec2 position, bool pressedNow, bool releasedNow, bool leaving);
    // Ends a press without a click (a cancelled or vanished touch).
    void CancelPointer(Pointer& p);
    void ProcessNavigation();
    Pointer& PointerFor(int id);

    Handle<Node> selected;
    bool keyboardNavigation = false;
    std::vector<Pointer> pointers;
    Vec2 lastMouse{-1.f};
    MoveDirection heldDirection = MoveDirection::None;
    double nextRepeat = 0;
};

}  // namespace vorn
