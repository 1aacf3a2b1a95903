#pragma once
// Automatic placement of a node's active children: in a row, in a column or in a grid.
//
// Layout groups set the rectangles of their children (anchors at the top-left corner) and are
// applied by UI::RebuildLayouts, which the event system runs before hit testing and the
// renderer before drawing, parents before children. ContentSizeFitter sizes a node to what its
// layout group or text needs (scroll-view contents).
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vorn {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void SetLayout() = 0;
    // The size the children need, padding included (canvas units).
    virtual Vec2 PreferredSize() const = 0;

    static void RebuildAll();

protected:
    std::vector<RectTransform*> LayoutChildren() const;
    // Places a child's top-left corner at `pos` (from the parent's top-left, y down) with `size`.
    static void PlaceChild(RectTransform* child, Vec2 pos, Vec2 size);
};

// Row (horizontal) or column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.f;
    bool childControlWidth = false;  // the group sets the children's width
    bool childControlHeight = false;
    bool childForceExpandWidth = true;  // share spare room among the children
    bool childForceExpandHeight = true;

protected:
    void Arrange(bool vertical);
    Vec2 Preferred(bool vertical) const;
};

class HorizontalLayoutGroup
    : public Behaviour<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void SetLayout() override { Arrange(false); }
    Vec2 PreferredSize() const override { return Preferred(false); }
};

class VerticalLayoutGroup : public Behaviour<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void SetLayout() override { Arrange(true); }
    Vec2 PreferredSize() const override { return Preferred(true); }
};

class GridLayoutGroup : public Behaviour<GridLayoutGroup, LayoutGroup> {
public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing{0.f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    Vec2 PreferredSize() const override;
    // Columns and rows for the current child count and width.
    void GridShape(int& columns, int& rows) const;
};

class ContentSizeFitter : public Behaviour<ContentSizeFitter> {
public:
    enum class FitMode { Unconstrained = 0, PreferredSize = 1 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

    void Fit();
};

}  // namespace vorn
