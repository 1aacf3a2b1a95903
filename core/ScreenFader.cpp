#include "core/ScreenFader.h"

#include "engine/Input.h"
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

void ScreenFader::ShowLogo() {
    if (!up) return;
    up = false;
    fadeOutElapsed = 0.f;
    if (Image* img = image.Get()) fadeOutFrom = img->color.a;
}

void ScreenFader::Update() {
    Image* img = image.Get();
    if (!img) return;
    if (up && skippable &&
        (Input::AnyKeyDown() || Input::GetMouseButtonDown(0) || Input::touchCount() > 0))
        ShowLogo();
    if (up || fadeOutSeconds <= 0) {
        // The factor grows with the time since the game started, so after 1/fadeSpeed seconds
        // the image takes its target within one frame.
        float t = Clamp01(fadeSpeed * float(Time::time));
        Color32 current(img->color);
        img->color = Color32::Lerp(current, up ? colorBlack : colorWhite, t).ToColor();
    } else {
        // Out at an even pace from wherever the fade in had got to.
        fadeOutElapsed += Time::unscaledDeltaTime;
        const float k = fadeOutSeconds > 0 ? Clamp01(fadeOutElapsed / fadeOutSeconds) : 1.f;
        const Color from = Color::Lerp(colorWhite.ToColor(), colorBlack.ToColor(), fadeOutFrom);
        img->color = Color::Lerp(from, colorWhite.ToColor(), k);
    }
    if (!up && img->color.a <= 0.01f && !nextLevelName.empty() && !loading) {
        loading = true;
        SceneManager::LoadScene(nextLevelName);
    }
}

}  // namespace vorn
