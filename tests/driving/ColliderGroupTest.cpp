/*
 * Checks that a group reports contact only while all its detectors do. Each test builds a stand
 * with two trigger feet, or an empty group, places blocks on the feet and steps a few frames so
 * that physics can report the overlaps before the group is asked.
 */
#include <gtest/gtest.h>

#include "driving/ColliderGroup.h"
#include "driving/CollisionDetector.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class ColliderGroup_ : public testing::EngineFixture {
protected:
    // A stand with a detector under each of two feet, at x = -2 and x = 2.
    ColliderGroup* Stand() {
        Node* stand = Node::Create("Stand");
        for (float x : {-2.f, 2.f}) {
            Node* foot = Node::Create("Foot", stand);
            foot->localPosition = Vec3(x, 0, 0);
            auto* zone = foot->AddComponent<BoxCollider>();
            zone->isTrigger = true;
            foot->AddComponent<CollisionDetector>();
        }
        // Added after the feet, so the detectors are already below it when it starts.
        return stand->AddComponent<ColliderGroup>();
    }
    Node* Block(Vec3 at) {
        Node* b = Node::Create("Block");
        b->SetPosition(at);
        auto* rb = b->AddComponent<Rigidbody>();
        // Kinematic, so gravity does not pull the block off its foot. At 0.8 wide it cannot reach
        // the other foot, 4 units away.
        rb->isKinematic = true;
        b->AddComponent<BoxCollider>()->size = Vec3(0.8f);
        return b;
    }
};

TEST_F(ColliderGroup_, TouchesOnlyWhenEveryDetectorDoes) {
    ColliderGroup* group = Stand();
    Frames(2);
    ASSERT_EQ(group->detectors.size(), 2u);
    EXPECT_FALSE(group->IsCollided());
    Block(Vec3(-2, 0, 0));
    Frames(3);
    EXPECT_FALSE(group->IsCollided()) << "one foot of two";
    Node* other = Block(Vec3(2, 0, 0));
    Frames(3);
    EXPECT_TRUE(group->IsCollided());
    // Deactivating the block, rather than moving it, must also end the contact.
    other->SetActive(false);
    Frames(3);
    EXPECT_FALSE(group->IsCollided());
}

TEST_F(ColliderGroup_, AnEmptyGroupCountsAsTouching) {
    auto* group = Node::Create("Nothing")->AddComponent<ColliderGroup>();
    Frames(1);
    EXPECT_TRUE(group->detectors.empty());
    // With no detectors, none is left untouched, so the condition holds.
    EXPECT_TRUE(group->IsCollided());
}

}  // namespace
}  // namespace vorn
