/*
 * Each frame eases the bar towards the load's progress, on unscaled time so that it moves even
 * while game time is stopped.
 */
#include "ui/LoadingBar.h"

#include <cmath>
#include <string>

#include "core/SceneLoader.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {

void LoadingBar::Update() {
    elapsed += Time::unscaledDeltaTime;
    if (CanvasGroup* g = group.Get()) {
        // With showAfter 0.5 and fadeInSeconds 0.25, alpha is 0.4 at 0.6 seconds.
        const float visible = elapsed - showAfter;
        g->alpha =
            visible <= 0 ? 0.f : (fadeInSeconds > 0 ? Clamp01(visible / fadeInSeconds) : 1.f);
    }
    // A floor, so the bar has a sliver to show before the load operation exists.
    float target = 0.05f;
    if (SceneLoader* l = loader.Get(); l && l->operation)
        target = std::max(target, l->operation->progress);
    // Ease towards the real progress so a load of two frames still reads as movement.
    shown += (target - shown) * Clamp01(Time::unscaledDeltaTime * 8.f);
    if (Image* f = fill.Get()) f->fillAmount = shown;
    if (Text* t = label.Get()) {
        // Runs 0, 1, 2, 3 and round again, three steps a second.
        int dots = int(std::fmod(Time::unscaledTime * 3.0, 4.0));
        t->text = std::string(labelText) + std::string(size_t(dots), '.');
    }
}

}  // namespace vorn
