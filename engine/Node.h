#pragma once
// Scene nodes: name, tag, layer, active flags, ordered children, transform and components.
//
// A node is active in hierarchy when it and all its ancestors are active. Lookups skip inactive
// nodes unless they say otherwise. Destroy() is deferred to the end of the frame: the node stops
// running at once (OnDisable) and is removed before the next frame.
//
// Nodes created while no scene is being built or played (for example templates built by code)
// belong to no live scene and run no lifecycle until cloned into one with Instantiate.
#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Component;
class Scene;

class Node : public Object {
public:
    // Creates a node under parent, or at the root of the scene being built or played.
    static Node* Create(std::string_view name, Node* parent = nullptr);
    // A detached node tree, not in any scene: templates that Instantiate clones.
    static std::shared_ptr<Node> CreateTemplate(std::string_view name);

    // Clones node with its children and components (field values copied, handles inside the
    // template remapped to the copies) under parent or at the scene root.
    static Node* Instantiate(const Node& original, Node* parent = nullptr);
    static Node* Instantiate(const Node& original, const Vec3& position, const Quat& rotation,
                             Node* parent = nullptr);

    static void Destroy(Node* node);
    static void Destroy(Component* component);
    // The node (a root) survives scene changes.
    static void DontDestroyOnLoad(Node* node);

    Node(const Node&) = delete;
    Node() = default;
    ~Node() override;

    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void SetActive(bool value);
    Scene* scene() const { return ownerScene; }

    // Hierarchy
    Node* parent() const { return parentNode; }
    Node* root();
    int childCount() const { return int(children.size()); }
    Node* GetChild(int index) const;
    int GetSiblingIndex() const;
    // Moves the node to the end of its parent's children (drawn above its siblings).
    void SetAsLastSibling();
    void SetParent(Node* newParent, bool worldPositionStays = true);
    // Direct child by name, or a "a/b/c" path below this node (inactive children included).
    Node* Find(std::string_view path) const;
    bool IsChildOf(const Node* ancestor) const;
    const std::vector<std::shared_ptr<Node>>& Children() const { return children; }

    // Transform. The local values are plain fields, written directly. World values are cached
    // per node: a read checks the node's local values and its parent's cache stamp, so a node
    // that did not move reads as a lookup, and moving a node makes its whole subtree recompute
    // on the next read. Main thread only (reads fill the cache).
    Vec3 localPosition{0.f};
    Quat localRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale{1.f};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 eulerAngles() const;  // degrees
    void SetEulerAngles(const Vec3& degrees);
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    Mat4 localToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    void Translate(const Vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const Vec3& eulerDegrees);  // local space

    // Components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first in child order, this node first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Visit(
            [&](const Node& n) {
                if (found) return false;
                if (!includeInactive && !n.activeInHierarchy()) return false;
                found = n.GetComponent<T>();
                return !found;
            },
            includeInactive);
        return found;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Visit(
            [&](const Node& n) {
                if (!includeInactive && !n.activeInHierarchy()) return false;
                for (auto* t : n.GetComponents<T>()) out.push_back(t);
                return true;
            },
            includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parentNode)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

    // Named messages: every component of this node that handles the name gets the call, from
    // its operation table (engine/Operations.h) or else its OnMessage. Returns whether any
    // handled it. An inactive node ignores messages.
    bool SendMessage(std::string_view message, const std::any& arg = {});
    bool SendMessageUpwards(std::string_view message, const std::any& arg = {});
    bool BroadcastMessage(std::string_view message, const std::any& arg = {});

    // Scene-wide lookups (the active scene and nodes that survive scene changes). By type they
    // read the engine's per-type list rather than walk the scene, unless inactive nodes are
    // included; the results are the same either way, in hierarchy order.
    static Node* FindWithTag(std::string_view tag);
    static std::vector<Node*> FindAllWithTag(std::string_view tag);
    static Node* FindByName(std::string_view name, bool includeInactive = false);
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false) {
        if (!includeInactive) {
            Engine* e = Engine::Current();
            if (!e) return nullptr;
            Component* first = nullptr;
            for (Component* c : e->TypeList(typeid(T), &Engine::IsA<T>, false))
                if (!first || InHierarchyOrder(c, first)) first = c;
            return static_cast<T*>(first);
        }
        T* found = nullptr;
        VisitScene([&](Node& n) {
            if (!includeInactive && !n.activeInHierarchy()) return false;
            if (!found) found = n.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        if (!includeInactive) {
            Engine* e = Engine::Current();
            if (!e) return out;
            std::vector<Component*> found = e->TypeList(typeid(T), &Engine::IsA<T>, false);
            std::sort(found.begin(), found.end(), InHierarchyOrder);
            out.reserve(found.size());
            for (Component* c : found) out.push_back(static_cast<T*>(c));
            return out;
        }
        VisitScene([&](Node& n) {
            if (!includeInactive && !n.activeInHierarchy()) return false;
            for (auto* t : n.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }

    // Depth-first walk; the visitor returns false to skip a node's children.
    void Visit(const std::function<bool(const Node&)>& visitor, bool includeInactive = true) const;
    static void VisitScene(const std::function<bool(Node&)>& visitor);

    // Scene order: the active scene before the nodes that survive scene changes, each depth
    // first in child order, then component order on a node. Costs the depth of the two nodes.
    static bool InHierarchyOrder(const Component* a, const Component* b);

private:
    friend class Engine;
    friend class Scene;
    friend class SceneManager;
    friend class Component;

    void Attach(std::shared_ptr<Component> c);
    void RefreshActive(bool lifecycleLive);
    void RunEnable();
    void RunDisable();
    bool HasUnawokenComponents() const;
    void SetSceneRecursive(Scene* s);
    std::shared_ptr<Node> DetachFromParent();
    static std::shared_ptr<Node> CloneTree(const Node& original, class CloneScope& scope);
    bool ParentActive() const;

    struct WorldCache {
        Vec3 position{0.f};  // the local values it was made from
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 scale{1.f};
        uint64_t parentStamp = 0;  // the parent's stamp then (0 for a root)
        uint64_t stamp = 0;        // 0 until made; unique across nodes and remakes
        Mat4 matrix{1.f};
        Quat worldRotation{1.f, 0.f, 0.f, 0.f};
    };
    const WorldCache& World() const;
    static bool NodeBefore(const Node* a, const Node* b);
    static void AppendTo(std::vector<std::shared_ptr<Node>>& list, std::shared_ptr<Node> n);

    std::string_view DebugPath() const;

    bool selfActive = true;
    bool hierarchyActive = true;
    bool persistent = false;
    Node* parentNode = nullptr;
    Scene* ownerScene = nullptr;
    uint32_t siblingIndex = 0;  // position in the parent's children (or the scene's roots)
    mutable WorldCache world;
    std::vector<std::shared_ptr<Node>> children;
    std::vector<std::shared_ptr<Component>> components;
};

// Make a shared template tree usable as a value: templates are held by shared_ptr.
using NodeTemplate = std::shared_ptr<Node>;

}  // namespace vorn
