/*
 * Lets one advert on screen at a time and sends it to the hook if one is set, else to AdOverlay.
 * Present, IsShowing and Reset share a flag made for each advert, which the wrapped finish also
 * holds; once a finish, a refusal or Reset has cleared it, later finishes do nothing. The state
 * belongs to the running engine.
 */
#include "platform/ads/AdPresenter.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/AdOverlay.h"

namespace vorn {
namespace {

struct PresenterState {
    AdPresenter::Hook hook;
    // The advert on screen; shared with its finish wrapper so a late finish after Reset is ignored.
    std::shared_ptr<bool> showing;
};

PresenterState* State() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Service<PresenterState>() : nullptr;
}

}  // namespace

bool AdPresenter::Present(const AdPresentation& presentation, Finish finish) {
    if (IsShowing()) {
        Log::Warning("Advert from {} refused: another advert is on screen", presentation.network);
        return false;
    }
    PresenterState* state = State();
    if (!state) return AdOverlay::Show(presentation, std::move(finish));  // logs the refusal
    auto showing = std::make_shared<bool>(true);
    Finish wrapped = [showing, finish = std::move(finish)](AdOutcome outcome) {
        // The flag is cleared before finish is called, so finish may present the next advert
        // straight away.
        if (!*showing) return;  // finish runs once
        *showing = false;
        if (finish) finish(outcome);
    };
    state->showing = showing;
    AdPresenter::Hook hook = state->hook;  // the hook may replace itself while it runs
    bool taken = hook ? hook(presentation, wrapped) : AdOverlay::Show(presentation, wrapped);
    if (!taken) {
        *showing = false;
        // Dropped only if it is still this advert's flag, as another advert may have been
        // presented while the hook ran.
        if (PresenterState* now = State(); now && now->showing == showing) now->showing.reset();
        return false;
    }
    return true;
}

// Uses Find rather than State, so asking does not create the state.
bool AdPresenter::IsShowing() {
    Engine* engine = Engine::Current();
    PresenterState* state = engine ? engine->services().Find<PresenterState>() : nullptr;
    return state && state->showing && *state->showing;
}

void AdPresenter::SetHook(Hook hook) {
    if (PresenterState* state = State())
        state->hook = std::move(hook);
    else if (hook)
        Log::Error("Advert presenter hook not kept: no engine running");
}

void AdPresenter::Reset() {
    Engine* engine = Engine::Current();
    if (PresenterState* state = engine ? engine->services().Find<PresenterState>() : nullptr) {
        // A finish still held by the hook or the overlay shares this flag, so it does nothing from
        // here on.
        if (state->showing) *state->showing = false;
        state->showing.reset();
    }
    AdOverlay::HideAll();
}

}  // namespace vorn
