#include "core/ScreenFader.h"

#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

namespace vorn {

void ScreenFader::Awake() {
    if (!image) image = GetComponent<Image>();
    if (Image* img = image.Get()) img->color = StartColor().ToColor();
    StartRoutine(ScheduleShowLogo());
}

Routine ScreenFader::ScheduleShowLogo() {
    co_await WaitSeconds(showLogoDelay);
    ShowLogo();
}

void ScreenFader::Update() {
    Image* img = image.Get();
    if (!img) return;
    // The factor grows with the time since the game started, so after 1/fadeSpeed seconds the
    // image takes its target within one frame.
    float t = Clamp01(fadeSpeed * float(Time::time));
    Color32 current(img->color);
    img->color = Color32::Lerp(current, up ? colorBlack : colorWhite, t).ToColor();
    if (!up && img->color.a <= 0.01f && !nextLevelName.empty() && !loading) {
        loading = true;
        SceneManager::LoadScene(nextLevelName);
    }
}

}  // namespace vorn
