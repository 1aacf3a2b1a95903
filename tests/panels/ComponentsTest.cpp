/*
 * Runs small UI components on real nodes and checks their visible result: alpha, position, scale,
 * sibling order, sprite, or whether a button is interactable. A test builds its nodes, sets the
 * component's fields, moves time on with Frames or Seconds, and reads the state back. Several
 * tests set the fields while the node is inactive, so that activation already finds them. Many
 * time checks sit a little before or after the moment of change, so that frame rounding does not
 * decide the result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Prefs.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "platform/tween/Tween.h"
#include "ui/AutoScrollRect.h"
#include "ui/BringToTop.h"
#include "ui/ButtonEvent.h"
#include "ui/CanvasGroupFader.h"
#include "ui/CanvasGroupShower.h"
#include "ui/GuiPulseScale.h"
#include "ui/InputFieldController.h"
#include "ui/Patches.h"
#include "ui/RandomImage.h"
#include "ui/TranslatingPanel.h"
#include "ui/UiTestKit.h"

namespace vorn {
namespace {

using namespace uitest;

class Components : public UiFixture {
protected:
    int clicks = 0;  // outlives the scene, which is torn down after the test
};

TEST_F(Components, FaderOutHoldsForItsDelayThenFadesOverItsDuration) {
    Node* n = Node::Create("splash");
    n->SetActive(false);
    auto* group = n->AddComponent<CanvasGroup>();
    auto* fader = n->AddComponent<CanvasGroupFader>();
    fader->type = FadeType::FADE_OUT;
    fader->delayTime = 2.f;
    fader->fadeDuration = 1.f;
    // The delay runs from this activation. With a delay of 2 and a duration of 1, alpha leaves 1
    // at 2 s and reaches 0 at 3 s; the checks fall at about 1.9, 2.5 and 3.1 s.
    n->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    Seconds(1.9);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    Seconds(0.6);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 0.7f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    // Shown again, it starts over.
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
}

TEST_F(Components, FaderInRisesFromNothing) {
    Node* n = Node::Create("panel");
    n->SetActive(false);
    auto* group = n->AddComponent<CanvasGroup>();
    // The type and delay stay at their defaults, so the test also pins those: a new fader fades
    // in, and is done within 0.7 s for a duration of 0.5.
    n->AddComponent<CanvasGroupFader>()->fadeDuration = 0.5f;
    n->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    Seconds(0.7);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
}

TEST_F(Components, ShowerEasesTowardItsEndWithoutOvershootAndResetsWhenHidden) {
    Node* n = Node::Create("panel");
    n->SetActive(false);
    auto* group = n->AddComponent<CanvasGroup>();
    auto* shower = n->AddComponent<CanvasGroupShower>();
    shower->durationTime = 0.5f;
    shower->startValue = 0.2f;
    shower->endValue = 0.8f;
    n->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 0.2f);
    float last = 0.2f;
    // Each frame is compared with the one before, so a dip or an overshoot in the middle of the
    // ease fails too, not just a wrong end value. The 1e-6 only absorbs float rounding.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        EXPECT_GE(group->alpha, last - 1e-6f);
        EXPECT_LE(group->alpha, 0.8f + 1e-6f);
        last = group->alpha;
    }
    EXPECT_NEAR(group->alpha, 0.8f, 0.02f);
    // Hiding alone puts alpha back to startValue. It is read while the node is still inactive, so
    // the reset cannot wait for the next activation.
    n->SetActive(false);
    EXPECT_FLOAT_EQ(group->alpha, 0.2f);
}

TEST_F(Components, TranslatingPanelSlidesInAtItsSpeedAndBackOutAfterItsDelay) {
    Node* canvas = Canvas1280();
    Node* panel = MakeRect(canvas, "Panel", Vec2(0.5f), Vec2(0.f, -100.f), Vec2(300.f, 80.f));
    auto* slide = panel->AddComponent<TranslatingPanel>();
    // The speed is left at its default. The checks imply 100 units a second: 60 units of travel
    // take 0.6 s, half is left after 0.3 s, and the panel is home by 0.65 s. Going out takes 0.5 s
    // of delay plus 0.6 s of travel, so it is still in place at 0.4 s and gone by 1.3 s, at -100 +
    // 60 = -40.
    slide->delayBeforeHide = 0.5f;
    auto* rt = panel->GetComponent<RectTransform>();
    slide->Show(true);
    Frames(1);
    EXPECT_NEAR(rt->anchoredPosition.y, -100.f + 60.f, 2.f) << "starts 60 above its place";
    Seconds(0.3);
    EXPECT_NEAR(rt->anchoredPosition.y, -100.f + 30.f, 3.f);
    Seconds(0.35);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, -100.f);
    EXPECT_FALSE(slide->isMoving);
    slide->Show(false);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, -100.f) << "waits before it leaves";
    Seconds(0.9);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, -40.f);
}

TEST_F(Components, AutoScrollRunsToAnEndAndComesBack) {
    Node* canvas = Canvas1280();
    Image* viewImg = Box(canvas, "View", {100, 100}, {300, 200});
    auto* scroll = viewImg->node()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // The content is 600 high in a view of 200, which leaves 400 to scroll. With anchor and pivot
    // both at the top left, a zero offset lines its top up with the top of the view.
    Node* content = MakeRect(viewImg->node(), "Content", Vec2(0.f, 1.f), Vec2(0.f), Vec2(300, 600));
    content->GetComponent<RectTransform>()->pivot = Vec2(0.f, 1.f);
    scroll->content = Handle<RectTransform>(content->GetComponent<RectTransform>());
    auto* autoScroll = viewImg->node()->AddComponent<AutoScrollRect>();
    autoScroll->mode = ScrollMode::VERTICAL;
    autoScroll->speed = 0.5f;
    Frames(1);
    // It starts at the top: down to the bottom, then back up again.
    int turns = 0;
    // The normalized position is 1 at the top and 0 at the bottom, so going down means y falls.
    // The flag makes the two ends alternate: after a turn at the bottom, only passing 0.98 counts
    // next, so lingering at one end is not counted twice.
    bool goingDown = true;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        const float y = scroll->verticalNormalizedPosition();
        if (goingDown && y < 0.02f) goingDown = false, ++turns;
        if (!goingDown && y > 0.98f) goingDown = true, ++turns;
    }
    EXPECT_GE(turns, 2) << "it turns round at both ends";
}

TEST_F(Components, BringToTopPutsItsNodeLastEachTimeItShows) {
    Node* parent = Node::Create("canvas");
    Node* dialog = Node::Create("dialog", parent);
    dialog->SetActive(false);
    dialog->AddComponent<BringToTop>();
    Node* other = Node::Create("other", parent);
    // The dialog was created first and sat at index 0. Showing it moves it behind its sibling in
    // the list, which drops the sibling to 0.
    dialog->SetActive(true);
    EXPECT_EQ(dialog->GetSiblingIndex(), 1);
    EXPECT_EQ(other->GetSiblingIndex(), 0);
    // A newer sibling takes the last place, so the dialog must move from 1 to 2 on its second
    // show. A component that acted only once would stay at 1.
    Node::Create("later", parent);
    dialog->SetActive(false);
    dialog->SetActive(true);
    EXPECT_EQ(dialog->GetSiblingIndex(), 2);
    EXPECT_EQ(parent->GetChild(2), dialog);
}

TEST_F(Components, ButtonEventFiresOncePerClickHoweverOftenItWasShown) {
    Node* canvas = Canvas1280();
    Button* b = MakeButton(canvas, "Btn", {100, 100});
    auto* relay = b->node()->AddComponent<ButtonEvent>();
    relay->onClick.AddListener([this] { ++clicks; });
    // If each activation hooked the button again without unhooking, one click would reach the
    // listener several times and the count below would exceed 1.
    for (int i = 0; i < 3; ++i) {
        b->node()->SetActive(false);
        b->node()->SetActive(true);
    }
    Frames(1);
    ClickAt({150, 120});
    EXPECT_EQ(clicks, 1);
    // The same event can be raised by message name, without the button being pressed, and adds
    // exactly one more call.
    b->node()->SendMessage("OnClick");
    EXPECT_EQ(clicks, 2);
}

TEST_F(Components, InputFieldControllerEnablesItsButtonOnlyWithText) {
    Node* canvas = Canvas1280();
    Button* send = MakeButton(canvas, "Send", {100, 100});
    Image* img = Box(canvas, "Field", {100, 300}, {400, 50});
    auto* text = Box(img->node(), "Text", {0, 0}, {400, 50})->node()->AddComponent<Text>();
    auto* field = img->node()->AddComponent<InputField>();
    field->textComponent = Handle<Text>(text);
    img->node()->AddComponent<InputFieldController>()->button = Handle<Button>(send);
    // The starting state is applied by the time one frame has run. Later text changes reach the
    // button at once, with no frame between SetText and the check.
    Frames(1);
    EXPECT_FALSE(send->interactable) << "an empty field starts with its button off";
    field->SetText("Ann");
    EXPECT_TRUE(send->interactable);
    field->SetText("");
    EXPECT_FALSE(send->interactable);
}

TEST_F(Components, PulseGrowsByItsScaleInASecondAndBackAndPauses) {
    Node* n = Node::Create("badge");
    n->localScale = Vec3(2.f);
    auto* pulse = n->AddComponent<GuiPulseScale>();
    // The scale is added to the node's own, not multiplied: 2 + 0.5 = 2.5 at the peak, where a
    // factor would give 3. The zero in z leaves that axis at 2.
    pulse->scale = Vec3(0.5f, 0.5f, 0.f);
    Frames(1);
    Seconds(1.0);
    EXPECT_NEAR(n->localScale.x, 2.5f, 0.05f);
    EXPECT_NEAR(n->localScale.z, 2.f, 1e-4f);
    Seconds(1.0);
    EXPECT_NEAR(n->localScale.x, 2.f, 0.05f);
    Seconds(0.5);
    // At about 2.5 s the pulse is on its way up again, so a pause that did nothing would show as a
    // changed scale half a second later.
    pulse->Pause();
    const float held = n->localScale.x;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(n->localScale.x, held);
}

TEST_F(Components, RandomImageTakesOneOfItsPicturesOrKeepsItsOwn) {
    Node* canvas = Canvas1280();
    Image* img = Box(canvas, "Hint", {0, 0}, {100, 100});
    auto own = std::make_shared<Sprite>();
    img->sprite = own;
    img->node()->SetActive(false);
    auto* random = img->node()->AddComponent<RandomImage>();
    img->node()->SetActive(true);
    EXPECT_EQ(img->sprite, own) << "no pictures: unchanged";
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
    random->images = {a, b};
    bool sawA = false, sawB = false;
    // The choice is made anew at each activation. If both pictures are equally likely, 40 draws
    // miss one of them with a chance of 2 * 0.5^40, about 2 in a million million.
    for (int i = 0; i < 40; ++i) {
        img->node()->SetActive(false);
        img->node()->SetActive(true);
        EXPECT_TRUE(img->sprite == a || img->sprite == b);
        sawA = sawA || img->sprite == a;
        sawB = sawB || img->sprite == b;
    }
    EXPECT_TRUE(sawA && sawB);
}

TEST_F(Components, PatchesRemembersTheVersionThatRanBefore) {
    struct Case {
        const char* name;
        bool stored;
        int before;
        int expectOld;
    };
    for (const Case& c : {Case{"first launch", false, 0, 0}, Case{"update", true, 3, 3}}) {
        // Without this the second case would start from the 5 that the first one stored.
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetInt(Patches::VERSION_CODE_KEY, c.before);
        auto* p = Node::Create("patches")->AddComponent<Patches>();
        // The component is already on an active node when this is set, so the new version must be
        // stored during the frame below, not while the component is being added. In the update
        // case the old version reads 3 and the stored one becomes 5.
        p->newVersionCode = 5;
        Frames(1);
        EXPECT_EQ(p->oldVersionCode, c.expectOld) << c.name;
        EXPECT_EQ(Prefs::GetInt(Patches::VERSION_CODE_KEY), 5) << c.name;
    }
}

}  // namespace
}  // namespace vorn
