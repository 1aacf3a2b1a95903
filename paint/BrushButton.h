#pragma once
// One brush of the open category in the paint workshop: its picture, lock marker and text.
#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {

class BrushButton : public Behaviour<BrushButton> {
public:
    Handle<Button> button;
    Handle<Image> image;
    Handle<Node> lockObject;
    Handle<Text> timeText;

    // Shows the lock marker when locked (nothing without one).
    void SetLocked(bool locked) {
        if (Node* n = lockObject.Get()) n->SetActive(locked);
    }
};

}  // namespace vorn
