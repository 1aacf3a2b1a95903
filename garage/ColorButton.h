#pragma once
// One colour slot of the garage: its swatch, lock icon and countdown, and the colour entry it
// currently shows. The entry is reached through its car's tuning controller, so a button never
// points at a colour list that went away with its car.
#include "engine/Component.h"
#include "engine/Object.h"
#include "garage/ColorState.h"

namespace vorn {

class Button;
class Image;
class Text;
class CarTuningController;

enum class PaintType : int { CHASIS = 0, WHEEL = 1 };

class ColorButton : public Behaviour<ColorButton> {
public:
    Handle<Button> button;
    Handle<Image> image;
    Handle<Node> lockObject;
    Handle<Text> timeText;

    // The entry shown; null when none was set or its car is gone.
    ColorState* colorEntity() const;
    void SetColorEntity(CarTuningController* tuning, PaintType type, int index);
    void ClearColorEntity();

    void SetLocked(bool value);
    bool IsLocked() const;

private:
    Handle<CarTuningController> owner;
    PaintType type = PaintType::CHASIS;
    int index = -1;
};

}  // namespace vorn
