#pragma once
// The advert on screen: a full-screen overlay with a generated picture, the network's name, a
// countdown and a close button. It counts real time, so a paused game does not stop it, and the
// game's audio is paused while it shows. Running to the end completes it; the close button ends it
// early. Lives on a node of its own that survives scene changes.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "platform/ads/AdPresenter.h"

namespace vorn {

class Button;
class Image;
class Text;

class AdOverlay : public Behaviour<AdOverlay> {
public:
    // Takes the advert; false when there is no engine to show it in.
    static bool Show(const AdPresentation& presentation, AdPresenter::Finish finish);
    // The overlay component, or null before the first advert.
    static AdOverlay* Current();
    // Hides the overlay without reporting.
    static void HideAll();

    bool visible() const { return showing; }
    const AdPresentation& presentation() const { return current; }
    float secondsLeft() const { return remaining; }
    // Whole seconds shown by the countdown (rounded up, 0 at the end).
    int countdown() const;
    std::string countdownText() const;

    // The close button: ends the advert, early unless the countdown has run out.
    void Close();

    // The drawn parts (the screen node is active only while an advert shows).
    Node* screenNode() const;
    Button* closeButton() const;
    Text* networkLabel() const;
    Text* countdownLabel() const;
    Image* picture() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Begin(const AdPresentation& presentation, AdPresenter::Finish finish);
    void End(AdOutcome outcome);
    void Hide();
    void Refresh();

    Handle<Node> screen;
    Handle<Button> closeBtn;
    Handle<Text> networkText;
    Handle<Text> countdownTextLabel;
    Handle<Image> pictureImage;
    bool audioWasPaused = false;

    bool showing = false;
    AdPresentation current;
    float remaining = 0;
    AdPresenter::Finish finish;
};

}  // namespace vorn
