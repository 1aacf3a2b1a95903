/*
 * Runs the street's small props in live scenes: traffic lights that fall, screens that cycle
 * pictures, and helpers for scrolling, facing, reflections and removal. Each fixture builds only
 * the nodes its tests need, then advances time and reads component state. The traffic light tests
 * rely on real collisions, so box sizes, speeds and waiting times belong together. The screen
 * tests rely on sampling at fixed points of a two second cycle, so their timings depend on the
 * fade and hold values set in Make.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"
#include "world/CanvasBillboard.h"
#include "world/ColliderDeletor.h"
#include "world/MovingTexture.h"
#include "world/ReflectionManager.h"
#include "world/TVImageChanger.h"
#include "world/destroyAfter.h"
#include "world/svetofor.h"

namespace vorn {
namespace {

class StreetProps : public testing::EngineFixture {
protected:
    // The box is 1 m thick and centred at y = -0.5, which puts its top surface at y = 0, the level
    // the posts and cars are placed by.
    Node* Ground() {
        Node* g = Node::Create("Ground");
        g->layer = Layers::Road;
        g->SetPosition(Vec3(0, -0.5f, 0));
        g->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
        return g;
    }
    // A traffic light post the way the town builds it: a static box on the prop layer.
    Node* Post(Vec3 at) {
        // The box spans y from -0.05 to 4.05, so its foot reaches slightly into the ground. No
        // Rigidbody is added here; the tests use its later presence as the sign that the post was
        // knocked loose.
        Node* n = Node::Create("TrafficLight");
        n->layer = Layers::Prop;
        n->SetPosition(at);
        auto* box = n->AddComponent<BoxCollider>();
        box->center = Vec3(0, 2.f, 0);
        box->size = Vec3(0.45f, 4.1f, 0.4f);
        n->AddComponent<svetofor>();
        return n;
    }
    // A heavy box sliding along +x towards the post.
    Node* Car(const char* tag, Vec3 at, float speed) {
        // The box reaches 2 m ahead of the node. From x = 0 the front has about 3.8 m to go to a
        // post at x = 6, whose near face is at 5.775; at 12 m/s that takes roughly 0.3 s.
        Node* n = Node::Create("Car");
        n->tag = tag;
        n->layer = Layers::Player;
        n->SetPosition(at);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->mass = 1200.f;
        auto* box = n->AddComponent<BoxCollider>();
        box->center = Vec3(0, 0.8f, 0);
        box->size = Vec3(4.f, 1.2f, 1.8f);
        rb->SetVelocity(Vec3(speed, 0, 0));
        return n;
    }
};

TEST_F(StreetProps, ThePlayersCarKnocksATrafficLightOverOtherCarsDoNot) {
    struct Case {
        const char* tag;
        bool falls;
    };
    // Both cases use the same scene and speed and differ in the tag alone, so the tag must account
    // for any difference in outcome.
    for (const Case& c : {Case{Constants::PLAYER_TAG, true}, Case{"Untagged", false}}) {
        Node* ground = Ground();
        Node* post = Post(Vec3(6, 0, 0));
        Node* car = Car(c.tag, Vec3(0, 0.05f, 0), 12.f);
        Seconds(3.0);
        auto* light = post->GetComponent<svetofor>();
        EXPECT_EQ(light->triggered, c.falls) << c.tag;
        EXPECT_EQ(post->GetComponent<Rigidbody>() != nullptr, c.falls) << c.tag;
        // This is the cosine of the post's lean: below 0.5 means tipped by more than 60 degrees,
        // above 0.999 less than about 3.
        float tilt = glm::dot(post->up(), Vec3(0, 1, 0));
        if (c.falls) {
            EXPECT_LT(tilt, 0.5f) << "the post still stands";
            EXPECT_GT(car->position().x, 12.f) << "the post stopped the car dead";
        } else {
            EXPECT_GT(tilt, 0.999f);
            // A standing post blocks the car's front near x = 5.8, which leaves its node near 3.8,
            // so it cannot have passed 6.
            EXPECT_LT(car->position().x, 6.f);
        }
        // All three nodes go before the next case, whose post and car are placed at the same spots
        // and would otherwise overlap them.
        for (Node* n : {ground, post, car}) Node::Destroy(n);
        Frames(2);
    }
}

TEST_F(StreetProps, ATrafficLightHitTwiceGetsOneBody) {
    Ground();
    Node* post = Post(Vec3(6, 0, 0));
    Car(Constants::PLAYER_TAG, Vec3(0, 0.05f, 0), 10.f);
    // At 10 m/s the front needs about 0.4 s to reach the post, so 0.6 s is enough for the first
    // hit and leaves the light triggered before the second car appears.
    Seconds(0.6);
    ASSERT_TRUE(post->GetComponent<svetofor>()->triggered);
    // Hit again, now that it is a body.
    Car(Constants::PLAYER_TAG, post->position() + Vec3(-4, 0.6f, 0), 10.f);
    Seconds(1.5);
    // The second hit may add neither another Rigidbody nor another log line; both counts cover the
    // two hits together.
    EXPECT_EQ(post->GetComponents<Rigidbody>().size(), 1u);
    EXPECT_EQ(log->Count("knocked over"), 1);
}

class Screens : public testing::EngineFixture {
protected:
    // The texture's name serves as the picture's identity: Shown reads it back through the sprite
    // on the image.
    std::shared_ptr<Sprite> Picture(const char* name) {
        auto t = Texture2D::Create(4, 4);
        t->name = name;
        return Sprite::Create(t);
    }
    TVImageChanger* changer = nullptr;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
    MeshRenderer* screen = nullptr;

    // The changer is added to an inactive node, which is activated only once timings, sprites and
    // screens are set, so it does not start half configured. One holder has an image with a canvas
    // group and the other only a mesh renderer, which covers both kinds of screen. Each call
    // points the fixture's members at a new set of nodes.
    void Make(std::vector<std::shared_ptr<Sprite>> sprites) {
        Node* tv = Node::Create("Screen");
        image = tv->AddComponent<Image>();
        group = tv->AddComponent<CanvasGroup>();
        group->alpha = 0.f;
        screen = Node::Create("Face")->AddComponent<MeshRenderer>();
        screen->SetSharedMaterial(Material::Create("Vorn/Unlit"));
        Node* n = Node::Create("Screens");
        n->SetActive(false);
        changer = n->AddComponent<TVImageChanger>();
        changer->fadeSeconds = 0.5f;
        changer->holdSeconds = 1.f;
        changer->sprites = std::move(sprites);
        TVHolder a;
        a.image = Handle<Image>(image);
        a.group = Handle<CanvasGroup>(group);
        TVHolder b;
        b.screen = Handle<MeshRenderer>(screen);
        changer->televisors = {a, b};
        n->SetActive(true);
    }
    // The picture on show at each hold, over n cycles of fade in, hold, fade out (2 s each).
    std::vector<std::string> Shown(int n) {
        std::vector<std::string> out;
        // With fades of 0.5 s and a hold of 1 s, the hold lasts from 0.5 to 1.5 s, so 1.0 s is its
        // middle. Steps of 2 s then land in the middle of each following hold. Call this at the
        // start of a cycle; on return the time is again mid-hold, one picture after the last one
        // recorded.
        Seconds(1.0);  // into the first hold
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(changer->stage, TVStage::HOLD);
            EXPECT_NEAR(group->alpha, 1.f, 1e-4f);
            out.push_back(image->sprite ? image->sprite->texture->name : "");
            Seconds(2.0);
        }
        return out;
    }
};

TEST_F(Screens, TwoPicturesAlternateAndTheScreensFadeBetweenThem) {
    Make({Picture("A"), Picture("B")});
    Frames(1);
    EXPECT_EQ(changer->stage, TVStage::FADE_IN);
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_LT(group->alpha, 0.2f);
    auto shown = Shown(4);
    EXPECT_EQ(shown, (std::vector<std::string>{"A", "B", "A", "B"}));
    // The mesh screen follows: its own material shows the picture at the screen's brightness.
    MaterialPtr m = screen->GetMaterial(0);
    // Shown(4) leaves the changer in its fifth hold, so the alternation has come round to A again.
    EXPECT_EQ(m->GetTexture(Material::MAIN_TEXTURE)->name, "A");
    EXPECT_NEAR(m->color().r, 1.f, 1e-4f);
    Seconds(1.3);  // half way through the fade out
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_LT(group->alpha, 1.f);
    EXPECT_NEAR(m->color().r, group->alpha, 0.05f);
}

TEST_F(Screens, OnePictureKeepsShowingAndNoneShowsNothing) {
    Make({Picture("Only")});
    EXPECT_EQ(Shown(3), (std::vector<std::string>{"Only", "Only", "Only"}));
    // From here changer refers to the second set, while the first set stays in the scene and keeps
    // running.
    Make({});
    Seconds(5.0);  // runs its stages without a picture, and without trouble
    EXPECT_FALSE(changer->targetSprite);
}

TEST_F(Screens, ThreePicturesNeverRepeatTheOneJustShown) {
    Make({Picture("A"), Picture("B"), Picture("C")});
    auto shown = Shown(12);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << i;
    // Twelve holds have to bring up all three pictures; merely alternating between two would
    // satisfy the loop above but fail here.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 3u);
}

class Props : public testing::EngineFixture {};

TEST_F(Props, AScrollingTextureRunsWithGameTimeWhileItsRendererIsOn) {
    auto* r = Node::Create("Band")->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Vorn/Scrolling"));
    auto* scroll = r->node()->AddComponent<MovingTexture>();
    scroll->scrollSpeed = 0.25f;
    Seconds(2.0);
    Vec2 at = MovingTexture::GetTextureOffset(*r->GetMaterial(0), "_AlbedoTex");
    EXPECT_EQ(at.x, 0.f);
    // The expected offset comes from the game clock rather than from the 2 s just run. At a time
    // of 2.0 it is -0.5.
    EXPECT_NEAR(at.y, -float(Time::time) * 0.25f, 1e-4f);
    r->SetEnabled(false);
    Seconds(1.0);
    EXPECT_EQ(MovingTexture::GetTextureOffset(*r->GetMaterial(0), "_AlbedoTex"), at);
}

TEST_F(Props, ABillboardFacesItsTargetFromItsReferencePoint) {
    Node* target = Node::Create("Camera");
    target->SetPosition(Vec3(10, 1, 0));
    Node* parent = Node::Create("Turned");
    // The turned parent makes local and world rotation differ by 70 degrees, so a sign that set
    // its local rotation from a world direction would miss the target.
    parent->SetRotation(QuatFromEuler({0, 70, 0}));
    Node* sign = Node::Create("Sign", parent);
    sign->SetPosition(Vec3(0, 1, 0));
    auto* b = sign->AddComponent<CanvasBillboard>();
    b->lookTransform = Handle<Node>(target);
    Frames(1);
    EXPECT_GT(glm::dot(sign->forward(), Vec3(1, 0, 0)), 0.999f);
    // From a custom reference point the panel takes that point's line of sight instead.
    Node* from = Node::Create("From");
    from->SetPosition(Vec3(10, 1, -10));
    b->useCustomTransform = true;
    b->customTransform = Handle<Node>(from);
    Frames(1);
    // From (10,1,-10) to the target at (10,1,0) the line of sight is +z, although the sign itself
    // still stands at the origin side, where the direct line would be +x.
    EXPECT_GT(glm::dot(sign->forward(), Vec3(0, 0, 1)), 0.999f);
}

TEST_F(Props, AReflectionSetUpIsCopiedOntoAnObjectOnlyWhenBothAreThere) {
    Node* setup = Node::Create("ReflectionSetUp");
    Node::Create("Probe", setup)->localPosition = Vec3(0, 2, 0);
    // The template is inactive, yet the copy is expected to be active in the hierarchy, so
    // ApplyReflection has to switch it on.
    setup->SetActive(false);
    auto* manager = Node::Create("Reflections")->AddComponent<ReflectionManager>();
    Node* car = Node::Create("Car");
    EXPECT_EQ(manager->ApplyReflection(car), nullptr);  // no template yet
    manager->reflectionTemplate = Handle<Node>(setup);
    EXPECT_EQ(manager->ApplyReflection(nullptr), nullptr);
    Node* copy = manager->ApplyReflection(car);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), car);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_TRUE(copy->Find("Probe"));
    EXPECT_NE(copy, setup);
}

TEST_F(Props, ColliderDeletorStripsTheNodeAndItsChildren) {
    Node* n = Node::Create("Decoration");
    n->AddComponent<BoxCollider>();
    Node* child = Node::Create("Part", n);
    child->AddComponent<SphereCollider>();
    child->SetActive(false);
    Node* other = Node::Create("Wall");
    other->AddComponent<BoxCollider>();
    n->AddComponent<ColliderDeletor>();
    Frames(2);
    // Passing true includes inactive children; without it the collider on the inactive Part would
    // go unseen and the check would prove less.
    EXPECT_TRUE(n->GetComponentsInChildren<Collider>(true).empty());
    EXPECT_TRUE(other->GetComponent<BoxCollider>());
}

TEST_F(Props, DestroyAfterRemovesItsNodeOnTime) {
    Node* n = Node::Create("Debris");
    auto* d = n->AddComponent<destroyAfter>();
    d->destroyTime = 1.5f;
    // A handle can be tested after its node is gone, which a raw pointer cannot. The two checks
    // fall at 1.4 s and 1.6 s, either side of the 1.5 s limit.
    Handle<Node> h(n);
    Seconds(1.4);
    EXPECT_TRUE(h);
    Seconds(0.2);
    EXPECT_FALSE(h);
}

}  // namespace
}  // namespace vorn
