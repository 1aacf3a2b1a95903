/*
 * Checks the timing of three kinds of on-screen message by letting simulated seconds pass and
 * reading alpha, position and scale. The popup switches its own node off and can be shown again,
 * while the expanding and floating messages remove theirs from the parent. Waits within a test add
 * up, so changing one shifts every later check.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "ui/ExpandingMessages.h"
#include "ui/FloatingMessages.h"
#include "ui/TimedPopup.h"

namespace vorn {
namespace {

class Messages : public testing::EngineFixture {};

TEST_F(Messages, APopupFadesInHoldsFadesOutThenSwitchesOff) {
    Node* n = Node::Create("Popup");
    auto* group = n->AddComponent<CanvasGroup>();
    auto* popup = n->AddComponent<TimedPopup>();
    popup->durationSeconds = 60.f;
    // Halfway through a one-second fade, so alpha should be near 0.5.
    Seconds(0.5);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 0.7f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    // 60.5 seconds in all: the 60 second hold starts only after the fade in, so it lasts until
    // about 61.
    Seconds(59.0);
    EXPECT_TRUE(n->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    Seconds(1.7);
    EXPECT_FALSE(n->activeSelf());  // about 62 seconds in all
}

TEST_F(Messages, APopupSwitchedOffInItsHoldFadesInAgainFromTransparent) {
    Node* n = Node::Create("Popup");
    auto* group = n->AddComponent<CanvasGroup>();
    n->AddComponent<TimedPopup>()->durationSeconds = 10.f;
    Seconds(3.0);
    ASSERT_FLOAT_EQ(group->alpha, 1.f);
    // Switching off and on must restart the whole sequence; otherwise the popup would come back at
    // full alpha, still in its hold.
    n->SetActive(false);
    n->SetActive(true);
    Frames(2);
    EXPECT_LT(group->alpha, 0.1f);
    Seconds(1.2);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
}

TEST_F(Messages, AnExpandingMessageIsTransparentForItsLastTwoSecondsThenGone) {
    Node* parent = Node::Create("Canvas");
    Node* n = Node::Create("Message", parent);
    n->localPosition = Vec3(40.f, 20.f, 0.f);
    Text* t = n->AddComponent<Text>();
    auto* grow = n->AddComponent<ExpandingMessages>();
    grow->lifeTime = 4.f;
    grow->speed = 1.f;
    grow->color = Color(1.f, 0.5f, 0.f, 1.f);
    Seconds(1.0);
    // The message drops the offset it was given and sits at its parent's origin.
    EXPECT_EQ(n->localPosition, Vec3(0.f));
    // With a lifetime of 4 the fade is over at 4 - 2 = 2 seconds, so after one second alpha is
    // half. The scale has meanwhile grown by speed times time, from 1 to 2.
    EXPECT_NEAR(t->color.a, 0.5f, 0.05f);
    EXPECT_NEAR(n->localScale.x, 2.f, 0.05f);
    EXPECT_FLOAT_EQ(t->color.r, 1.f);
    Seconds(1.5);
    EXPECT_FLOAT_EQ(t->color.a, 0.f);
    // Brings the total to 4.1 seconds, just past the lifetime, when the node is gone from its
    // parent.
    Seconds(1.6);
    EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(Messages, AFloatingMessageRisesAndFadesInOneSecond) {
    Node* parent = Node::Create("Canvas");
    Node* n = Node::Create("Message", parent);
    Text* t = n->AddComponent<Text>();
    n->AddComponent<FloatingMessages>()->speed = 100.f;
    Seconds(0.5);
    EXPECT_NEAR(t->color.a, 0.5f, 0.05f);
    // Speed is in units per second: 100 for half a second gives 50, with a few units allowed for
    // frame steps.
    EXPECT_NEAR(n->localPosition.y, 50.f, 3.f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(t->color.a, 0.f);
    Seconds(1.0);
    EXPECT_EQ(parent->childCount(), 0);
}

}  // namespace
}  // namespace vorn
