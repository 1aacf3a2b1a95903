/*
 * Covers a button's click from pointer input to listener. ClickAt and the Input calls go through
 * hit testing, so overlap, masks, canvas order and groups decide who gets the press, while
 * UI::Press and Button::Press ask for a press directly and return whether it was accepted.
 * Listeners count calls in local variables, and MessageSink records what persistent listeners
 * deliver to a node. Most buttons use the default 200 x 60 size at (100, 100), so they span x 100
 * to 300 and y 100 to 160.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "UiTestKit.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

namespace vorn {
namespace {

using namespace uitest;

class Buttons : public UiFixture {};

// Records the named messages a persistent call sends.
class MessageSink : public Behaviour<MessageSink> {
public:
    std::vector<std::string> received;
    // The pointer form of any_cast gives null unless the stored type matches exactly, so a call
    // without an argument records just the name. "SetStartPoint" with int 2 becomes
    // "SetStartPoint:2", while a const char* argument would be recorded without its value.
    bool OnMessage(std::string_view message, const std::any& arg) override {
        std::string entry(message);
        if (auto* s = std::any_cast<std::string>(&arg)) entry += ":" + *s;
        if (auto* i = std::any_cast<int>(&arg)) entry += ":" + std::to_string(*i);
        received.push_back(entry);
        return true;
    }
};

TEST_F(Buttons, MouseClickOverTheButtonRunsOnClickOnce) {
    Node* canvas = Canvas1280();
    Button* b = MakeButton(canvas, "Play", {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    ClickAt({200, 130});
    EXPECT_EQ(clicks, 1);
    ClickAt({50, 50});  // beside it
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, PressAndReleaseBetweenTwoFramesStillClicks) {
    Button* b = MakeButton(Canvas1280(), "Play", {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    // ClickAt spreads move, press and release over three frames; here a single frame has to be
    // enough for the whole click.
    ASSERT_TRUE(UI::Click(b->node()));
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, ReleasingAwayFromTheButtonDoesNotClick) {
    Button* b = MakeButton(Canvas1280(), "Play", {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Input::InjectMousePosition({150, 120});
    Input::InjectMouseButton(0, true);
    Frames(1);
    // The button is still held when the pointer leaves, and the frame in between lets the move be
    // seen before the release.
    Input::InjectMousePosition({900, 600});
    Frames(1);
    Input::InjectMouseButton(0, false);
    Frames(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Buttons, TheFrontMostGraphicTakesTheHit) {
    Node* canvas = Canvas1280();
    Button* below = MakeButton(canvas, "Below", {100, 100});
    Image* cover = Box(canvas, "Cover", {0, 0}, {400, 400});  // later sibling: drawn on top
    int clicks = 0;
    below->onClick.AddListener([&] { ++clicks; });
    ClickAt({150, 120});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(UI::Raycast({150, 120}), cover->node());
    // Reachability agrees with the raycast: a button behind another raycast target does not count
    // as reachable.
    EXPECT_FALSE(UI::IsReachable(below->node()));

    cover->raycastTarget = false;  // decorative images let the pointer through
    ClickAt({150, 120});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, CanvasGroupThatDoesNotBlockRaycastsLetsClicksThrough) {
    Node* canvas = Canvas1280();
    Button* below = MakeButton(canvas, "Below", {100, 100});
    // The overlay fills the canvas, and its button lies exactly over Below, so one click position
    // tests both.
    Node* overlay = MakeRect(canvas, "Overlay", Vec2(0.f), Vec2(0.f), Vec2(1280, 720));
    overlay->GetComponent<RectTransform>()->Stretch();
    overlay->AddComponent<Image>();
    Button* onOverlay = MakeButton(overlay, "OnOverlay", {100, 100});
    auto* group = overlay->AddComponent<CanvasGroup>();
    int belowClicks = 0, overlayClicks = 0;
    below->onClick.AddListener([&] { ++belowClicks; });
    onOverlay->onClick.AddListener([&] { ++overlayClicks; });

    ClickAt({150, 120});
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(belowClicks, 0);

    // Turning this off affects the group's whole subtree: the overlay's image and its button both
    // stop taking hits, and the click lands on Below.
    group->blocksRaycasts = false;
    ClickAt({150, 120});
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(Buttons, NotInteractableButtonsAndGroupsRefusePresses) {
    Node* canvas = Canvas1280();
    Node* panel = MakeRect(canvas, "Panel", Vec2(0.f), Vec2(0.f), Vec2(600, 600));
    Button* b = MakeButton(panel, "Play", {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });

    // Both refusals, the button's own flag and then the group's, share one counter that is checked
    // once at the end, so a click leaking through either would show.
    b->interactable = false;
    EXPECT_FALSE(UI::Press("Play"));
    ClickAt({150, 120});
    b->interactable = true;

    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(b->Press());
    ClickAt({150, 120});
    EXPECT_EQ(clicks, 0);

    // A nested group that ignores its parents decides for itself.
    auto* inner = b->node()->AddComponent<CanvasGroup>();
    // The panel's group still refuses, yet the button accepts, because the group on its own node
    // cuts off the parent's setting.
    inner->ignoreParentGroups = true;
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, InactiveButtonCannotBePressed) {
    Button* b = MakeButton(Canvas1280(), "Play", {100, 100});
    b->node()->SetActive(false);
    EXPECT_FALSE(UI::Press(b->node()));
    EXPECT_EQ(UI::FindButton("Play"), nullptr);  // lookups skip inactive nodes
}

TEST_F(Buttons, ListenersCanBeAddedRemovedAndAllRemovedAtRunTime) {
    Node* canvas = Canvas1280();
    Button* b = MakeButton(canvas, "Play", {100, 100});
    Node* target = Node::Create("Target");
    auto* sink = target->AddComponent<MessageSink>();
    // The persistent listener is set up alongside the two run-time ones to show that a press
    // reaches both kinds and that removing one by id leaves the others.
    b->onClick.AddPersistentListener(target, "OnBtnPlay");
    std::vector<std::string> calls;
    // AddListener returns an id, and RemoveListener needs it to pick out this callback.
    const int first = b->onClick.AddListener([&] { calls.push_back("first"); });
    b->onClick.AddListener([&] { calls.push_back("second"); });

    EXPECT_TRUE(UI::Press("Play"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sink->received, std::vector<std::string>{"OnBtnPlay"});

    b->onClick.RemoveListener(first);
    UI::Press("Play");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));

    // Rebinding at run time: nothing of the old bindings survives, the new listener runs.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { calls.push_back("new"); });
    UI::Press("Play");
    EXPECT_EQ(calls.back(), "new");
    // The four entries are first, second, second and new, so the old callbacks did not run on the
    // last press.
    EXPECT_EQ(calls.size(), 4u);
    // Two messages came from the two presses before the removal. RemoveAllListeners drops
    // persistent listeners as well, so the third press adds none.
    EXPECT_EQ(sink->received.size(), 2u);
}

TEST_F(Buttons, PersistentCallPassesItsArgumentAndSurvivesAMissingTarget) {
    Button* b = MakeButton(Canvas1280(), "Type", {100, 100});
    Node* target = Node::Create("Target");
    auto* sink = target->AddComponent<MessageSink>();
    b->onClick.AddPersistentListener(target, "SetGameType", std::string("RACE"));
    b->onClick.AddPersistentListener(target, "SetStartPoint", 2);
    UI::Press("Type");
    EXPECT_EQ(sink->received, (std::vector<std::string>{"SetGameType:RACE", "SetStartPoint:2"}));

    Node::Destroy(target);
    // A frame runs between destroying the target and pressing, so that the press meets a target
    // that is already gone.
    Frames(1);
    int after = 0;
    b->onClick.AddListener([&] { ++after; });
    EXPECT_TRUE(UI::Press("Type"));  // logs the missing target, still runs the rest
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log->Contains("SetGameType"));
}

TEST_F(Buttons, ListenerThatRemovesAllListenersDuringTheClickDoesNotBreakIt) {
    Button* b = MakeButton(Canvas1280(), "Play", {100, 100});
    int later = 0;
    // This listener empties the list while the list is being called. The callback after it still
    // runs in the same press, and the next press finds nothing to call.
    b->onClick.AddListener([&] { b->onClick.RemoveAllListeners(); });
    b->onClick.AddListener([&] { ++later; });
    UI::Press("Play");
    EXPECT_EQ(later, 1);  // this click still runs what it started with
    UI::Press("Play");
    EXPECT_EQ(later, 1);
}

TEST_F(Buttons, HigherSortingOrderCanvasIsInFrontWhateverTheSceneOrder) {
    // Created first but given the higher order. Among siblings the later one is in front, so a win
    // for A shows that sortingOrder outranks creation order.
    Node* top = Canvas1280("Top", 10);
    Node* bottom = Canvas1280("Bottom", 0);
    Button* a = MakeButton(top, "A", {100, 100});
    Button* b = MakeButton(bottom, "B", {100, 100});
    int ca = 0, cb = 0;
    a->onClick.AddListener([&] { ++ca; });
    b->onClick.AddListener([&] { ++cb; });
    ClickAt({150, 120});
    EXPECT_EQ(ca, 1);
    EXPECT_EQ(cb, 0);
}

TEST_F(Buttons, RectMaskClipsHitsOutsideIt) {
    Node* canvas = Canvas1280();
    Node* view = MakeRect(canvas, "View", Vec2(0.f), Vec2(0.f), Vec2(300, 300));
    // With its pivot at the bottom left the view covers 0 to 300 on both axes, which leaves x 250
    // to 300 of the button inside the mask.
    view->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    view->AddComponent<RectMask2D>();
    Button* inside = MakeButton(view, "Inside", {250, 100}, {200, 60});  // 250..450 wide
    int clicks = 0;
    inside->onClick.AddListener([&] { ++clicks; });
    ClickAt({400, 120});  // on the button but outside the mask
    EXPECT_EQ(clicks, 0);
    ClickAt({280, 120});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, ColourTintFollowsHoverPressAndDisabled) {
    Button* b = MakeButton(Canvas1280(), "Play", {100, 100});
    // Without a fade the tint reaches its target colour at once, so exact comparison works.
    b->colors.fadeDuration = 0;
    auto* g = b->GetComponent<Image>();
    Frames(1);
    EXPECT_EQ(g->tint(), b->colors.normalColor);
    Input::InjectMousePosition({150, 120});
    Frames(2);
    EXPECT_EQ(g->tint(), b->colors.highlightedColor);
    Input::InjectMouseButton(0, true);
    Frames(2);
    EXPECT_EQ(g->tint(), b->colors.pressedColor);
    Input::InjectMouseButton(0, false);
    // The pointer is still over the button here, so this also shows that the disabled colour wins
    // over the highlight.
    b->interactable = false;
    Frames(2);
    EXPECT_EQ(g->tint(), b->colors.disabledColor);
}

}  // namespace
}  // namespace vorn
