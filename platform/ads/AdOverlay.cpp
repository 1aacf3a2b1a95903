#include "platform/ads/AdOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace vorn {
namespace {

constexpr const char* NODE_NAME = "AdOverlay";
Handle<AdOverlay> g_overlay;

}  // namespace

bool AdOverlay::Show(const AdPresentation& presentation, AdPresenter::Finish finish) {
    if (!Engine::Current()) {
        Log::Error("Advert from {} cannot show: no engine running", presentation.network);
        return false;
    }
    AdOverlay* overlay = g_overlay.Get();
    if (!overlay || overlay->IsDestroyed()) {
        Node* node = Node::Create(NODE_NAME);
        Node::DontDestroyOnLoad(node);
        overlay = node->AddComponent<AdOverlay>();
        g_overlay = overlay;
    }
    overlay->Begin(presentation, std::move(finish));
    return true;
}

AdOverlay* AdOverlay::Current() {
    AdOverlay* overlay = g_overlay.Get();
    return overlay && !overlay->IsDestroyed() ? overlay : nullptr;
}

void AdOverlay::HideAll() {
    if (AdOverlay* overlay = Current()) {
        overlay->finish = nullptr;
        overlay->showing = false;
        overlay->remaining = 0;
    }
}

int AdOverlay::countdown() const {
    if (remaining <= 0) return 0;
    return int(std::ceil(remaining));
}

std::string AdOverlay::countdownText() const { return fmt::format("{}", countdown()); }

void AdOverlay::Begin(const AdPresentation& presentation, AdPresenter::Finish onFinish) {
    current = presentation;
    remaining = std::isfinite(presentation.seconds) && presentation.seconds > 0
                    ? presentation.seconds
                    : 0.f;
    finish = std::move(onFinish);
    showing = true;
}

void AdOverlay::Close() {
    if (!showing) return;
    End(remaining > 0 ? AdOutcome::ClosedEarly : AdOutcome::Completed);
}

void AdOverlay::Update() {
    if (!showing) return;
    remaining -= Time::unscaledDeltaTime;
    if (remaining <= 0) {
        remaining = 0;
        End(AdOutcome::Completed);
    }
}

void AdOverlay::End(AdOutcome outcome) {
    showing = false;
    auto done = std::move(finish);
    finish = nullptr;
    if (done) done(outcome);
}

void AdOverlay::OnDestroy() {
    // Torn down with the engine while an advert shows: nobody is left to hear the result, so the
    // presenter is just freed for the next advert.
    if (showing) {
        showing = false;
        finish = nullptr;
        AdPresenter::Reset();
    }
}

}  // namespace vorn
