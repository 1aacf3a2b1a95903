#include <gtest/gtest.h>

#include <cmath>

#include "UiTestKit.h"

namespace vorn {
namespace {

using namespace uitest;

class RotatedImages : public UiFixture {};

const UiDrawCommand* CommandOf(const UiDrawList& list, const Graphic* g) {
    for (const auto& c : list.commands)
        if (c.source == g) return &c;
    return nullptr;
}

TEST_F(RotatedImages, ANodeTurnedAboutTheDepthAxisTurnsItsImageAboutItsPivot) {
    Node* canvas = Canvas1280();
    Image* needle = Box(canvas, "Needle", {600, 300}, {20, 100});
    needle->node()->GetComponent<RectTransform>()->pivot = Vec2(0.5f, 0.f);
    Image* still = Box(canvas, "Dial", {100, 100}, {50, 50});
    // Euler z of -30 degrees: a clockwise turn on screen.
    needle->node()->SetEulerAngles(Vec3(0.f, 0.f, -30.f));
    Frames(1);
    UiDrawList list;
    UI::BuildDrawList(list);
    const UiDrawCommand* n = CommandOf(list, needle);
    const UiDrawCommand* s = CommandOf(list, still);
    ASSERT_TRUE(n && s);
    EXPECT_NEAR(n->rotation, -30.f * 3.14159265f / 180.f, 1e-4f);
    // The pivot is the bottom centre of the needle's rectangle, in screen pixels.
    const UiRect r = needle->ScreenRect();
    EXPECT_NEAR(n->pivot.x, r.center().x, 0.01f);
    EXPECT_NEAR(n->pivot.y, r.min.y, 0.01f);
    EXPECT_EQ(s->rotation, 0.f);
}

}  // namespace
}  // namespace vorn
