#include "engine/Node.h"

#include <algorithm>
#include <cstring>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Operations.h"
#include "engine/Scene.h"

namespace vorn {
namespace {

// Nodes made with no engine and no parent live here: never live, never run.
Scene& Limbo() {
    static Scene limbo;
    return limbo;
}

// A template has no scene, so the null check makes it count as not live.
bool IsLive(const Node* n) {
    return n->scene() && n->scene()->IsLive();
}

// Sort key for NodeBefore: active scene 0, persistent scene 1, others 2. With no engine, every
// scene gets 2.
int SceneRank(const Scene* s) {
    Engine* e = Engine::Current();
    if (e && s == e->activeScene()) return 0;
    if (e && s == e->persistentScene()) return 1;
    return 2;
}

int Depth(const Node* n) {
    int d = 0;
    while ((n = n->parent())) ++d;
    return d;
}

// Keeps one component's exception from stopping the calls to the rest. Only types derived from
// std::exception are caught; anything else reaches the caller.
template <typename F>
void SafeCall(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{} of {} threw: {}", what, c->node() ? c->node()->name : "?", e.what());
    }
}

}  // namespace

Node::~Node() = default;

// The index is taken before the push, so a node added to a list of three gets index 3. Setting
// parentNode is left to the caller.
void Node::AppendTo(std::vector<std::shared_ptr<Node>>& list, std::shared_ptr<Node> n) {
    n->siblingIndex = uint32_t(list.size());
    list.push_back(std::move(n));
}

// The returned pointer does not own the node; the parent's children or the scene's roots do. A new
// node has no components, so copying the parent's hierarchyActive is enough and RefreshActive is
// not needed.
Node* Node::Create(std::string_view name, Node* parent) {
    auto n = std::make_shared<Node>();
    n->name = std::string(name);
    if (parent) {
        n->parentNode = parent;
        n->ownerScene = parent->ownerScene;
        n->hierarchyActive = parent->hierarchyActive;
        AppendTo(parent->children, n);
    } else {
        Engine* e = Engine::Current();
        Scene* s = e ? e->creationScene() : nullptr;
        if (!s) s = &Limbo();
        n->ownerScene = s;
        AppendTo(s->roots, n);
    }
    return n.get();
}

// No list holds the result, so the tree lives only as long as a shared_ptr to it does.
std::shared_ptr<Node> Node::CreateTemplate(std::string_view name) {
    auto n = std::make_shared<Node>();
    n->name = std::string(name);
    return n;
}

// Maps each original to its copy on the way down, so Remap can later match a handle whether it
// points up, down or sideways in the tree. Scene and hierarchyActive are left for Instantiate to
// settle.
std::shared_ptr<Node> Node::CloneTree(const Node& o, CloneScope& scope) {
    auto n = std::make_shared<Node>();
    n->name = o.name;
    n->tag = o.tag;
    n->layer = o.layer;
    n->selfActive = o.selfActive;
    n->localPosition = o.localPosition;
    n->localRotation = o.localRotation;
    n->localScale = o.localScale;
    scope.Map(&o, n);
    for (auto& c : o.components) {
        auto cc = c->CloneComponent();
        cc->owner = n.get();
        scope.Map(c.get(), cc);
        n->components.push_back(std::move(cc));
    }
    for (auto& child : o.children) {
        auto ch = CloneTree(*child, scope);
        ch->parentNode = n.get();
        AppendTo(n->children, std::move(ch));
    }
    return n;
}

Node* Node::Instantiate(const Node& original, Node* parent) {
    std::shared_ptr<Node> copy;
    {
        // The scope closes before any lifecycle call, so handles that Awake or OnEnable copy are
        // not recorded as part of this clone.
        CloneScope scope;
        copy = CloneTree(original, scope);
        scope.Remap();
    }
    Node* raw = copy.get();
    if (parent) {
        raw->parentNode = parent;
        AppendTo(parent->children, copy);
        raw->SetSceneRecursive(parent->ownerScene);
    } else {
        Engine* e = Engine::Current();
        Scene* s = e ? e->creationScene() : nullptr;
        if (!s) s = &Limbo();
        AppendTo(s->roots, copy);
        raw->SetSceneRecursive(s);
    }
    // Lifecycle starts only now, with every handle inside the copy already remapped.
    raw->hierarchyActive = false;
    // The scene must be set by now, since IsLive reads it. Clearing the root's flag first makes an
    // active root count as changed; active children are picked up through their unawoken
    // components.
    raw->RefreshActive(IsLive(raw));
    return raw;
}

// The pose is in world space and is converted to local values against the parent. The original's
// localScale is kept.
Node* Node::Instantiate(const Node& original, const Vec3& position, const Quat& rotation,
                        Node* parent) {
    Node* n = Instantiate(original, parent);
    n->SetPosition(position);
    n->SetRotation(rotation);
    return n;
}

void Node::SetSceneRecursive(Scene* s) {
    ownerScene = s;
    for (auto& c : children) c->SetSceneRecursive(s);
}

bool Node::ParentActive() const {
    return !parentNode || parentNode->hierarchyActive;
}

void Node::SetActive(bool value) {
    if (selfActive == value) return;
    selfActive = value;
    RefreshActive(IsLive(this));
}

// Two passes: the whole subtree's hierarchy state is settled first, so a component's OnEnable
// (or OnDisable) already sees its children as they now are; then the lifecycle calls run in
// hierarchy order.
void Node::RefreshActive(bool live) {
    std::vector<std::pair<Node*, bool>> changed;  // node, now active
    // A parent settles before its children because ParentActive reads its new value. A node that
    // was already active is still listed if a component has not had Awake, as in a fresh clone,
    // whose nodes start with hierarchyActive true.
    std::function<void(Node&)> settle = [&](Node& n) {
        bool was = n.hierarchyActive;
        bool now = n.selfActive && n.ParentActive() && !n.destroyPending;
        n.hierarchyActive = now;
        if (was != now || (now && n.HasUnawokenComponents())) changed.emplace_back(&n, now);
        for (auto& c : n.components) c->SetPresent(now && live);
        for (auto& ch : n.children) settle(*ch);
    };
    settle(*this);
    if (!live) return;
    std::vector<std::shared_ptr<Object>> keep;  // lifecycle calls may destroy nodes
    keep.reserve(changed.size());
    for (auto& [n, now] : changed) keep.push_back(n->shared_from_this());
    for (auto& [n, now] : changed) {
        if (now) {
            // An earlier handler in this loop may have switched the node off again, in which case
            // its enable is skipped.
            if (n->hierarchyActive) n->RunEnable();
        } else {
            n->RunDisable();
        }
    }
}

bool Node::HasUnawokenComponents() const {
    for (auto& c : components)
        if (!c->awoken) return true;
    return false;
}

// Awake runs once per component, even a disabled one, while OnEnable also needs enabledFlag. The
// awoken and running flags are set before their calls, so a handler that triggers RefreshActive
// again does not cause a second call.
void Node::RunEnable() {
    auto comps = components;  // lifecycle calls may add or remove components
    for (auto& c : comps) {
        if (c->destroyPending || c->owner != this) continue;
        if (!c->awoken) {
            c->awoken = true;
            SafeCall(c.get(), "Awake", [&] { c->Awake(); });
        }
        // Tested after Awake, which may have disabled or destroyed the component or deactivated
        // the node.
        if (c->enabledFlag && !c->running && hierarchyActive && !c->destroyPending) {
            c->SetRunning(true);
            SafeCall(c.get(), "OnEnable", [&] { c->OnEnable(); });
        }
    }
}

void Node::RunDisable() {
    auto comps = components;
    for (auto& c : comps) {
        c->StopAllRoutines();  // deactivating the node stops its routines
        if (c->running) {
            c->SetRunning(false);
            SafeCall(c.get(), "OnDisable", [&] { c->OnDisable(); });
        }
    }
}

// On a live, active node, Awake and possibly OnEnable run before AddComponent returns. Otherwise
// awoken stays false, and a later RefreshActive finds the component through HasUnawokenComponents.
void Node::Attach(std::shared_ptr<Component> c) {
    c->owner = this;
    components.push_back(c);
    if (IsLive(this) && hierarchyActive) {
        c->SetPresent(true);
        c->awoken = true;
        SafeCall(c.get(), "Awake", [&] { c->Awake(); });
        if (c->enabledFlag && !c->running && hierarchyActive && !c->destroyPending) {
            c->SetRunning(true);
            SafeCall(c.get(), "OnEnable", [&] { c->OnEnable(); });
        }
    }
}

Node* Node::root() {
    Node* n = this;
    while (n->parentNode) n = n->parentNode;
    return n;
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= int(children.size())) return nullptr;
    return children[index].get();
}

// The slot is checked against this node, so one that is not in the list, such as a template's
// root, gives -1.
int Node::GetSiblingIndex() const {
    const auto& list =
        parentNode ? parentNode->children : (ownerScene ? ownerScene->roots : Limbo().roots);
    if (siblingIndex < list.size() && list[siblingIndex].get() == this) return int(siblingIndex);
    return -1;
}

void Node::SetAsLastSibling() {
    auto& list =
        parentNode ? parentNode->children : (ownerScene ? ownerScene->roots : Limbo().roots);
    if (siblingIndex >= list.size() || list[siblingIndex].get() != this) return;
    if (siblingIndex + 1 == list.size()) return;
    auto keep = list[siblingIndex];
    list.erase(list.begin() + siblingIndex);
    // Closes the gap: moving a in [a, b, c] gives b index 0 and c index 1, then AppendTo gives a
    // index 2.
    for (size_t i = siblingIndex; i < list.size(); ++i) list[i]->siblingIndex = uint32_t(i);
    AppendTo(list, std::move(keep));
    if (Engine* e = Engine::Current()) e->HierarchyReordered();
}

// The result may be the last owner, so the caller must hold it until the node is in another list.
// ownerScene is left as it was. Null means the node was not in its list and nothing changed.
std::shared_ptr<Node> Node::DetachFromParent() {
    auto& list =
        parentNode ? parentNode->children : (ownerScene ? ownerScene->roots : Limbo().roots);
    if (siblingIndex >= list.size() || list[siblingIndex].get() != this) return nullptr;
    auto keep = list[siblingIndex];
    list.erase(list.begin() + siblingIndex);
    for (size_t i = siblingIndex; i < list.size(); ++i) list[i]->siblingIndex = uint32_t(i);
    parentNode = nullptr;
    return keep;
}

// Lifts the deeper node to the other's depth, then climbs both until they share a parent and
// compares their slots. With depths 4 and 2, x first climbs two steps; if it lands on y, b is an
// ancestor of a and the result is false. Two roots of one scene share the null parent.
bool Node::NodeBefore(const Node* a, const Node* b) {
    if (a == b) return false;
    if (a->ownerScene != b->ownerScene) {
        const int ra = SceneRank(a->ownerScene), rb = SceneRank(b->ownerScene);
        if (ra != rb) return ra < rb;
        // Address order has no meaning for the scene, but it gives sorting a consistent answer
        // when ranks tie.
        return std::less<const Scene*>()(a->ownerScene, b->ownerScene);
    }
    const int da = Depth(a), db = Depth(b);
    const Node* x = a;
    const Node* y = b;
    for (int d = da; d > db; --d) x = x->parentNode;
    for (int d = db; d > da; --d) y = y->parentNode;
    if (x == y) return da < db;  // an ancestor comes before its subtree
    while (x->parentNode != y->parentNode) {
        x = x->parentNode;
        y = y->parentNode;
    }
    return x->siblingIndex < y->siblingIndex;
}

// On one node, whichever component is met first in the list comes first. Equal arguments give
// false, as std::sort requires.
bool Node::InHierarchyOrder(const Component* a, const Component* b) {
    if (a->owner != b->owner) return NodeBefore(a->owner, b->owner);
    if (a == b) return false;
    for (auto& c : a->owner->components) {
        if (c.get() == a) return true;
        if (c.get() == b) return false;
    }
    return false;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parentNode; n; n = n->parentNode)
        if (n == ancestor) return true;
    return false;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (newParent == parentNode) return;
    // A cycle would make the loops that climb parentNode, such as root() and Depth, run forever.
    if (newParent && (newParent == this || newParent->IsChildOf(this))) {
        Log::Error("Cannot parent {} under its own child {}", name, newParent->name);
        return;
    }
    // Read before detaching, which clears parentNode. With unrotated, unscaled parents, a child at
    // local x 2 under a parent at x 10 is at world x 12; moved under a parent at x 5, it gets
    // local x 7. localScale is not adjusted.
    Vec3 wp = position();
    Quat wr = rotation();
    auto self = DetachFromParent();
    if (!self) return;
    Engine* e = Engine::Current();
    if (newParent) {
        parentNode = newParent;
        AppendTo(newParent->children, self);
        SetSceneRecursive(newParent->ownerScene);
    } else {
        Scene* s = ownerScene ? ownerScene : (e ? e->creationScene() : &Limbo());
        AppendTo(s->roots, self);
    }
    if (e) e->HierarchyReordered();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
    }
    RefreshActive(IsLive(this));
}

// Takes the first child with a matching name at each level and does not go back: if two children
// are named "a" and only the second has "b", "a/b" gives null. An empty path gives null, and a
// trailing slash is ignored.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(cur == this ? nullptr : cur);
}

// ---- transform ----

static Mat4 LocalMatrix(const Vec3& p, const Quat& r, const Vec3& s) {
    // Scale applies first, then rotation, then translation: with scale 2 and a move of 5 along x,
    // a point at x 1 lands at x 7.
    Mat4 m = glm::translate(Mat4(1.f), p) * glm::mat4_cast(r);
    return glm::scale(m, s);
}

namespace {
uint64_t g_worldStamp = 0;

// Comparing bits lets an unchanged NaN match its cached copy, where == would force a remake on
// each read.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Brings the ancestors up to date first, then compares stamps. If the parent is remade with stamp
// 7 while this node holds parentStamp 5, this node is remade too and takes a new stamp, which its
// own children then notice. A change of parent shows up the same way, because stamps are not
// reused.
const Node::WorldCache& Node::World() const {
    const WorldCache* up = parentNode ? &parentNode->World() : nullptr;
    const uint64_t upStamp = up ? up->stamp : 0;
    WorldCache& w = world;
    if (w.stamp != 0 && w.parentStamp == upStamp && SameBits(w.position, localPosition) &&
        SameBits(w.rotation, localRotation) && SameBits(w.scale, localScale))
        return w;
    w.position = localPosition;
    w.rotation = localRotation;
    w.scale = localScale;
    const Mat4 local = LocalMatrix(localPosition, localRotation, localScale);
    w.matrix = up ? up->matrix * local : local;
    // Rotations are composed apart from the matrix, so scale does not enter them.
    w.worldRotation = up ? up->worldRotation * localRotation : localRotation;
    w.parentStamp = upStamp;
    w.stamp = ++g_worldStamp;  // children made from the old values see the change
    return w;
}

Mat4 Node::localToWorld() const {
    return World().matrix;
}

Vec3 Node::position() const {
    return parentNode ? Vec3(parentNode->World().matrix * Vec4(localPosition, 1.f)) : localPosition;
}

// The parent's matrix must be invertible, so no ancestor may have a zero in its scale.
void Node::SetPosition(const Vec3& world) {
    localPosition =
        parentNode ? Vec3(glm::inverse(parentNode->World().matrix) * Vec4(world, 1.f)) : world;
}

Quat Node::rotation() const {
    return parentNode ? World().worldRotation : localRotation;
}

void Node::SetRotation(const Quat& world) {
    localRotation = parentNode ? glm::inverse(parentNode->World().worldRotation) * world : world;
}

Vec3 Node::eulerAngles() const {
    return glm::degrees(glm::eulerAngles(rotation()));
}
void Node::SetEulerAngles(const Vec3& degrees) {
    SetRotation(QuatFromEuler(degrees));
}

// A target at the node's own position gives no direction, so the rotation stays. With the default
// up, a target straight overhead gives a dot product of 1, and Z replaces up because a parallel up
// cannot fix the roll.
void Node::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    // +Z is forward in this engine, so the left-handed form is the one that points +Z at target.
    SetRotation(glm::quatLookAtLH(dir, up));
}

Vec3 Node::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.f));
}

Vec3 Node::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

// Multiplying on the right turns about the node's own axes; on the left it would use the parent's.
void Node::Rotate(const Vec3& eulerDegrees) {
    localRotation = localRotation * QuatFromEuler(eulerDegrees);
}

// ---- messages ----

bool Node::SendMessage(std::string_view message, const std::any& arg) {
    if (!hierarchyActive) return false;
    bool handled = false;
    auto comps = components;
    for (auto& c : comps) {
        if (c->destroyPending) continue;
        try {
            // OnMessage is tried only when there is no table or its Call returns false. It stands
            // left of || so that it still runs after another component has handled the message.
            const OperationTable* ops = c->NamedOperations();
            if (ops && ops->Call(*c, message, arg))
                handled = true;
            else
                handled = c->OnMessage(message, arg) || handled;
        } catch (const std::exception& e) {
            Log::Error("Message {} to {} threw: {}", message, name, e.what());
        }
    }
    return handled;
}

bool Node::SendMessageUpwards(std::string_view message, const std::any& arg) {
    bool handled = false;
    // An inactive node returns false, but the climb goes on to its ancestors.
    for (Node* n = this; n; n = n->parentNode) handled = n->SendMessage(message, arg) || handled;
    return handled;
}

bool Node::BroadcastMessage(std::string_view message, const std::any& arg) {
    bool handled = SendMessage(message, arg);
    auto kids = children;
    for (auto& c : kids) handled = c->BroadcastMessage(message, arg) || handled;
    return handled;
}

// ---- lookups ----

void Node::Visit(const std::function<bool(const Node&)>& visitor, bool includeInactive) const {
    if (!visitor(*this)) return;
    for (auto& c : children) {
        if (!includeInactive && !c->hierarchyActive) continue;
        c->Visit(visitor, includeInactive);
    }
}

// Walks a copy of the children, so the visitor may add or remove nodes without breaking the loop.
static void VisitMutable(Node& n, const std::function<bool(Node&)>& visitor) {
    if (!visitor(n)) return;
    auto kids = n.Children();
    for (auto& c : kids) VisitMutable(*c, visitor);
}

// A visitor's false skips only that node's children, not the rest of the walk, which is why the
// single-result lookups keep testing found.
void Node::VisitScene(const std::function<bool(Node&)>& visitor) {
    Engine* e = Engine::Current();
    if (!e) return;
    for (Scene* s : {e->activeScene(), e->persistentScene()}) {
        if (!s) continue;
        auto roots = s->Roots();
        for (auto& r : roots) VisitMutable(*r, visitor);
    }
}

Node* Node::FindWithTag(std::string_view tag) {
    Node* found = nullptr;
    VisitScene([&](Node& n) {
        // Stopping at an inactive node loses nothing, since its whole subtree is inactive as well.
        if (found || !n.activeInHierarchy()) return false;
        if (n.tag == tag) found = &n;
        return !found;
    });
    return found;
}

std::vector<Node*> Node::FindAllWithTag(std::string_view tag) {
    std::vector<Node*> out;
    VisitScene([&](Node& n) {
        if (!n.activeInHierarchy()) return false;
        if (n.tag == tag) out.push_back(&n);
        return true;
    });
    return out;
}

Node* Node::FindByName(std::string_view name, bool includeInactive) {
    Node* found = nullptr;
    VisitScene([&](Node& n) {
        if (found || (!includeInactive && !n.activeInHierarchy())) return false;
        if (n.name == name) found = &n;
        return !found;
    });
    return found;
}

// ---- destroy / persistence ----

void Node::Destroy(Node* node) {
    if (!node || node->destroyPending) return;
    // Inside a tree already on its way out (a scene being unloaded, a parent destroyed this
    // frame) it goes with that tree; scheduled on its own, its removal could outlive the scene.
    for (Node* p = node->parentNode; p; p = p->parentNode)
        if (p->destroyPending) return;
    bool live = IsLive(node);
    std::function<void(Node&)> mark = [&](Node& n) {
        n.destroyPending = true;
        for (auto& c : n.components) c->destroyPending = true;
        for (auto& ch : n.children) mark(*ch);
    };
    // Stop running at once: OnDisable now, removal at the end of the frame.
    node->destroyPending = true;
    node->RefreshActive(live);
    mark(*node);
    Engine* e = Engine::Current();
    if (e)
        e->ScheduleDestroy(node->shared_from_this());
    else
        Engine::DestroyNow(*node);
}

void Node::Destroy(Component* c) {
    if (!c || c->destroyPending) return;
    c->StopAllRoutines();
    if (c->running) {
        c->SetRunning(false);
        SafeCall(c, "OnDisable", [&] { c->OnDisable(); });
    }
    c->destroyPending = true;
    Engine* e = Engine::Current();
    if (e)
        e->ScheduleDestroy(c->shared_from_this());
    else
        Engine::DestroyNow(*c);
}

void Node::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Engine* e = Engine::Current();
    if (!e) return;
    Node* r = node->root();
    if (r->persistent) return;
    // Must come before SetSceneRecursive, because detaching looks for the root in the roots of its
    // current ownerScene.
    auto self = r->DetachFromParent();
    if (!self) return;
    r->persistent = true;
    AppendTo(e->persistentScene()->roots, self);
    r->SetSceneRecursive(e->persistentScene());
    e->HierarchyReordered();
}

std::string_view Node::DebugPath() const {
    return name;
}

}  // namespace vorn
