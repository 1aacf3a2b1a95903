#pragma once
// The garage's display: the player's current car (its garage model with its stored look) on a
// slowly turning stand, and the garage's ways out. The operations carry the garage
// controller's names so the scene's buttons stay bound when the full garage replaces it.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Text;
class Camera;
class CarState;

class CarShowcase : public Behaviour<CarShowcase> {
public:
    Handle<Node> carContainer;  // the turning stand; the model is made under it
    float turnSpeed = 14.f;     // degrees per second of real time
    float standHeight = 0.f;    // the car stands this far above the stand's origin
    Handle<Text> carNameText;   // optional: shows the car's name
    // Optional: the camera that looks at the stand; it is moved along its line of sight so the
    // car, whatever its size, fills `frameFill` of the view's height below the header.
    Handle<Camera> frameCamera;
    float frameFill = 1.15f;  // the sphere is larger than the car's outline

    // The shown car's model, null when the catalogue had none to show.
    Node* currentCar() const { return shown.Get(); }

    void Start() override;
    void Update() override;

    void OnSelectLevelButtonClick();
    void OnBtnExit();
    static const OperationTable& Operations();

    // The profile's current car, or the catalogue's first when none is stored or it is unknown.
    static CarState* CurrentCarState();

    // Moves the camera along its line of sight so the model fills `fill` of the view's height.
    static void FrameCar(Camera& camera, Node& model, float fill);
    // The point to look at and the distance from it that frame the model; false without meshes.
    static bool Framing(const Camera& camera, const Node& model, float fill, Vec3& target,
                        float& distance);

private:
    Handle<Node> shown;
};

}  // namespace vorn
