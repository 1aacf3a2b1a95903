/*
 * Places a node's active children in rows, columns or grids by writing their anchors, sizeDelta
 * and anchoredPosition, and sizes nodes to their contents. RebuildAll runs the fitters first,
 * which ask a group or text for its preferred size, and then lets the groups arrange children
 * inside the resulting rectangles. Measuring and placing share the same helpers, so the size a
 * group asks for matches the one it fills. Positions count from the parent's top-left corner with
 * y down until PlaceChild converts them.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace vorn {
namespace {

// The size a child asks for: its text's preferred size, or its current rectangle.
Vec2 ChildSize(RectTransform* child) {
    // A text can enlarge its slot but not shrink it: a rectangle 80 wide with a preferred width of
    // 120 asks for 120.
    const Vec2 own = child->size();
    if (auto* t = child->GetComponent<Text>(); t && t->enabled())
        return {std::max(own.x, t->preferredWidth()), std::max(own.y, t->preferredHeight())};
    return own;
}

float AlignFraction(TextAnchor a, bool vertical) {
    const int i = vertical ? int(a) / 3 : int(a) % 3;
    return float(i) * 0.5f;  // 0 start (left/top), 0.5 middle, 1 end
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& c : node()->Children())
        if (c->activeSelf())
            if (auto* rt = c->GetComponent<RectTransform>()) out.push_back(rt);
    return out;
}

void LayoutGroup::PlaceChild(RectTransform* child, Vec2 pos, Vec2 size) {
    // With both anchors on one point, sizeDelta is the actual size and anchoredPosition counts
    // from the parent's top-left corner.
    child->anchorMin = child->anchorMax = Vec2(0.f, 1.f);
    child->sizeDelta = size;
    // anchoredPosition locates the pivot, with y up. For pos (10, 20), size (100, 40) and a
    // centred pivot it becomes (60, -40).
    child->anchoredPosition =
        Vec2(pos.x + child->pivot.x * size.x, -(pos.y + (1.f - child->pivot.y) * size.y));
}

void LayoutGroup::RebuildAll() {
    // Scene order visits parents before children, so nested groups see their final size.
    for (auto* fitter : Node::FindObjectsOfType<ContentSizeFitter>()) fitter->Fit();
    for (auto* group : Node::FindObjectsOfType<LayoutGroup>())
        if (group->IsRunning()) group->SetLayout();
}

Vec2 HorizontalOrVerticalLayoutGroup::Preferred(bool vertical) const {
    // These index Vec2 (0 is x, 1 is y), so one body serves rows and columns.
    const int main = vertical ? 1 : 0, cross = 1 - main;
    Vec2 total(0.f);
    auto children = LayoutChildren();
    for (auto* c : children) {
        const Vec2 s = ChildSize(c);
        total[main] += s[main];
        total[cross] = std::max(total[cross], s[cross]);
    }
    // Gaps lie only between children: three of width 50 with spacing 10 need 170 before padding.
    if (!children.empty()) total[main] += spacing * float(children.size() - 1);
    return total + Vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void HorizontalOrVerticalLayoutGroup::Arrange(bool vertical) {
    auto children = LayoutChildren();
    if (children.empty()) return;
    const int main = vertical ? 1 : 0, cross = 1 - main;
    const Vec2 area = RectTransform::LocalRectOf(node()).size() -
                      Vec2(padding.left + padding.right, padding.top + padding.bottom);
    // PlaceChild writes a size whatever these flags say; the control flags only decide whether
    // spare room may be added to it.
    const bool controlMain = vertical ? childControlHeight : childControlWidth;
    const bool controlCross = vertical ? childControlWidth : childControlHeight;
    const bool expandMain = vertical ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = vertical ? childForceExpandWidth : childForceExpandHeight;

    std::vector<Vec2> sizes;
    float used = spacing * float(children.size() - 1);
    for (auto* c : children) {
        sizes.push_back(ChildSize(c));
        used += sizes.back()[main];
    }
    // Clamped at 0, so children that need too much room keep their sizes and run past the end.
    float spare = std::max(0.f, area[main] - used);
    float gap = spacing;
    // With an area of 300, two children of 100 and spacing 20, 80 is spare. Controlled children
    // grow to 140 each; uncontrolled ones keep 100 and the gap becomes 100. Without expansion, or
    // with a single uncontrolled child, the spare room is left for the alignment below.
    if (expandMain && controlMain) {
        for (auto& s : sizes) s[main] += spare / float(children.size());
        spare = 0;
    } else if (expandMain && children.size() > 1) {
        gap += spare / float(children.size() - 1);
        spare = 0;
    }
    float pos = spare * AlignFraction(childAlignment, vertical);
    for (size_t i = 0; i < children.size(); ++i) {
        Vec2 size = sizes[i];
        if (controlCross && expandCross) size[cross] = area[cross];
        Vec2 at(0.f);
        at[main] = pos;
        // Negative for a child larger than the area, so a centred one overhangs both sides
        // equally.
        at[cross] = (area[cross] - size[cross]) * AlignFraction(childAlignment, !vertical);
        PlaceChild(children[i], Vec2(padding.left, padding.top) + at, size);
        pos += size[main] + gap;
    }
}

void GridLayoutGroup::GridShape(int& columns, int& rows) const {
    const int n = int(LayoutChildren().size());
    const int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = count;
    } else if (constraint == Constraint::FixedRowCount) {
        // Rounds up: 7 children in 3 rows need 3 columns.
        columns = std::max(1, (n + count - 1) / count);
    } else {
        const float width =
            RectTransform::LocalRectOf(node()).size().x - padding.left - padding.right;
        const float step = cellSize.x + spacing.x;
        // n columns have only n - 1 gaps, so one spacing is added before dividing: width 320,
        // cells of 100 and spacing 10 give 330 / 110 = 3.
        columns = step > 0 ? std::max(1, int(std::floor((width + spacing.x) / step))) : 1;
    }
    // Derived from the columns even for a fixed row count, which is therefore an upper bound: 4
    // children with 3 rows give 2 columns and 2 rows.
    rows = std::max(1, (n + columns - 1) / columns);
    if (n == 0) rows = 0;
}

Vec2 GridLayoutGroup::PreferredSize() const {
    int columns = 1, rows = 0;
    GridShape(columns, rows);
    const int n = int(LayoutChildren().size());
    // Counts only occupied columns, so 2 children in a 5-column grid ask for 2 cells of width.
    const int usedColumns = std::min(columns, std::max(n, 1));
    return {padding.left + padding.right + usedColumns * cellSize.x +
                std::max(0, usedColumns - 1) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void GridLayoutGroup::SetLayout() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    int columns = 1, rows = 1;
    GridShape(columns, rows);
    const Vec2 area = RectTransform::LocalRectOf(node()).size() -
                      Vec2(padding.left + padding.right, padding.top + padding.bottom);
    const int usedColumns = std::min(columns, int(children.size()));
    const Vec2 need(usedColumns * cellSize.x + (usedColumns - 1) * spacing.x,
                    rows * cellSize.y + (rows - 1) * spacing.y);
    // Aligns the block of cells as a whole; a partly filled last row still starts at the block's
    // left edge.
    const Vec2 start(std::max(0.f, area.x - need.x) * AlignFraction(childAlignment, false),
                     std::max(0.f, area.y - need.y) * AlignFraction(childAlignment, true));
    for (size_t i = 0; i < children.size(); ++i) {
        const int col = int(i) % columns, row = int(i) / columns;
        const Vec2 at(col * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
        PlaceChild(children[i], Vec2(padding.left, padding.top) + start + at, cellSize);
    }
}

void ContentSizeFitter::Fit() {
    if (!IsRunning()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vec2 want = rt->size();
    // An enabled layout group takes precedence over a text on the same node. With neither, the
    // current size is kept.
    if (auto* group = GetComponent<LayoutGroup>(); group && group->enabled()) {
        want = group->PreferredSize();
    } else if (auto* text = GetComponent<Text>()) {
        want = {text->preferredWidth(), text->preferredHeight()};
    }
    Vec2 size = rt->size();
    if (horizontalFit == FitMode::PreferredSize) size.x = want.x;
    if (verticalFit == FitMode::PreferredSize) size.y = want.y;
    rt->SetSize(size);
}

}  // namespace vorn
