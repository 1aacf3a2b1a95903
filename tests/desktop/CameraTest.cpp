// Camera, projector and light queries that need no window.
#include <gtest/gtest.h>

#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class CameraTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Fixes the size that the expected pixels rely on: the middle is (640, 360) and the aspect
        // is 16:9.
        Screen::SetSize(1280, 720);
    }
    // An unturned camera looks along +z, which is why tests place it at a negative z to see the
    // origin.
    Camera* MakeCamera(const char* name, Vec3 at = Vec3(0.f)) {
        Node* n = Node::Create(name);
        n->localPosition = at;
        return n->AddComponent<Camera>();
    }
};

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, PointAheadLandsInTheMiddleOfTheScreenAtItsDistance) {
    Camera* cam = MakeCamera("Cam", {0, 0, -10});
    // The third value is the distance ahead of the camera in world units, here from z = -10 to 0,
    // and not a depth between 0 and 1.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {640, 360, 10});
    // Up and right in the world are up and right on the screen.
    Vec3 p = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_GT(p.x, 640.f);
    EXPECT_GT(p.y, 360.f);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    Camera* cam = MakeCamera("Cam", {2, 3, -4});
    cam->node()->SetEulerAngles({20.f, -35.f, 0.f});
    // Covers two opposite corners of the screen, near and far distances. The tolerance is wider
    // than the default because rounding adds up over the way there and back.
    for (Vec3 s :
         {Vec3(0, 0, 1), Vec3(1280, 720, 50), Vec3(100, 600, 3.5f), Vec3(640, 360, 0.3f)}) {
        Vec3 world = cam->ScreenToWorldPoint(s);
        ExpectNear(cam->WorldToScreenPoint(world), s, 2e-2f);
    }
    // The same camera, still turned, has to pass with parallel rays as well.
    cam->orthographic = true;
    cam->orthographicSize = 4.f;
    Vec3 s(200, 500, 7);
    ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, 2e-2f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    Camera* cam = MakeCamera("Cam", {0, 0, -10});
    cam->orthographic = true;
    cam->orthographicSize = 2.f;
    // With a size of 2 the view reaches 2 units up from the middle, so y = 2 lands on the top
    // edge. Sideways it reaches 2 * 16 / 9 = 3.56 units, which is the right edge at 1280.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 2, 0}).y, 720.f, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({2.f * 16.f / 9.f, 0, 0}).x, 1280.f, 1e-2f);
}

TEST_F(CameraTest, RayThroughTheMiddleRunsAlongTheCamerasForwardFromTheNearPlane) {
    Camera* cam = MakeCamera("Cam", {1, 2, 3});
    cam->node()->SetEulerAngles({0.f, 90.f, 0.f});  // facing +x
    Ray r = cam->ScreenPointToRay({640, 360});
    ExpectNear(r.direction, {1, 0, 0});
    // The ray starts on the near plane and not at the camera, so its origin is moved along +x by
    // that distance.
    ExpectNear(r.origin, Vec3(1 + cam->nearClipPlane, 2, 3));
}

TEST_F(CameraTest, ViewportFollowsTheTargetTextureAndTheRect) {
    Camera* cam = MakeCamera("Cam");
    // Fractions of the screen: 0.5 * 1280 = 640 for both x and width, and 0.5 * 720 = 360 for the
    // height.
    cam->rect = {0.5f, 0.f, 0.5f, 0.5f};
    RectInt r = cam->pixelRect();
    EXPECT_EQ(r.x, 640);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 360);
    cam->rect = {0.f, 0.f, 1.f, 1.f};
    // A target texture takes the place of the screen as the base for size and aspect: 256 / 128 =
    // 2.
    cam->targetTexture = RenderTexture::Create(256, 128);
    EXPECT_EQ(cam->pixelWidth(), 256);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
}

TEST_F(CameraTest, CustomProjectionStaysUntilReset) {
    Camera* cam = MakeCamera("Cam");
    Mat4 mirrored = cam->projectionMatrix() * glm::scale(Mat4(1.f), Vec3(-1, 1, 1));
    cam->SetProjectionMatrix(mirrored);
    cam->fieldOfView = 30.f;  // no effect while a custom matrix is set
    EXPECT_EQ(cam->projectionMatrix(), mirrored);
    cam->ResetProjectionMatrix();
    // The field of view set while the custom matrix was active takes effect from here on.
    EXPECT_EQ(cam->projectionMatrix(), cam->CalculateProjection(cam->aspect()));
}

TEST_F(CameraTest, CullDistanceZeroMeansTheFarPlane) {
    Camera* cam = MakeCamera("Cam");
    cam->farClipPlane = 800.f;
    cam->layerCullDistances[8] = 100.f;
    // Lies beyond the far plane, so the answer is cut back to 800. Layer 0 was left alone and
    // shows the meaning of zero.
    cam->layerCullDistances[9] = 5000.f;
    EXPECT_FLOAT_EQ(cam->CullDistance(8), 100.f);
    EXPECT_FLOAT_EQ(cam->CullDistance(9), 800.f);
    EXPECT_FLOAT_EQ(cam->CullDistance(0), 800.f);
    // A layer number this high has to give the far plane too.
    EXPECT_FLOAT_EQ(cam->CullDistance(40), 800.f);
}

TEST_F(CameraTest, MainIsTheFirstRunningCameraTaggedMainCamera) {
    // Made first but without the tag, so being first is not enough to become the main camera.
    Camera* other = MakeCamera("Other");
    Camera* a = MakeCamera("A");
    a->node()->tag = Camera::MAIN_CAMERA_TAG;
    Camera* b = MakeCamera("B");
    b->node()->tag = Camera::MAIN_CAMERA_TAG;
    Frames(1);
    EXPECT_EQ(Camera::main(), a);
    // The answer follows at once, with no frame in between. Disabling the component and
    // deactivating its node both take a camera out.
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->node()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
}

TEST_F(CameraTest, CamerasDrawInDepthOrderThenSceneOrder) {
    Camera* late = MakeCamera("Late");
    late->depth = 5.f;
    Camera* first = MakeCamera("First");
    first->depth = -1.f;
    Camera* second = MakeCamera("Second");
    second->depth = -1.f;
    // Depth decides first, so the camera made first draws last; the two at -1 keep the order in
    // which they were made.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{first, second, late}));
}

TEST_F(CameraTest, ProjectorCoversWhatIsInFrontOfItAndANegativeSizeMirrors) {
    Node* n = Node::Create("Brush");
    n->localPosition = {0, 0, -1};
    auto* p = n->AddComponent<Projector>();
    p->orthographic = true;
    p->orthographicSize = 0.5f;
    // Maps a world point into the projector's volume, where what it covers lies between -1 and 1
    // on each axis after the division by w.
    auto clip = [&](Vec3 w) {
        Vec4 c = p->ViewProjection() * Vec4(w, 1.f);
        return Vec3(c) / c.w;
    };
    Vec3 inside = clip({0.25f, 0.f, 0.f});
    // 0.25 of a half size of 0.5 is 0.5, halfway from the middle to the edge.
    EXPECT_NEAR(inside.x, 0.5f, 1e-4f);
    EXPECT_LT(std::abs(inside.z), 1.f);
    EXPECT_GT(std::abs(clip({0.f, 0.f, -5.f}).z), 1.f);  // behind the projector
    p->orthographicSize = -0.5f;
    EXPECT_NEAR(clip({0.25f, 0.f, 0.f}).x, -0.5f, 1e-4f);
    EXPECT_NEAR(clip({0.f, 0.25f, 0.f}).y, 0.5f, 1e-4f);  // mirrored left-right only
}

TEST_F(CameraTest, AllLightsListsOnlyRunningLights) {
    auto* on = Node::Create("On")->AddComponent<Light>();
    auto* off = Node::Create("Off")->AddComponent<Light>();
    // Disabled before any frame runs, and it must already be missing from the list.
    off->SetEnabled(false);
    EXPECT_EQ(Light::AllLights(), std::vector<Light*>{on});
}

}  // namespace
}  // namespace vorn
