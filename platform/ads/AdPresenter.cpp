#include "platform/ads/AdPresenter.h"

#include <memory>

#include "engine/Log.h"
#include "platform/ads/AdOverlay.h"

namespace vorn {
namespace {

AdPresenter::Hook g_hook;
// The advert on screen; shared with its finish wrapper so a late finish after Reset is ignored.
std::shared_ptr<bool> g_showing;

}  // namespace

bool AdPresenter::Present(const AdPresentation& presentation, Finish finish) {
    if (IsShowing()) {
        Log::Warning("Advert from {} refused: another advert is on screen", presentation.network);
        return false;
    }
    auto showing = std::make_shared<bool>(true);
    Finish wrapped = [showing, finish = std::move(finish)](AdOutcome outcome) {
        if (!*showing) return;  // finish runs once
        *showing = false;
        if (finish) finish(outcome);
    };
    g_showing = showing;
    bool taken = g_hook ? g_hook(presentation, wrapped) : AdOverlay::Show(presentation, wrapped);
    if (!taken) {
        *showing = false;
        if (g_showing == showing) g_showing.reset();
        return false;
    }
    return true;
}

bool AdPresenter::IsShowing() {
    return g_showing && *g_showing;
}

void AdPresenter::SetHook(Hook hook) {
    g_hook = std::move(hook);
}

void AdPresenter::Reset() {
    if (g_showing) *g_showing = false;
    g_showing.reset();
    AdOverlay::HideAll();
}

}  // namespace vorn
