#include "ui/LoadingBar.h"

#include <cmath>
#include <string>

#include "core/SceneLoader.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {

void LoadingBar::Update() {
    float target = 0.05f;
    if (SceneLoader* l = loader.Get(); l && l->operation) target = std::max(target, l->operation->progress);
    // Ease towards the real progress so a load of two frames still reads as movement.
    shown += (target - shown) * Clamp01(Time::unscaledDeltaTime * 8.f);
    if (Image* f = fill.Get()) f->fillAmount = shown;
    if (Text* t = label.Get()) {
        int dots = int(std::fmod(Time::unscaledTime * 3.0, 4.0));
        t->text = std::string(labelText) + std::string(size_t(dots), '.');
    }
}

}  // namespace vorn
