#pragma once
// Splash image that shows, fades and then loads the next scene by name.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

class Image;

class ScreenFader : public Behaviour<ScreenFader> {
public:
    float fadeSpeed = 1.5f;
    float showLogoDelay = 5.f;
    std::string nextLevelName;
    Handle<Image> image;  // the full-screen image on the same node when unset
    Color32 colorWhite{255, 255, 255, 0};
    Color32 colorBlack{255, 255, 255, 255};
    bool up = true;
    // Any key, click or tap ends the splash early.
    bool skippable = false;
    // The fade out takes this long (0: the fade in's pace, which by then is one frame).
    float fadeOutSeconds = 0.f;

    void Awake() override;
    void Update() override;
    void ShowLogo();

protected:
    virtual Color32 StartColor() const { return colorWhite; }

private:
    Routine ScheduleShowLogo();
    bool loading = false;
    float fadeOutElapsed = 0.f;
    float fadeOutFrom = 1.f;
};

// The same splash, starting from opaque black.
class ScreenFader1 : public Behaviour<ScreenFader1, ScreenFader> {
public:
    Color32 colorWhite1{0, 0, 0, 255};
    Color32 colorBlack1{255, 255, 255, 255};

protected:
    Color32 StartColor() const override { return colorWhite1; }
};

}  // namespace vorn
