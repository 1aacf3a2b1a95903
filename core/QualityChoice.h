#pragma once
// The graphics quality the player chose in the options ("Quality": 0 Low, 1 Medium, 2 High),
// or, until they choose, the level that suits the device: Medium where GL runs on the CPU
// (a software renderer holds 60 frames a second there only with the lighter picture), High
// otherwise. The choice goes into QualitySettings, which the renderer follows.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Button;
class Text;

struct QualityChoice {
    static constexpr const char* PREF = "Quality";
    static int DefaultLevel(bool softwareRenderer);
    // The stored level; a stored value that is no level is logged and the default is used.
    static int Stored(bool softwareRenderer);
    // Sets the stored (or default) level at start.
    static void ApplyStored(bool softwareRenderer);
    // Sets the level and stores it.
    static void Choose(int level);
    // "Quality: Medium"
    static std::string Label(int level);
};

// The options' quality button: each press takes the next level (Low, Medium, High, then Low
// again), stores it and shows it on `label` (the button's own text when unset).
class QualityButton : public Behaviour<QualityButton> {
public:
    Handle<Button> button;
    Handle<Text> label;

    void OnEnable() override;
    void OnDisable() override;
    void Next();

private:
    void Show();
    int listener = 0;
};

}  // namespace vorn
