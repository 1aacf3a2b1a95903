#include "app/SceneKit.h"

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vorn::kit {

Node* MakeCanvas(std::string_view name, int sortingOrder) {
    Node* n = Node::Create(name);
    n->layer = 5;  // interface layer
    auto* rt = n->AddComponent<RectTransform>();
    rt->Stretch();
    auto* canvas = n->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = Vec2(1280.f, 720.f);
    canvas->matchWidthOrHeight = 0.5f;
    return n;
}

Node* MakeRect(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node* n = Node::Create(name, parent);
    n->layer = 5;
    n->AddComponent<RectTransform>()->Place(anchor, position, size);
    return n;
}

Node* MakeFill(Node* parent, std::string_view name) {
    Node* n = Node::Create(name, parent);
    n->layer = 5;
    n->AddComponent<RectTransform>()->Stretch();
    return n;
}

Image* MakeImage(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color) {
    Node* n = MakeRect(parent, name, anchor, position, size);
    auto* img = n->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* MakeText(Node* parent, std::string_view name, std::string_view text, Vec2 anchor,
               Vec2 position, Vec2 size, int fontSize, Color color) {
    Node* n = MakeRect(parent, name, anchor, position, size);
    auto* t = n->AddComponent<Text>();
    t->text = std::string(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

}  // namespace vorn::kit
