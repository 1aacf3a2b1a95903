#pragma once
// A car's driving figures: mass, engine, gearbox, tyres, brakes, suspension and steering.
// The car's builder fills one from its class; the handling preset scales it when the car is made.
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class DriveType { Front = 0, Rear = 1, All = 2 };

struct VehicleFigures {
    std::string carClass = "sedan";
    float mass = 1400;  // kg
    // Engine: torque curve from about 60% of peak at idle up to the peak, down to
    // redlineTorqueFraction at the redline.
    float peakTorque = 220;  // N·m
    float peakTorqueRpm = 4000;
    float idleRpm = 800;
    float redlineRpm = 6500;
    float idleTorqueFraction = 0.6f;
    float redlineTorqueFraction = 0.78f;
    int cylinders = 4;
    // Gearbox
    std::vector<float> gearRatios{3.6f, 2.1f, 1.4f, 1.0f, 0.8f};
    float reverseRatio = 3.4f;
    float finalDrive = 3.9f;
    float efficiency = 0.88f;
    float shiftSeconds = 0.3f;
    DriveType drive = DriveType::Front;
    float topSpeed = 205;  // km/h, the limiter
    // Resistance
    float dragCoefficient = 0.3f;
    float frontalArea = 2.1f;  // m²
    float rollingResistance = 0.012f;
    // Tyres and brakes
    float wheelRadius = 0.32f;
    float tyreGrip = 1.0f;       // peak friction on dry tarmac
    float brakeDecel = 9.5f;     // m/s² with every wheel at its limit
    float brakeBalance = 0.68f;  // front share
    // Suspension (per wheel) and body
    float suspensionTravel = 0.1f;  // each way, metres
    float rideFrequency = 1.5f;     // Hz
    float dampingRatio = 0.35f;
    float centreOfMassHeight = 0.5f;  // above the road
    float antiRoll = 0.6f;            // anti-roll bar stiffness, fraction of the spring's
    // Steering
    float maxSteerAngle = 33;        // degrees, at a standstill
    float highSpeedSteerAngle = 10;  // degrees, at 100 km/h

    int gearCount() const { return int(gearRatios.size()); }
    // Engine torque at full throttle, N·m (0 past the redline).
    float TorqueAt(float rpm) const;
    // Figures for one of the catalogue's car classes ("sedan", "hatchback", "coupe", "police",
    // "pickup", "van"); an unknown class gets the sedan's, with a warning.
    static VehicleFigures ForClass(std::string_view carClass);
};

}  // namespace vorn
