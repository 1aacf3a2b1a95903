#include "interactive/InteractiveCanvas.h"

#include <algorithm>
#include <vector>

#include "engine/Operations.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "interactive/InteractiveThumb.h"

namespace vorn {

void InteractiveCanvas::OnDisable() {
    StopAllRoutines();
}

bool InteractiveCanvas::IsThumbShown(const InteractiveThumb* thumb) const {
    return objects.count(thumb) > 0;
}

Node* InteractiveCanvas::ShowInteractive(InteractiveThumb* thumb, const NodeTemplate& templ) {
    if (auto it = objects.find(thumb); it != objects.end()) return it->second.second.Get();
    const NodeTemplate& use = templ ? templ : defaultThumbTemplate;
    Node* parent = container ? container.Get() : node();
    Node* element = use ? Node::Instantiate(*use, parent) : nullptr;
    // Named after its thumb without blanks ("Thumb Hood" -> "ThumbHood"), so a scripted click
    // can find it.
    if (element && thumb) {
        element->name.clear();
        for (char ch : thumb->node()->name)
            if (ch != ' ') element->name += ch;
    }
    objects[thumb] = {Handle<InteractiveThumb>(thumb), Handle<Node>(element)};
    return element;
}

bool InteractiveCanvas::DestroyInteractive(InteractiveThumb* thumb) {
    auto it = objects.find(thumb);
    if (it == objects.end()) return false;
    if (Node* element = it->second.second.Get()) Node::Destroy(element);
    objects.erase(it);
    return true;
}

Camera* InteractiveCanvas::GetActiveCamera() {
    Camera* c = activeCamera.Get();
    // The cached camera is kept while it is enabled and its node is active; otherwise a new search
    // runs, which may find none.
    if (c && c->enabled() && c->node()->activeInHierarchy()) return c;
    c = Node::FindObjectOfType<Camera>();
    activeCamera = Handle<Camera>(c);
    return c;
}

void InteractiveCanvas::LateUpdate() {
    if (objects.empty()) return;
    Camera* cam = GetActiveCamera();
    if (!cam) return;
    Canvas* root = GetComponent<Canvas>();
    const float scale = root ? std::max(root->ScaleFactor(), 1e-3f) : 1.f;
    const Vec3 camPos = cam->node()->position();
    const Vec3 forward = cam->node()->forward();
    struct Placed {
        RectTransform* rt;
        Vec2 at;
        float depth;
    };
    std::vector<Placed> placed;
    for (auto it = objects.begin(); it != objects.end();) {
        InteractiveThumb* thumb = it->second.first.Get();
        Node* element = it->second.second.Get();
        if (!thumb) {
            if (element) Node::Destroy(element);
            it = objects.erase(it);
            continue;
        }
        ++it;
        if (!element) continue;
        Node* anchor = thumb->selfTransform ? thumb->selfTransform.Get() : thumb->node();
        Vec3 p = cam->WorldToScreenPoint(anchor->position());
        const float depth = glm::dot(forward, anchor->position() - camPos);
        if (depth < 0.f) p.y = float(Screen::height()) * 2.f;
        if (auto* rt = element->GetComponent<RectTransform>()) {
            rt->anchorMin = rt->anchorMax = Vec2(0.f);
            rt->anchoredPosition = Vec2(p.x, p.y) / scale;
            if (depth >= 0.f) placed.push_back({rt, Vec2(p.x, p.y), depth});
        }
    }
    if (minSeparation <= 0.f || placed.size() < 2) return;
    // Nearest first: each keeps its place unless a nearer one already holds it.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    for (size_t i = 1; i < placed.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            if (placed[j].depth < 0.f) continue;  // set aside itself
            if (glm::length(placed[i].at - placed[j].at) >= minSeparation) continue;
            placed[i].rt->anchoredPosition = Vec2(placed[i].at.x, Screen::height() * 2.f) / scale;
            placed[i].depth = -1.f;
            break;
        }
}

void InteractiveCanvas::ApplyAlpha() {
    for (auto& [key, entry] : objects)
        if (InteractiveThumb* t = entry.first.Get()) t->SetAlpha(interactiveUIAlpha);
}

// Blends linearly: from 0.01 to 0.8 over 0.5 seconds, the alpha at 0.25 seconds is 0.405. The
// duration must be above zero, because the first pass divides by it.
Routine InteractiveCanvas::Fade(float from, float to, float seconds) {
    float timer = 0.f;
    while (timer <= seconds) {
        interactiveUIAlpha = from + (to - from) * timer / seconds;
        ApplyAlpha();
        co_await WaitSeconds(std::max(Time::deltaTime, 1e-4f));
        timer += Time::deltaTime;
    }
}

void InteractiveCanvas::SetInteractiveUIVisible(bool visible) {
    StopAllRoutines();
    // A highlight cut short ends with it, so the next request may highlight again.
    highlighted = false;
    // Starting from the current alpha lets a fade that was cut short turn round without a jump.
    StartRoutine(Fade(interactiveUIAlpha, visible ? MAX_ALPHA : MIN_ALPHA, FADE_TIME));
}

void InteractiveCanvas::HighlightInteractiveElements() {
    // Requests are dropped while a highlight runs, about eight seconds: two half-second fades and
    // seven seconds between them.
    if (highlighted) return;
    StartRoutine(Highlight());
}

Routine InteractiveCanvas::Highlight() {
    highlighted = true;
    co_await NextFrame();
    co_await Fade(MIN_ALPHA, MAX_ALPHA, FADE_TIME);
    co_await WaitSeconds(HIGHLIGHT_TIME);
    co_await Fade(MAX_ALPHA, MIN_ALPHA, FADE_TIME);
    highlighted = false;
}

const OperationTable& InteractiveCanvas::Operations() {
    static const OperationTable table{
        Bind("SetInteractiveUIVisible", &InteractiveCanvas::SetInteractiveUIVisible),
        Bind("HighlightInteractiveElements", &InteractiveCanvas::HighlightInteractiveElements),
    };
    return table;
}

}  // namespace vorn
