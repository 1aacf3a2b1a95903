/*
 * Checks how a group of UI elements is shown and hidden, at once, with a fade or after a delay,
 * and that enable and disable events reach their listeners. Show activates the node and then
 * raises alpha; Hide lowers alpha first and deactivates the node last, so IsShown stays true
 * throughout a fade-out. The tests step time to points inside and beyond these spans and read
 * alpha and IsShown.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "support/EngineFixture.h"
#include "ui/GUIGroup.h"
#include "ui/ObjectEvents.h"

namespace vorn {
namespace {

class Group : public testing::EngineFixture {
protected:
    GUIGroup* Make(bool fade, float duration = 0.2f) {
        Node* n = Node::Create("panel");
        auto* g = n->AddComponent<GUIGroup>();
        g->fade = fade;
        g->fadeDuration = duration;
        return g;
    }
    int shown = 0, hidden = 0;  // outlive the scene, which is torn down after the test
};

TEST_F(Group, ShowFadesInOverItsDuration) {
    GUIGroup* g = Make(true, 0.2f);
    g->node()->SetActive(false);
    g->Show();
    EXPECT_TRUE(g->IsShown());
    // Alpha must be 0 as soon as Show returns; otherwise the panel would flash at its old alpha
    // for a frame. At 0.1 s of 0.2 s it is near the middle.
    EXPECT_FLOAT_EQ(g->Group()->alpha, 0.f);
    Seconds(0.1);
    const float mid = g->Group()->alpha;
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(g->Group()->alpha, 1.f);
}

TEST_F(Group, HideWithoutAFadeIsImmediate) {
    struct Case {
        const char* name;
        bool fade;
        bool startActive;
    };
    // The second case has its fade on but starts inactive, so there is nothing to fade and the
    // group must simply stay hidden.
    for (const Case& c : {Case{"fade off", false, true}, Case{"already hidden", true, false}}) {
        GUIGroup* g = Make(c.fade);
        g->node()->SetActive(c.startActive);
        g->Hide();
        EXPECT_FALSE(g->IsShown()) << c.name;
    }
}

TEST_F(Group, HideFadesOutThenDeactivates) {
    GUIGroup* g = Make(true, 0.2f);
    Seconds(0.3);
    g->Hide();
    EXPECT_TRUE(g->IsShown());
    Seconds(0.1);
    EXPECT_TRUE(g->IsShown());
    EXPECT_LT(g->Group()->alpha, 0.8f);
    Seconds(0.3);
    EXPECT_FALSE(g->IsShown());
}

TEST_F(Group, ShowDuringAFadeOutCancelsItAndFadesInFromNothing) {
    GUIGroup* g = Make(true, 0.2f);
    Seconds(0.3);
    g->Hide();
    Seconds(0.1);
    g->Show();
    EXPECT_FLOAT_EQ(g->Group()->alpha, 0.f);
    // Half a second covers the 0.1 s left of the old fade-out as well as the new 0.2 s fade-in, so
    // a leftover deactivation would have struck by now.
    Seconds(0.5);
    EXPECT_TRUE(g->IsShown()) << "the fade-out's closing deactivation still ran";
    EXPECT_FLOAT_EQ(g->Group()->alpha, 1.f);
}

TEST_F(Group, DelayedShowWorksOnAHiddenGroup) {
    GUIGroup* g = Make(false);
    g->node()->SetActive(false);
    // The delay has to run although the node is inactive. It is still hidden at 0.3 s and shown by
    // 0.7 s.
    g->Show(0.5f);
    Seconds(0.3);
    EXPECT_FALSE(g->IsShown());
    Seconds(0.4);
    EXPECT_TRUE(g->IsShown());
    g->Hide(0.2f);
    Seconds(0.4);
    EXPECT_FALSE(g->IsShown());
}

TEST_F(Group, AutoShowFadesInWheneverEnabled) {
    Node* n = Node::Create("banner");
    n->SetActive(false);
    auto* g = n->AddComponent<GUIGroup>();
    g->autoShow = true;
    g->fadeDuration = 0.2f;
    n->SetActive(true);
    EXPECT_FLOAT_EQ(g->Group()->alpha, 0.f);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(g->Group()->alpha, 1.f);
}

TEST_F(Group, OperationsAnswerByName) {
    GUIGroup* g = Make(false);
    // The number selects the form of Hide that takes a delay, here 0.2 s.
    g->node()->SendMessage("Hide", 0.2f);
    EXPECT_TRUE(g->IsShown()) << "the delayed form waits";
    Seconds(0.4);
    EXPECT_FALSE(g->IsShown());
    g->node()->SetActive(true);
    g->node()->SendMessage("SetVisible", false);
    EXPECT_FALSE(g->IsShown());
}

TEST_F(Group, ObjectEventsFireOnEveryShowAndHide) {
    Node* n = Node::Create("panel");
    auto* events = n->AddComponent<ObjectEvents>();
    // The listeners are added after the node became active, so the first activation is not counted
    // and three rounds give exactly three of each.
    events->onEnabled.AddListener([&] { ++shown; });
    events->onDisabled.AddListener([&] { ++hidden; });
    for (int i = 0; i < 3; ++i) {
        n->SetActive(false);
        n->SetActive(true);
    }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(hidden, 3);
}

}  // namespace
}  // namespace vorn
