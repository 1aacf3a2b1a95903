/*
 * Shows an advert on a screen built in code and reports how it ended. Show finds or makes the
 * overlay node and calls Begin, which fills in the widgets Build prepared and pauses the audio;
 * Update then counts down. Close and a finished countdown both go through End, which hides the
 * screen and calls finish, whereas HideAll and OnDestroy drop finish uncalled.
 */
#include "platform/ads/AdOverlay.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdPicture.h"

namespace vorn {
namespace {

constexpr const char* NODE_NAME = "AdOverlay";
// Above every screen of the game.
constexpr int SORTING_ORDER = 30000;

// The engine's overlay, made with the first advert.
struct OverlaySlot {
    Handle<AdOverlay> overlay;
};

// Gives the widget a node of its own and hands its RectTransform back through rect. Build reuses
// one pointer for this, so a widget has to be placed before the next one is added.
template <typename T>
T* AddWidget(Node* parent, const char* name, RectTransform** rect) {
    Node* n = Node::Create(name, parent);
    *rect = n->AddComponent<RectTransform>();
    return n->AddComponent<T>();
}

}  // namespace

bool AdOverlay::Show(const AdPresentation& presentation, AdPresenter::Finish finish) {
    if (!Engine::Current()) {
        Log::Error("Advert from {} cannot show: no engine running", presentation.network);
        return false;
    }
    AdOverlay* overlay = Current();
    if (!overlay) {
        Node* node = Node::Create(NODE_NAME);
        Node::DontDestroyOnLoad(node);
        overlay = node->AddComponent<AdOverlay>();
        Engine::Get().Service<OverlaySlot>().overlay = overlay;
    }
    overlay->Begin(presentation, std::move(finish));
    return true;
}

// Null without an engine, before the first advert, or once the overlay has been destroyed, in
// which case Show makes a new one.
AdOverlay* AdOverlay::Current() {
    Engine* engine = Engine::Current();
    OverlaySlot* slot = engine ? engine->services().Find<OverlaySlot>() : nullptr;
    AdOverlay* overlay = slot ? slot->overlay.Get() : nullptr;
    return overlay && !overlay->IsDestroyed() ? overlay : nullptr;
}

void AdOverlay::HideAll() {
    if (AdOverlay* overlay = Current()) {
        // Cleared so that the dropped advert's finish is not called later and what it captured is
        // released.
        overlay->finish = nullptr;
        overlay->Hide();
    }
}

// 4.2 seconds left reads 5 and 0.3 reads 1, so 0 appears only when the time is up.
int AdOverlay::countdown() const {
    if (remaining <= 0) return 0;
    return int(std::ceil(remaining));
}

std::string AdOverlay::countdownText() const {
    if (current.format == AdFormat::RewardedVideo) return fmt::format("Reward in {}", countdown());
    return fmt::format("{}", countdown());
}

Node* AdOverlay::screenNode() const {
    return screen.Get();
}
Button* AdOverlay::closeButton() const {
    return closeBtn.Get();
}
Text* AdOverlay::networkLabel() const {
    return networkText.Get();
}
Text* AdOverlay::countdownLabel() const {
    return countdownTextLabel.Get();
}
Image* AdOverlay::picture() const {
    return pictureImage.Get();
}

void AdOverlay::Awake() {
    Build();
}

void AdOverlay::Build() {
    Node* root = Node::Create("Screen", node());
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SORTING_ORDER;
    canvas->overrideSorting = true;
    screen = root;

    RectTransform* rect = nullptr;
    // The backdrop takes every pointer hit so nothing of the game is pressed through the advert.
    auto* backdrop = AddWidget<Image>(root, "Backdrop", &rect);
    rect->Stretch();
    backdrop->color = Color(0.03f, 0.03f, 0.05f, 1.f);

    pictureImage = AddWidget<Image>(root, "Picture", &rect);
    rect->Fill({0.08f, 0.14f}, {0.92f, 0.86f});
    pictureImage->preserveAspect = true;
    // Left out of hit tests, as the backdrop already takes the presses.
    pictureImage->raycastTarget = false;

    networkText = AddWidget<Text>(root, "Network", &rect);
    rect->Place({0.f, 1.f}, {24.f, -20.f}, {560.f, 44.f});
    networkText->fontSize = 30;
    networkText->alignment = TextAnchor::MiddleLeft;

    countdownTextLabel = AddWidget<Text>(root, "Countdown", &rect);
    rect->Place({0.5f, 0.f}, {0.f, 36.f}, {640.f, 48.f});
    countdownTextLabel->fontSize = 32;
    countdownTextLabel->alignment = TextAnchor::MiddleCenter;

    auto* closeImage = AddWidget<Image>(root, "BtnClose", &rect);
    rect->Place({1.f, 1.f}, {-20.f, -20.f}, {150.f, 56.f});
    closeImage->color = Color(0.85f, 0.85f, 0.88f, 1.f);
    Button* button = closeImage->node()->AddComponent<Button>();
    button->targetGraphic = closeImage;
    // The listener captures this, so the button must not outlive the overlay; it sits below the
    // overlay's own node.
    button->onClick.AddListener([this] { Close(); });
    closeBtn = button;
    RectTransform* labelRect = nullptr;
    auto* label = AddWidget<Text>(closeImage->node(), "Label", &labelRect);
    labelRect->Stretch();
    label->text = "Close";
    label->fontSize = 26;
    label->color = Color(0.1f, 0.1f, 0.12f, 1.f);
    label->alignment = TextAnchor::MiddleCenter;

    root->SetActive(false);
}

void AdOverlay::Begin(const AdPresentation& presentation, AdPresenter::Finish onFinish) {
    current = presentation;
    // A negative, infinite or NaN length counts as 0, so the advert completes on the next Update.
    remaining = std::isfinite(presentation.seconds) && presentation.seconds > 0
                    ? presentation.seconds
                    : 0.f;
    finish = std::move(onFinish);
    // Saved only when no advert is showing: otherwise the overlay's own pause would be recorded as
    // the earlier state and Hide would leave the game's audio paused.
    if (!showing) {
        audioWasPaused = AudioListener::pause();
        AudioListener::SetPause(true);
    }
    showing = true;
    if (Image* image = pictureImage.Get())
        image->sprite = Sprite::Create(AdPicture::Generate(presentation.pictureSeed));
    if (Node* s = screen.Get()) {
        s->SetActive(true);
        // A scene without an event system could not press the close button.
        if (!EventSystem::current() && !s->GetComponent<EventSystem>())
            s->AddComponent<EventSystem>();
    }
    Refresh();
}

void AdOverlay::Refresh() {
    if (Text* t = networkText.Get())
        t->text = current.format == AdFormat::RewardedVideo
                      ? current.network + "  -  rewarded video"
                      : current.network;
    if (Text* t = countdownTextLabel.Get()) t->text = countdownText();
}

void AdOverlay::Close() {
    if (!showing) return;
    // With 3 seconds left this reports ClosedEarly. Completed is reached here only when an advert
    // of zero length is closed before its first Update, since Update ends the others itself.
    End(remaining > 0 ? AdOutcome::ClosedEarly : AdOutcome::Completed);
}

void AdOverlay::Update() {
    if (!showing) return;
    remaining -= Time::unscaledDeltaTime;
    if (remaining <= 0) {
        remaining = 0;
        End(AdOutcome::Completed);
        return;
    }
    Refresh();
}

// Puts the audio back to what Begin saved. The test on showing matters, since HideAll can call
// this with no advert up, when audioWasPaused is out of date.
void AdOverlay::Hide() {
    if (showing) AudioListener::SetPause(audioWasPaused);
    showing = false;
    remaining = 0;
    if (Node* s = screen.Get()) s->SetActive(false);
}

// Hides first and empties finish before the call, so the callback finds the overlay idle and may
// start another advert at once; clearing finish afterwards would wipe the new advert's callback.
void AdOverlay::End(AdOutcome outcome) {
    Hide();
    auto done = std::move(finish);
    finish = nullptr;
    if (done) done(outcome);
}

void AdOverlay::OnDestroy() {
    // Torn down with the engine while an advert shows: nobody is left to hear the result, so the
    // presenter is just freed for the next advert.
    if (showing) {
        finish = nullptr;
        Hide();
        AdPresenter::Reset();
    }
}

}  // namespace vorn
