#pragma once
// The brush painting engine of the garage's paint screen, on the paint camera: the current
// brush, its size, colour, roll and mode (paint or erase), the preview projected on the car
// where a stroke would land, and strokes on the car's PaintObject meshes through the decal
// painter. The brush object's pose is the stroke's spot pose: it sits at the camera and looks at
// the pointer's point on the near plane, so a stroke lands where the pointer is.
//
// Beyond one stamp per call it keeps the last UNDO_DEPTH strokes (press to release, or one
// DoPaint) for Undo/Redo, dropped when the target changes (the garage applies or cleans the
// painting then), and can paint every stamp mirrored onto the car's other side too.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Operations.h"
#include "engine/Routine.h"
#include "engine/render/Projector.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UIEvent.h"
#include "garage/PaintHost.h"
#include "garage/PaintObject.h"

namespace vorn {

class RenderTexture;

using Vector2Event = UIEvent<Vec2>;

class BrushPaint : public Behaviour<BrushPaint>, public PaintHost {
public:
    static constexpr int UNDO_DEPTH = 32;
    // The library projects 0.3 x size: 3.3 gives a footprint 0.99 times the preview.
    static constexpr float STROKE_SIZE_FACTOR = 3.3f;

    std::vector<std::shared_ptr<Texture2D>> brush;
    Handle<Node> Brush;
    Handle<Node> Obj;
    std::vector<Handle<PaintObject>> Objects;
    bool paintOnTouch = true;
    std::string textureName = "_DecalTex";
    Color SetColor{1.f, 0.f, 0.f, 1.f};
    float Alpha = 1.f;
    bool RandomRotation = false;
    float RotationFactor = 0.f;
    bool Inverted = false;
    int _brush = 0;
    float BrushSize = 1.f;
    bool Erase = false;
    Vector2Event onPointerChanged;
    float lockTime = 0.5f;
    bool positionLocked = false;
    Handle<Projector> proj;
    bool everyFrame = true;
    Vec3 target{0.f};
    // Paint each stamp on the car's other side as well (mirrored across its length).
    bool mirrorStroke = false;

    void Start() override;
    void Update() override;

    int BrushInt() const { return _brush; }
    void SetBrushInt(int index);
    void SetTargetObject(Node* parent) { SetupPaintObjects(parent); }
    void SetPositionBlocked(bool blocked) { positionLocked = blocked; }

    void SetupPaintObjects(Node* parent);
    void SetBrush(int index) { SetBrushInt(index); }
    void SetBrushSize(float size) { BrushSize = size; }
    void SetBrushColor(const Color& color) { SetColor = color; }
    void SetErase(bool erase) { Erase = erase; }
    void Invert() { Inverted = !Inverted; }
    void SetMirrorStroke(bool on) { mirrorStroke = on; }
    void DoPaint();
    void UpdateBrushPosition();
    bool IsCursorActive() const;

    // Strokes taken back and put again; false when there is none.
    bool Undo();
    bool Redo();
    int UndoCount() const { return int(undo.size()); }
    int RedoCount() const { return int(redo.size()); }

    // The preview's orthographic half-size: BrushSize / 5, negative when Inverted.
    float PreviewSize() const { return (Inverted ? -BrushSize : BrushSize) / 5.f; }

    // PaintHost, for the garage controller.
    void SetTarget(Node* car) override;
    Node* Target() const override { return car.Get(); }

    static const OperationTable& Operations();

private:
    struct Snapshot {
        std::weak_ptr<RenderTexture> texture;
        std::vector<Color32> pixels;
    };
    struct Change {
        std::weak_ptr<RenderTexture> texture;
        RectInt rect;
        std::vector<Color32> before, after;
    };
    using Stroke = std::vector<Change>;

    const Texture2D* CurrentBrush() const;
    std::vector<std::shared_ptr<RenderTexture>> PaintedTextures() const;
    void Stamp(PaintObject& object, const Vec3& position, const Quat& rotation, float size,
               float angle);
    void PutBackStoredDecals(Node& oldCar);
    void BeginStroke();
    void EndStroke();
    void Put(const Stroke& stroke, bool after);
    Routine LockRoutine();

    Handle<Node> car;
    bool stroking = false;
    std::vector<Snapshot> snapshots;
    std::vector<Stroke> undo, redo;
    RoutineHandle lockRoutine;
};

}  // namespace vorn
