#pragma once
// Loading screen of the preloader: a filled bar and a label that follow the background load.
#include "engine/Component.h"

namespace vorn {

class Image;
class Text;
class SceneLoader;
class CanvasGroup;

class LoadingBar : public Behaviour<LoadingBar> {
public:
    Handle<SceneLoader> loader;
    Handle<Image> fill;  // a Filled image
    Handle<Text> label;
    const char* labelText = "Loading";
    // The label and bar stay hidden this long (real seconds) and then fade in, so a load that
    // is over in a few frames shows no flash of text.
    Handle<CanvasGroup> group;
    float showAfter = 0.f;
    float fadeInSeconds = 0.25f;

    void Update() override;

private:
    float shown = 0.f;
    float elapsed = 0.f;
};

}  // namespace vorn
