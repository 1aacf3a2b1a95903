#pragma once
// Loading screen of the preloader: a filled bar and a label that follow the background load.
#include "engine/Component.h"

namespace vorn {

class Image;
class Text;
class SceneLoader;

class LoadingBar : public Behaviour<LoadingBar> {
public:
    Handle<SceneLoader> loader;
    Handle<Image> fill;  // a Filled image
    Handle<Text> label;
    const char* labelText = "Loading";

    void Update() override;

private:
    float shown = 0.f;
};

}  // namespace vorn
