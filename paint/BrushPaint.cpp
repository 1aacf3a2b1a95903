/*
 * Turns pointer input into stamps on the target's PaintObject meshes and keeps an undo history of
 * the pixels they change. Update works in a fixed order: refresh the preview, move the aim point,
 * pose Brush, then start, continue or end a stroke. DoPaint reads its pose from Brush, so it
 * relies on that order. BeginStroke copies the painted textures before the first stamp; EndStroke
 * compares them with the result and stores the rectangles that differ. Undo and Redo write those
 * rectangles back.
 */
#include "paint/BrushPaint.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/EventSystem.h"
#include "garage/CarPainter.h"
#include "garage/CarTuningController.h"
#include "platform/decals/DecalPainter.h"

namespace vorn {
namespace {

// Primes the painted copies when there is no brush to prime them with.
const Texture2D& Blank() {
    // Built on the first call and then shared, since priming needs a texture reference but no
    // visible content.
    static const std::shared_ptr<Texture2D> blank = [] {
        auto t = Texture2D::Create(1, 1, TextureFormat::RGBA32, false);
        t->Fill(Color32(0, 0, 0, 0));
        return t;
    }();
    return *blank;
}

// Without an event system the pointer counts as off the interface, so painting still works.
bool PointerOverInterface() {
    EventSystem* es = EventSystem::current();
    return es && es->IsPointerOverGameObject();
}

}  // namespace

// Undo and Redo go through lambdas that drop their bool result; the toggles flip public fields
// directly.
const OperationTable& BrushPaint::Operations() {
    static const OperationTable table{
        Bind("SetBrush", &BrushPaint::SetBrush),
        Bind("SetBrushSize", &BrushPaint::SetBrushSize),
        Bind("SetErase", &BrushPaint::SetErase),
        Bind("SetMirrorStroke", &BrushPaint::SetMirrorStroke),
        Bind("Invert", &BrushPaint::Invert),
        Bind("DoPaint", &BrushPaint::DoPaint),
        Bind("UpdateBrushPosition", &BrushPaint::UpdateBrushPosition),
        Bind(
            "Undo", +[](BrushPaint& self) { self.Undo(); }),
        Bind(
            "Redo", +[](BrushPaint& self) { self.Redo(); }),
        Bind(
            "ToggleErase", +[](BrushPaint& self) { self.Erase = !self.Erase; }),
        Bind(
            "ToggleRandomRotation",
            +[](BrushPaint& self) { self.RandomRotation = !self.RandomRotation; }),
        Bind(
            "ToggleMirrorStroke",
            +[](BrushPaint& self) { self.mirrorStroke = !self.mirrorStroke; }),
        Bind(
            "SetRotationFactor", +[](BrushPaint& self, float f) { self.RotationFactor = f; }),
    };
    return table;
}

// Overwrites the brush size, colour, index and erase mode set beforehand. The projector is looked
// up first because SetBrushInt puts the brush picture on its material.
void BrushPaint::Start() {
    if (Brush) proj = Brush->GetComponentInChildren<Projector>(true);
    BrushSize = 1.f;
    SetColor = Color(1.f, 0.f, 0.f, 1.f);
    SetBrushInt(0);
    Erase = false;
    if (Obj) SetupPaintObjects(Obj.Get());
}

void BrushPaint::SetBrushInt(int index) {
    // The index is stored even when no preview can be shown. Update calls this again with the same
    // index, so the picture catches up once the projector or the brush list is there.
    _brush = index;
    if (!proj || !proj->material || !CurrentBrush()) return;
    const auto& image = brush[size_t(_brush)];
    // Compared first because Update comes through here repeatedly; an unchanged picture is not set
    // again.
    if (proj->material->mainTexture() != image) proj->material->SetMainTexture(image);
}

// Returns null for an index outside the list or an empty slot, so callers need no range check of
// their own.
const Texture2D* BrushPaint::CurrentBrush() const {
    if (_brush < 0 || _brush >= int(brush.size()) || !brush[size_t(_brush)]) return nullptr;
    return brush[size_t(_brush)].get();
}

void BrushPaint::SetTarget(Node* newCar) {
    // A new target (or none: the garage applied or cleaned the painting) starts a fresh history.
    if (stroking) EndStroke();
    // Cleared after EndStroke, which may itself have just pushed the stroke in progress.
    undo.clear();
    redo.clear();
    // Runs while car still names the old node. Setting the same car again drops the history but
    // keeps its working textures.
    if (Node* old = car.Get(); old && old != newCar) PutBackStoredDecals(*old);
    car = newCar;
    SetupPaintObjects(newCar);
}

void BrushPaint::PutBackStoredDecals(Node& oldCar) {
    // The working copies go; the surfaces and their display copies show what the car's tuning
    // holds now: the applied paint, or nothing after a clean (the tuning itself only ever sets
    // decal textures, it never takes them off).
    auto* tuning = oldCar.GetComponent<CarTuningController>();
    // Stays null when the tuning has no decals or no entry under textureName; the loop below then
    // takes the decal texture off.
    std::shared_ptr<Texture2D> stored;
    if (tuning && tuning->decalState.hasDecals)
        for (size_t i = 0; i < tuning->decalTextureNames.size(); ++i)
            if (tuning->decalTextureNames[i] == textureName &&
                i < tuning->decalState.textures.size())
                stored = tuning->decalState.textures[i];
    std::vector<MeshRenderer*> surfaces;
    for (PaintObject* p : oldCar.GetComponentsInChildren<PaintObject>(true))
        for (MeshRenderer* r : p->node()->GetComponentsInChildren<MeshRenderer>(true))
            surfaces.push_back(r);
    // The painter's renderers may repeat ones gathered above. That does no harm: on a second visit
    // the texture already equals stored.
    if (auto* painter = oldCar.GetComponent<CarPainter>())
        for (auto& r : painter->renderers)
            if (r) surfaces.push_back(r.Get());
    for (MeshRenderer* r : surfaces)
        for (auto& m : r->sharedMaterials()) {
            if (!m || !m->HasTexture(textureName)) continue;
            // This shared pointer keeps the working copy alive through Forget and the texture
            // swap.
            auto current = m->GetTexture(textureName);
            if (auto rt = std::dynamic_pointer_cast<RenderTexture>(current))
                DecalPainter::Get().Forget(rt.get());
            if (current != stored) m->SetTexture(textureName, stored);
        }
}

void BrushPaint::SetupPaintObjects(Node* parent) {
    if (!parent) {
        Obj = nullptr;
        return;
    }
    Objects.clear();
    Obj = nullptr;
    // Inactive objects are collected too, but Obj becomes the first one that is active in the
    // hierarchy.
    for (PaintObject* p : parent->GetComponentsInChildren<PaintObject>(true)) {
        Objects.emplace_back(p);
        if (!Obj && p->node()->activeInHierarchy()) Obj = p->node();
    }
    // Priming needs the brush object's pose, so without one the objects are only collected.
    if (!Brush) return;
    // Priming: makes each painted copy now (alpha 0 paints nothing), on the library's default
    // property, so the first real stroke costs no more than the others.
    DecalOptions prime;
    prime.size = PreviewSize() * STROKE_SIZE_FACTOR;
    prime.alpha = 0.f;
    const Texture2D* b = CurrentBrush();
    for (auto& p : Objects)
        if (p && !p->ignorePainting)
            DecalPainter::Get().Paint(p->node(), Brush->position(), Brush->rotation(),
                                      b ? *b : Blank(), prime);
}

void BrushPaint::Update() {
    if (Objects.empty()) return;
    if (proj) {
        if (proj->material) {
            // Picks up a brush list that was replaced from outside since the last frame.
            SetBrushInt(_brush);
            if (proj->material->color() != SetColor) proj->material->SetColor(SetColor);
        }
        proj->orthographicSize = PreviewSize();
    }
    // Comes before the posing below, so Brush aims at this frame's pointer and not the previous
    // one.
    if (paintOnTouch) UpdateBrushPosition();
    if (Brush) {
        Brush->SetPosition(node()->position());
        // A target at the camera's own position gives no direction to look in, so the old rotation
        // is kept then.
        if (glm::length(target - node()->position()) > 1e-6f) Brush->LookAt(target);
        // LookAt leaves no roll; the roll is the last, innermost turn about the view axis.
        Brush->localRotation = Brush->localRotation *
                               glm::angleAxis(glm::radians(RotationFactor * -360.f), Vec3(0, 0, 1));
    }
    if (paintOnTouch) {
        // The interface check applies to the press alone: a stroke begun on the car goes on when
        // the pointer slides over a button.
        bool down = Input::GetMouseButtonDown(0) && !PointerOverInterface();
        if (down) BeginStroke();
        // With everyFrame off, only the press itself stamps. With it on, the held button stamps in
        // each update until release.
        if (stroking && ((Input::GetMouseButton(0) && everyFrame) || down)) DoPaint();
        // Tests for the button not being held, so a press and release within one frame still
        // stamps once and closes its stroke here.
        if (stroking && !Input::GetMouseButton(0)) EndStroke();
    }
    bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    if (ctrl && Input::GetKeyDown(KeyCode::Z)) Undo();
    if (ctrl && Input::GetKeyDown(KeyCode::Y)) Redo();
    if (!ctrl && Input::GetKeyDown(KeyCode::E)) Erase = !Erase;
    if (!ctrl && Input::GetKeyDown(KeyCode::R)) RandomRotation = !RandomRotation;
}

void BrushPaint::UpdateBrushPosition() {
    Vec2 pointer = Input::mousePosition();
    onPointerChanged.Invoke(pointer);
    Camera* cam = GetComponent<Camera>();
    if (!cam) cam = Camera::main();
    if (!cam) return;
    // The z given is the distance from the camera, here the near plane.
    target = cam->ScreenToWorldPoint(Vec3(pointer.x, pointer.y, cam->nearClipPlane));
}

bool BrushPaint::IsCursorActive() const {
    if (paintOnTouch) return true;
    const auto& touches = Input::touches();
    return !touches.empty() && touches[0].phase == TouchPhase::Ended;
}

// Puts one spot on one object. Erasing goes through Restore with Alpha and passes no colour or
// angle; painting passes both.
void BrushPaint::Stamp(PaintObject& object, const Vec3& position, const Quat& rotation, float size,
                       float angle) {
    const Texture2D* b = CurrentBrush();
    if (!b) {
        return;
    }
    DecalOptions o;
    o.size = size;
    o.textureName = textureName;
    if (Erase) {
        o.alpha = Alpha;
        DecalPainter::Get().Restore(object.node(), position, rotation, *b, o);
    } else {
        o.color = SetColor;
        o.angle = angle;
        DecalPainter::Get().Paint(object.node(), position, rotation, *b, o);
    }
}

void BrushPaint::DoPaint() {
    if (!Brush) return;
    // A call outside a pointer stroke, such as one through the operation table, is wrapped in a
    // stroke of its own so that it can be undone alone.
    bool single = !stroking;
    if (single) BeginStroke();
    const Vec3 pos = Brush->position();
    const Quat rot = Brush->rotation();
    // With BrushSize 1 the preview size is 0.2 and the stroke size 0.2 x 3.3 = 0.66.
    const float size = PreviewSize() * STROKE_SIZE_FACTOR;
    // Drawn once per call, so all objects and the mirrored stamp share the same roll.
    const float angle = (RandomRotation && !Erase) ? float(Random::Range(0, 180)) : 0.f;
    // Mirroring needs a body frame: the target car, or else the root above Obj. With neither, only
    // the plain stamp is made.
    Node* body = car ? car.Get() : (Obj ? Obj->root() : nullptr);
    for (auto& p : Objects) {
        if (!p || p->ignorePainting) continue;
        Stamp(*p, pos, rot, size, angle);
        if (mirrorStroke && body) {
            // The same stamp reflected across the car's length: a mirror image on the far side.
            Vec3 local = body->InverseTransformPoint(pos);
            Quat carRot = body->rotation();
            auto reflect = [&](const Vec3& worldDir) {
                Vec3 d = glm::inverse(carRot) * worldDir;
                return carRot * Vec3(-d.x, d.y, d.z);
            };
            // Only forward and up are reflected. Reflecting all three axes would give a
            // left-handed basis, which no quaternion can hold, so right is rebuilt as up x
            // forward. A position at local (0.8, 1, 2) mirrors to (-0.8, 1, 2).
            Vec3 f = reflect(rot * Vec3(0, 0, 1)), u = reflect(rot * Vec3(0, 1, 0));
            Vec3 right = glm::cross(u, f);
            Quat mirrored = glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
            Stamp(*p, body->TransformPoint(Vec3(-local.x, local.y, local.z)), mirrored, -size,
                  -angle);
        }
    }
    if (single) EndStroke();
    // The earlier countdown is stopped first, or it would release the lock before the new lockTime
    // has passed.
    if (lockRoutine.id) StopRoutine(lockRoutine);
    lockRoutine = StartRoutine(LockRoutine());
}

Routine BrushPaint::LockRoutine() {
    positionLocked = true;
    co_await WaitSeconds(lockTime);
    positionLocked = false;
}

// Gathers the render textures now under textureName; a material still showing a plain texture is
// skipped.
std::vector<std::shared_ptr<RenderTexture>> BrushPaint::PaintedTextures() const {
    std::vector<std::shared_ptr<RenderTexture>> out;
    for (auto& p : Objects) {
        if (!p || p->ignorePainting) continue;
        for (MeshRenderer* r : p->node()->GetComponentsInChildren<MeshRenderer>(true))
            for (auto& m : r->sharedMaterials()) {
                if (!m) continue;
                auto rt = std::dynamic_pointer_cast<RenderTexture>(m->GetTexture(textureName));
                // Several renderers or materials can share one texture; listing it once keeps a
                // stroke from recording the same change twice.
                if (rt && std::find(out.begin(), out.end(), rt) == out.end()) out.push_back(rt);
            }
    }
    return out;
}

void BrushPaint::BeginStroke() {
    if (stroking) EndStroke();
    stroking = true;
    snapshots.clear();
    for (auto& rt : PaintedTextures()) {
        // The pixels are copied out because the stamps that follow change the texture.
        auto px = rt->ReadPixels();
        snapshots.push_back({rt, std::vector<Color32>(px.begin(), px.end())});
    }
}

void BrushPaint::EndStroke() {
    stroking = false;
    Stroke stroke;
    for (auto& s : snapshots) {
        // History holds weak references, so a texture released meanwhile is skipped and not kept
        // alive by it.
        auto rt = s.texture.lock();
        if (!rt) continue;
        auto now = rt->ReadPixels();
        if (now.size() != s.pixels.size()) continue;
        const int w = rt->width(), h = rt->height();
        // An empty box turned inside out: the first differing pixel sets both ends, and x1 still
        // at -1 means nothing changed.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y) {
            const Color32* a = s.pixels.data() + size_t(y) * w;
            const Color32* b = now.data() + size_t(y) * w;
            // Equal rows are passed over whole. Rows come in rising order, so y1 can simply take
            // the latest one that differs.
            if (std::equal(a, a + w, b)) continue;
            y0 = std::min(y0, y), y1 = y;
            for (int x = 0; x < w; ++x)
                if (!(a[x] == b[x])) x0 = std::min(x0, x), x1 = std::max(x1, x);
        }
        if (x1 < 0) continue;
        // Both ends are inclusive, hence the + 1: differences from x 3 to 5 and y 10 to 10 give a
        // 3 by 1 rectangle.
        Change c{rt, {x0, y0, x1 - x0 + 1, y1 - y0 + 1}, {}, {}};
        for (int y = y0; y <= y1; ++y) {
            size_t row = size_t(y) * w;
            c.before.insert(c.before.end(), s.pixels.begin() + row + x0,
                            s.pixels.begin() + row + x1 + 1);
            c.after.insert(c.after.end(), now.begin() + row + x0, now.begin() + row + x1 + 1);
        }
        stroke.push_back(std::move(c));
    }
    snapshots.clear();
    // A stroke that changed no pixel leaves the history alone, including what can still be redone.
    if (stroke.empty()) return;
    undo.push_back(std::move(stroke));
    // The 33rd stroke pushes out the oldest.
    if (undo.size() > size_t(UNDO_DEPTH)) undo.erase(undo.begin());
    // The undone strokes no longer fit the new pixels. Clearing them also keeps undo and redo
    // together within UNDO_DEPTH, so Redo needs no limit check.
    redo.clear();
}

void BrushPaint::Put(const Stroke& stroke, bool after) {
    for (const Change& c : stroke) {
        auto rt = c.texture.lock();
        if (!rt) continue;
        Color32* px = rt->EditPixels();
        const auto& src = after ? c.after : c.before;
        // Source rows are packed at the rectangle's width, while destination rows step by the full
        // texture width.
        for (int y = 0; y < c.rect.height; ++y)
            std::copy_n(src.begin() + size_t(y) * c.rect.width, c.rect.width,
                        px + size_t(c.rect.y + y) * rt->width() + c.rect.x);
        rt->CommitRegion(c.rect);
    }
}

bool BrushPaint::Undo() {
    // Closes a stroke still in progress first, so that it becomes the one taken back.
    if (stroking) EndStroke();
    if (undo.empty()) return false;
    Put(undo.back(), false);
    redo.push_back(std::move(undo.back()));
    undo.pop_back();
    return true;
}

bool BrushPaint::Redo() {
    if (stroking) EndStroke();
    if (redo.empty()) return false;
    // Strokes come back in the reverse order of their undoing, so the stored pixels fit what is on
    // the texture.
    Put(redo.back(), true);
    undo.push_back(std::move(redo.back()));
    redo.pop_back();
    return true;
}

}  // namespace vorn
