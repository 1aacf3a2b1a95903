#pragma once
// What a tuning part does when it becomes its category's choice ("OnBtnPart" true) or stops
// being it, and when the body colour changes ("PaintPart").
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

// The stock pieces: shown while chosen. Stock pieces drawn by a node that carries other things
// too (a wheel node also holds the tuned rims) are listed by their renderers instead.
class OriginalPart : public Behaviour<OriginalPart> {
public:
    std::vector<Handle<Node>> originalPart;
    std::vector<Handle<MeshRenderer>> originalRenderers;
    void OnBtnPart(bool selected);
    static const OperationTable& Operations();
};

// A body-kit piece made from a template at a mount point the first time it is chosen. It takes
// the body colour through the car's painted extras, the layer of the body it hangs on (so casts
// and triggers see it as the car) and, on a car that keeps its damage parts, is listed for
// denting ("AddDamagePart" with each node of the copy that carries a mesh).
class ReplaceablePart : public Behaviour<ReplaceablePart> {
public:
    NodeTemplate tuningPart;
    Handle<Node> mountPoint;
    Handle<Node> chassis;
    Handle<Node> installedPart;
    Handle<Node> car;  // three levels up: car / Tuning / category / part

    void OnEnable() override;
    void OnBtnPart(bool selected);
    void PaintPart();
    static const OperationTable& Operations();

private:
    void Show();
};

// Wheels made from a template at every mount point the first time they are chosen. The copies
// hang below the mount points (the wheel nodes the driving model turns), take the wheel colour
// and the layer of their mount point; the stock rims are an OriginalPart of the category's
// first part.
class WheelPart : public Behaviour<WheelPart> {
public:
    NodeTemplate wheelPart;
    std::vector<Handle<Node>> mountPoints;
    std::vector<Vec3> rotation;  // Euler angles per mount point; missing entries are zero
    float scale = 0.f;           // 0: keep the template's scale
    Handle<Node> brakeDisc;      // a child of that name moves to the mount point's parent
    std::vector<Handle<Node>> installedParts;
    Handle<Node> car;  // three levels up: car / Tuning / category / part

    void OnEnable() override;
    void OnBtnPart(bool selected);
    void PaintPart();
    static const OperationTable& Operations();

private:
    void Show();
};

// A picture on one model while chosen (lamp lenses). Every part of such a category carries one,
// the stock part the stock picture, since nothing is undone on deselection. On a drivable car
// the lamps swap whole materials with their state, so the pictures go onto the lamps' own
// materials for that model instead.
class TexturedPart : public Behaviour<TexturedPart> {
public:
    // Our emissive shader's name for the glow picture.
    static constexpr const char* ILLUM_TEXTURE = "_EmissionMap";

    std::shared_ptr<Texture> tuningTexture;
    std::shared_ptr<Texture> tuningIlluminTexture;  // optional
    Handle<Node> texturingModel;

    void OnBtnPart(bool selected);
    static const OperationTable& Operations();
};

// Window film: the glass colour under the tint (the tint slider keeps setting how dark).
class TintPart : public Behaviour<TintPart> {
public:
    Color film = Color::White();
    Handle<Node> car;  // three levels up

    void OnEnable() override;
    void OnBtnPart(bool selected);
    static const OperationTable& Operations();
};

// Ride height. In the garage the body drops and the wheels stay on the floor; in a level the
// body pieces drop along their local height (the wheels belong to the driving model).
class LengthSetting : public Behaviour<LengthSetting> {
public:
    float wheelDeltaPosY = 0.f;
    std::vector<Handle<Node>> wheels;
    bool isGarage = true;
    std::vector<Handle<Node>> carParts;
    Handle<Node> car;
    float wheelPosY = 0.f;
    float carPosY = 0.f;

    void Awake() override;
    void OnBtnPart(bool selected);
    static const OperationTable& Operations();

private:
    bool loweredInLevel = false;
    bool measured = false;
};

// A material on one model while chosen (lamp lenses); the model's own material comes back when
// another part of the category is chosen.
class MaterialPart : public Behaviour<MaterialPart> {
public:
    MaterialPtr material;
    Handle<Node> materialModel;
    int materialIndex = 0;

    void OnBtnPart(bool selected);
    static const OperationTable& Operations();

private:
    MaterialPtr original;
};

}  // namespace vorn
