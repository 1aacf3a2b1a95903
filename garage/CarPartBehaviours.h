#pragma once
// What a tuning part does when it becomes its category's choice ("OnBtnPart" true) or stops
// being it, and when the body colour changes ("PaintPart").
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/render/Material.h"

namespace vorn {

// The stock pieces: shown while chosen.
class OriginalPart : public Behaviour<OriginalPart> {
public:
    std::vector<Handle<Node>> originalPart;
    void OnBtnPart(bool selected);
    static const OperationTable& Operations();
};

// A body-kit piece made from a template at a mount point the first time it is chosen. It takes
// the body colour through the car's painted extras.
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
