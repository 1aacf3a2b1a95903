/*
 * Makes a car node drivable: it gets a rigidbody, two box colliders measured from the body shape,
 * and a vehicle controller. The rigidbody's mass and the controller come from the same class
 * figures, so the two start out in agreement.
 */
#include "app/cars/CarDriving.h"

#include <algorithm>

#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

using art::CarMeshes;

void AddDrivingModel(Node& car, const std::string& carClass, const art::CarBodySpec& s) {
    car.layer = Layers::Car;
    VehicleFigures figures = VehicleFigures::ForClass(carClass);
    auto* rb = car.AddComponent<Rigidbody>();
    rb->mass = figures.mass;
    rb->centerOfMass = Vec3(0, figures.centreOfMassHeight, 0);

    // The lower body as one box from the sills to the belt line, the cabin as a second.
    float bottom = std::min(CarMeshes::BottomAt(s, 0.5f), CarMeshes::BottomAt(s, 0.1f));
    float belt = CarMeshes::TopAt(s, 0.5f);
    auto* lower = car.AddComponent<BoxCollider>();
    lower->size = Vec3(s.width, belt - bottom, s.length);
    // The centre is the midpoint of both heights: a body from 0.3 to 0.9 is 0.6 high, centred at
    // 0.6.
    lower->center = Vec3(0, 0.5f * (belt + bottom), 0);
    Node* cabin = Node::Create("CabinCollider", &car);
    cabin->layer = car.layer;
    float cabinLength = (s.cabinFront - s.cabinRear) * s.length;
    auto* box = cabin->AddComponent<BoxCollider>();
    // The minimum height of 0.1 keeps the box from turning flat or negative when the roof is
    // barely above the belt line.
    box->size = Vec3(s.width - 2 * s.cabinInset - s.roofInset, std::max(s.roofHeight - belt, 0.1f),
                     cabinLength * 0.85f);
    box->center = Vec3(0, 0.5f * (s.roofHeight + belt),
                       CarMeshes::ZAt(s, 0.5f * (s.cabinFront + s.cabinRear)));

    auto* vc = car.AddComponent<VehicleController>();
    vc->figures = figures;
}

}  // namespace vorn
