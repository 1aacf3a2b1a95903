/*
 * Compares computed rectangles with values worked out by hand, in screen pixels with y growing
 * upwards. The first tests check how anchors, pivot, canvas scale and local scale turn a
 * RectTransform into a screen rectangle. The last two check layout groups, which overwrite their
 * children's placement when UI::RebuildLayouts runs, so that call has to come after the children
 * are set up and before any rectangle is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestKit.h"
#include "engine/ui/LayoutGroup.h"

namespace vorn {
namespace {

using namespace uitest;

class Layout : public UiFixture {};

// One row of the anchor table; what is printed when a check fails, to tell the rows apart.
struct AnchorCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect expected;  // screen pixels, 1280 x 720 screen, parent 400 x 200 at (100, 100)
};

// The size is the anchor span times the parent's size plus sizeDelta, and the pivot point sits at
// anchoredPosition from the anchors. With 10 px margins the width is 400 - 20 = 380, centred on x
// 300, giving 110 to 490. For the top-left case the pivot is at (100 + 5, 300 - 5) and the 40 x 30
// box hangs right and down from it, giving (105, 265) to (145, 295).
TEST_F(Layout, AnchorsPivotAndSizeDeltaGiveTheScreenRectangle) {
    const AnchorCase cases[] = {
        {"centred fixed size",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {{250, 175}, {350, 225}}},
        {"stretched with no margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {{100, 100}, {500, 300}}},
        {"stretched with 10 px margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {{110, 110}, {490, 290}}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {5, -5},
         {40, 30},
         {{105, 265}, {145, 295}}},
        {"bottom-right, pivot at the rectangle's bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {0, 0},
         {60, 20},
         {{440, 100}, {500, 120}}},
        {"horizontal strip across the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 50},
         {{100, 250}, {500, 300}}},
    };
    Node* canvas = Canvas1280();
    Node* parent = MakeRect(canvas, "Parent", Vec2(0.f), Vec2(100, 100), Vec2(400, 200));
    // With the pivot at the bottom left, the position set next is the parent's lower corner, so it
    // covers (100, 100) to (500, 300).
    parent->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    parent->GetComponent<RectTransform>()->anchoredPosition = Vec2(100, 100);
    Node* child = Node::Create("Child", parent);
    auto* rt = child->AddComponent<RectTransform>();
    // The same child is reused, so each row has to set all five properties or values from the
    // previous row would leak in.
    for (const auto& c : cases) {
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        const UiRect r = rt->ScreenRect();
        EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3) << c.what;
        EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3) << c.what;
        EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3) << c.what;
        EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3) << c.what;
    }
}

// The width and height ratios are taken against 1280 x 720 and blended by match. At 2560 x 720
// they are 2 and 1, and halfway between their logarithms is the square root of 2, not 1.5. When
// the screen keeps the reference shape both ratios are equal and match makes no difference.
TEST_F(Layout, CanvasScalesTheReferenceResolutionToTheScreen) {
    struct Case {
        int w, h;
        float match;
        float scale;
    } cases[] = {
        {1280, 720, 0.5f, 1.f},
        {2560, 1440, 0.5f, 2.f},
        {2560, 720, 0.f, 2.f},              // match width
        {2560, 720, 1.f, 1.f},              // match height
        {2560, 720, 0.5f, std::sqrt(2.f)},  // halfway in log space
        {640, 360, 0.5f, 0.5f},
    };
    Node* canvasNode = Canvas1280();
    auto* canvas = canvasNode->GetComponent<Canvas>();
    Node* box = MakeRect(canvasNode, "Box", Vec2(1.f), Vec2(0.f), Vec2(100, 100));
    // Anchor and pivot are both the top-right corner, so the box's upper corner coincides with the
    // screen's whatever the scale.
    box->GetComponent<RectTransform>()->pivot = Vec2(1.f);
    for (const auto& c : cases) {
        Screen::SetSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4) << c.w << "x" << c.h << " " << c.match;
        // A box pinned to the top-right corner stays there at every size, scaled.
        const UiRect r = RectTransform::ScreenRectOf(box);
        EXPECT_NEAR(r.max.x, float(c.w), 1e-2);
        EXPECT_NEAR(r.max.y, float(c.h), 1e-2);
        EXPECT_NEAR(r.size().x, 100.f * c.scale, 1e-2);
    }
}

TEST_F(Layout, LocalScaleScalesAroundThePivot) {
    Node* canvas = Canvas1280();
    Node* box = MakeRect(canvas, "Box", Vec2(0.5f), Vec2(0.f), Vec2(100, 100));
    // The pivot is at the screen centre (640, 360). Doubled width reaches 100 px to each side,
    // giving 540 to 740, and halved height reaches 25 px, giving 335 to 385.
    box->localScale = Vec3(2.f, 0.5f, 1.f);
    const UiRect r = RectTransform::ScreenRectOf(box);
    EXPECT_NEAR(r.min.x, 540.f, 1e-3);
    EXPECT_NEAR(r.max.x, 740.f, 1e-3);
    EXPECT_NEAR(r.min.y, 335.f, 1e-3);
    EXPECT_NEAR(r.max.y, 385.f, 1e-3);
}

TEST_F(Layout, VerticalLayoutGroupStacksActiveChildrenFromTheTop) {
    Node* canvas = Canvas1280();
    Node* column = MakeRect(canvas, "Column", Vec2(0.f), Vec2(0.f), Vec2(300, 400));
    column->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    // The order is left, right, top, bottom, as the expected edges below show.
    group->padding = {5, 5, 20, 0};
    // Without forced expansion the children keep their own heights of 40 and 60 instead of sharing
    // out the spare space.
    group->childForceExpandHeight = false;
    group->childControlWidth = true;
    Node* a = MakeRect(column, "A", Vec2(0.f), Vec2(0.f), Vec2(50, 40));
    Node* hidden = MakeRect(column, "Hidden", Vec2(0.f), Vec2(0.f), Vec2(50, 40));
    Node* b = MakeRect(column, "B", Vec2(0.f), Vec2(0.f), Vec2(50, 60));
    hidden->SetActive(false);
    // No frame runs in this test, so the layout is brought up to date by hand.
    UI::RebuildLayouts();
    const UiRect ra = RectTransform::ScreenRectOf(a), rb = RectTransform::ScreenRectOf(b);
    EXPECT_NEAR(ra.max.y, 380.f, 1e-3);  // below the 20 px top padding
    EXPECT_NEAR(ra.min.y, 340.f, 1e-3);
    // Counting down from 400: A takes 380 to 340 and B starts 10 px lower at 330. A slot kept for
    // the hidden child would push B further down.
    EXPECT_NEAR(rb.max.y, 330.f, 1e-3);  // 10 px spacing, the hidden child skipped
    EXPECT_NEAR(rb.min.y, 270.f, 1e-3);
    EXPECT_NEAR(ra.min.x, 5.f, 1e-3);
    EXPECT_NEAR(ra.max.x, 295.f, 1e-3);  // width controlled: padded full width
}

TEST_F(Layout, GridWithFixedColumnsWrapsIntoRowsAndFitterSizesTheContent) {
    Node* canvas = Canvas1280();
    // The height of 10 is a placeholder that the fitter replaces with two rows of 50 and a 10 px
    // gap, 110.
    Node* grid = MakeRect(canvas, "Grid", Vec2(0.f, 1.f), Vec2(0.f), Vec2(500, 10));
    grid->GetComponent<RectTransform>()->pivot = Vec2(0.f, 1.f);
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 10};
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    grid->AddComponent<ContentSizeFitter>();
    Node* cells[5];
    // The 1 x 1 size is overwritten by cellSize when the layout is rebuilt.
    for (int i = 0; i < 5; ++i) cells[i] = MakeRect(grid, "Cell", Vec2(0.f), Vec2(0.f), Vec2(1, 1));
    UI::RebuildLayouts();
    EXPECT_NEAR(RectTransform::LocalRectOf(grid).size().y, 110.f, 1e-3);  // two rows
    // Index 4 with three columns is row 1, column 1, so it starts at x 100 + 10 = 110, and its top
    // is 50 + 10 = 60 px below the grid's.
    const UiRect c4 = RectTransform::ScreenRectOf(cells[4]);
    EXPECT_NEAR(c4.min.x, 110.f, 1e-3);         // second column
    EXPECT_NEAR(c4.max.y, 720.f - 60.f, 1e-3);  // second row
    EXPECT_NEAR(c4.size().x, 100.f, 1e-3);
}

}  // namespace
}  // namespace vorn
