/*
 * Awake turns the node into a canvas with a scale of 1, so that screen rectangles can be used as
 * they are. LateUpdate then follows the event system's selection, creating the ring child the
 * first time it is needed and afterwards only hiding, restyling and moving it.
 */
#include "engine/ui/FocusRing.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace vorn {
namespace {

// Round widgets draw a plain (not sliced) square picture.
bool IsRound(const Node* target) {
    auto* sel = target->GetComponent<Selectable>();
    const Image* img = nullptr;
    // The graphic the widget names as its target decides its shape; an Image on the node itself is
    // the fallback.
    if (sel) img = dynamic_cast<const Image*>(sel->targetGraphic.Get());
    if (!img) img = target->GetComponent<Image>();
    if (!img || img->type != ImageType::Simple) return false;
    const Vec2 size = RectTransform::ScreenRectOf(target).size();
    // Up to 5% difference still counts as square: 100 by 96 passes, 100 by 90 does not.
    return size.x > 0.f && std::abs(size.x - size.y) <= 0.05f * size.x;
}

}  // namespace

void FocusRing::Awake() {
    auto* canvas = node()->GetComponent<Canvas>();
    if (!canvas) canvas = node()->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->scaleFactor = 1.f;
    canvas->sortingOrder = 30000;  // above every screen and dialog
    if (!node()->GetComponent<RectTransform>()) node()->AddComponent<RectTransform>();
}

void FocusRing::LateUpdate() {
    EventSystem* es = EventSystem::current();
    Node* selected = es ? es->currentSelectedGameObject() : nullptr;
    const bool show = selected && es->navigationActive() && selected->activeInHierarchy();
    Node* r = ring.Get();
    if (!show) {
        if (r) r->SetActive(false);
        shownOn = {};
        return;
    }
    if (!r) {
        r = Node::Create("FocusRing", node());
        auto* rt = r->AddComponent<RectTransform>();
        // Anchors and pivot share the lower-left corner, so anchoredPosition is that corner in
        // pixels.
        rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0.f);
        auto* img = r->AddComponent<Image>();
        // The ring lies above the widget and would otherwise catch its pointer hits.
        img->raycastTarget = false;
        ring = Handle<Node>(r);
    }
    auto* img = r->GetComponent<Image>();
    const bool round = IsRound(selected);
    img->sprite = round && roundRingSprite ? roundRingSprite : ringSprite;
    img->type = round || !ringSprite ? ImageType::Simple : ImageType::Sliced;
    img->border = ringBorder;
    img->color = color;
    const UiRect screen = RectTransform::ScreenRectOf(selected);
    auto* rt = r->GetComponent<RectTransform>();
    // With a margin of 6, a 200 by 40 widget at (100, 50) gets a 212 by 52 ring at (94, 44).
    rt->anchoredPosition = screen.min - Vec2(margin);
    rt->sizeDelta = screen.size() + Vec2(2.f * margin);
    r->SetActive(true);
    shownOn = Handle<Node>(selected);
}

}  // namespace vorn
