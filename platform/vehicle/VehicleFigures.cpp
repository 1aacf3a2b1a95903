/*
 * Computes the engine's full-throttle torque from a car's figures and supplies those figures for
 * each named class. ForClass starts from the defaults in the struct and overwrites only the values
 * that a class changes, so a changed default reaches the classes that don't set that field.
 * TorqueAt reads the finished figures and changes nothing, so it gives the same answer for the
 * same revs until a figure is edited.
 */
#include "platform/vehicle/VehicleFigures.h"

#include <algorithm>

#include "engine/Log.h"

namespace vorn {

// The curve has two pieces that meet at peakTorque. With the default figures, 2400 rpm is halfway
// from idle to peak: t is 0.5, shaped is 0.75, and the result is 220 * (0.6 + 0.4 * 0.75) = 198
// N·m.
float VehicleFigures::TorqueAt(float rpm) const {
    // Torque is cut 2% above the redline, at 6630 rpm for a redline of 6500. Stopped or negative
    // revs give none either.
    if (rpm > redlineRpm * 1.02f || rpm <= 0) return 0;
    if (rpm <= idleRpm) return peakTorque * idleTorqueFraction;
    if (rpm <= peakTorqueRpm) {
        // The floor of 1 rpm keeps the division finite when the idle and peak revs almost
        // coincide.
        float t = (rpm - idleRpm) / std::max(peakTorqueRpm - idleRpm, 1.f);
        // Rises quickly at first, flattening towards the peak.
        float shaped = 1 - (1 - t) * (1 - t);
        return peakTorque * (idleTorqueFraction + (1 - idleTorqueFraction) * shaped);
    }
    // Capping t at 1 holds the redline torque through the 2% band above it. At 5250 rpm the
    // default figures give t = 0.5 and 220 * (1 - 0.22 * 0.25) = 207.9 N·m.
    float t = std::min((rpm - peakTorqueRpm) / std::max(redlineRpm - peakTorqueRpm, 1.f), 1.f);
    return peakTorque * (1 - (1 - redlineTorqueFraction) * t * t);
}

VehicleFigures VehicleFigures::ForClass(std::string_view carClass) {
    VehicleFigures s;
    s.carClass = std::string(carClass);
    if (carClass == "hatchback") {
        s.mass = 1120;
        s.peakTorque = 130;
        s.peakTorqueRpm = 3500;
        s.redlineRpm = 6200;
        s.finalDrive = 4.2f;
        s.topSpeed = 175;
        s.drive = DriveType::Front;
        s.wheelRadius = 0.31f;
        s.dragCoefficient = 0.31f;
        s.frontalArea = 2.05f;
        s.rideFrequency = 1.4f;
        s.brakeDecel = 9.3f;
    } else if (carClass == "sedan") {
        s.mass = 1420;
        s.peakTorque = 220;
        s.peakTorqueRpm = 4000;
        s.redlineRpm = 6500;
        s.finalDrive = 3.9f;
        s.topSpeed = 205;
        s.drive = DriveType::Front;
        s.wheelRadius = 0.32f;
        s.dragCoefficient = 0.29f;
        s.frontalArea = 2.15f;
        s.rideFrequency = 1.45f;
    } else if (carClass == "coupe") {
        s.mass = 1380;
        s.peakTorque = 305;
        s.peakTorqueRpm = 4500;
        s.redlineRpm = 7000;
        // The assignment replaces the whole default list, so gearCount() becomes 6 here instead of
        // 5.
        s.gearRatios = {3.4f, 2.1f, 1.5f, 1.15f, 0.92f, 0.75f};
        s.finalDrive = 3.4f;
        s.topSpeed = 245;
        s.drive = DriveType::Rear;
        s.wheelRadius = 0.34f;
        s.dragCoefficient = 0.3f;
        s.frontalArea = 2.0f;
        s.tyreGrip = 1.08f;
        s.brakeDecel = 10.f;
        s.rideFrequency = 2.0f;
        s.dampingRatio = 0.38f;
        s.centreOfMassHeight = 0.45f;
        s.cylinders = 6;
    } else if (carClass == "police") {
        s.mass = 1620;
        s.peakTorque = 330;
        s.peakTorqueRpm = 4000;
        s.redlineRpm = 6500;
        s.gearRatios = {3.6f, 2.1f, 1.4f, 1.0f, 0.8f, 0.65f};
        s.finalDrive = 3.7f;
        s.topSpeed = 230;
        s.drive = DriveType::Rear;
        s.wheelRadius = 0.33f;
        s.dragCoefficient = 0.31f;
        s.frontalArea = 2.2f;
        s.tyreGrip = 1.03f;
        s.rideFrequency = 1.7f;
        s.cylinders = 8;
    } else if (carClass == "pickup") {
        s.mass = 1950;
        s.peakTorque = 350;
        s.peakTorqueRpm = 2500;
        s.redlineRpm = 5000;
        s.finalDrive = 3.9f;
        s.topSpeed = 175;
        s.drive = DriveType::Rear;
        s.wheelRadius = 0.4f;
        s.dragCoefficient = 0.42f;
        s.frontalArea = 2.9f;
        s.tyreGrip = 0.95f;
        s.brakeDecel = 9.f;
        s.rideFrequency = 1.3f;
        s.centreOfMassHeight = 0.65f;
        // At or below idle speed this gives 350 * 0.7 = 245 N·m.
        s.idleTorqueFraction = 0.7f;
        s.cylinders = 6;
    } else if (carClass == "van") {
        s.mass = 2100;
        s.peakTorque = 345;
        s.peakTorqueRpm = 2000;
        s.redlineRpm = 4800;
        s.finalDrive = 4.3f;
        s.topSpeed = 160;
        s.drive = DriveType::Front;
        s.wheelRadius = 0.37f;
        s.dragCoefficient = 0.4f;
        s.frontalArea = 3.2f;
        s.tyreGrip = 0.95f;
        s.brakeDecel = 9.f;
        s.rideFrequency = 1.25f;
        s.centreOfMassHeight = 0.75f;
        s.antiRoll = 0.8f;
        s.idleTorqueFraction = 0.7f;
    } else {
        Log::Warning("VehicleFigures: unknown car class \"{}\", using the sedan's figures",
                     carClass);
        // This replaces everything set so far, so carClass ends up as "sedan" and not the unknown
        // name. The recursion stops after one step because "sedan" has its own branch; renaming
        // that branch would make it endless.
        s = ForClass("sedan");
    }
    return s;
}

}  // namespace vorn
