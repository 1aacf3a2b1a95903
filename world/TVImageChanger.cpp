/*
 * Runs a slide show on a set of screens, split between a routine and a per-frame step. The routine
 * only moves stage forward and picks the next picture; Apply reads stage and targetSprite and
 * moves each screen's opacity accordingly. Start checks the durations first, because both halves
 * depend on them.
 */
#include "world/TVImageChanger.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace vorn {
namespace {

// Waits are never shorter than this, so zero durations cannot spin the routine.
constexpr float kShortestWait = 0.02f;

// Negative, infinite and NaN values are replaced; zero is accepted and means an instant fade.
float Sane(float seconds, float fallback, const char* what, const Node* n) {
    if (std::isfinite(seconds) && seconds >= 0.f) return seconds;
    Log::Warning("TVImageChanger: \"{}\" has {} {}; using {}", n->name, what, seconds, fallback);
    return fallback;
}

}  // namespace

void TVImageChanger::Start() {
    fadeSeconds = Sane(fadeSeconds, 0.5f, "fadeSeconds", node());
    holdSeconds = Sane(holdSeconds, 1.f, "holdSeconds", node());
    spriteNumber = 0;
    targetSprite = sprites.empty() ? nullptr : sprites.front();
    Apply(Time::deltaTime);
    StartRoutine(Stages());
}

void TVImageChanger::Update() {
    Apply(Time::deltaTime);
}

void TVImageChanger::Apply(float dt) {
    // Nothing moves during a hold, so screens keep the opacity the fade left them with.
    if (stage == TVStage::HOLD) return;
    // With a 0.5 s fade and a 0.02 s frame the step is 0.04, so a full fade takes 25 frames.
    const float step = fadeSeconds > 0.f ? dt / fadeSeconds : 1.f;
    for (TVHolder& tv : televisors) {
        CanvasGroup* group = tv.group.Get();
        float o = group ? group->alpha : tv.opacity;
        o = std::clamp(stage == TVStage::FADE_IN ? o + step : o - step, 0.f, 1.f);
        tv.opacity = o;
        if (group) group->alpha = o;
        if (stage == TVStage::FADE_IN)
            if (Image* image = tv.image.Get()) image->sprite = targetSprite;
        if (MeshRenderer* r = tv.screen.Get()) {
            if (MaterialPtr m = r->GetMaterial(0)) {
                if (stage == TVStage::FADE_IN && targetSprite &&
                    m->GetTexture(Material::MAIN_TEXTURE) != targetSprite->texture)
                    m->SetMainTexture(targetSprite->texture);
                m->SetColor(Color(o, o, o, 1.f));
            }
        }
    }
}

void TVImageChanger::PickNext() {
    const int n = int(sprites.size());
    if (n < 2) return;  // one picture (or none) stays
    int pick = Random::Range(0, n - 1);
    // Skips the current picture without a retry: with four pictures and number 1 showing, draws of
    // 0, 1 and 2 become 0, 2 and 3.
    if (pick >= spriteNumber) ++pick;
    spriteNumber = pick;
    targetSprite = sprites[size_t(pick)];
}

Routine TVImageChanger::Stages() {
    // The first picture fades in fully before it holds.
    co_await WaitSeconds(std::max(fadeSeconds, kShortestWait));
    while (true) {
        // The case names the stage whose wait has just ended; its body sets the following stage
        // and waits out that one's length.
        switch (stage) {
            case TVStage::FADE_IN:
                stage = TVStage::HOLD;
                co_await WaitSeconds(std::max(holdSeconds, kShortestWait));
                break;
            case TVStage::HOLD:
                stage = TVStage::FADE_OUT;
                co_await WaitSeconds(std::max(fadeSeconds, kShortestWait));
                break;
            case TVStage::FADE_OUT:
                stage = TVStage::FADE_IN;
                // Chosen after the fade-out, so the picture changes while the screen is dark.
                PickNext();
                co_await WaitSeconds(std::max(fadeSeconds, kShortestWait));
                break;
        }
    }
}

}  // namespace vorn
