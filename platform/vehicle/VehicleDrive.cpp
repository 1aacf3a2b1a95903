// One physics step of the car: steering, gearbox, engine, brakes, resistances, anti-roll and
// yaw stability on top of Bullet's raycast vehicle.
#include <algorithm>
#include <cmath>

#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControllerInternal.h"

namespace vorn {

using namespace vehicle_detail;

void VehicleController::Drive(float dt) {
    st->sinceReset += dt;
    btRaycastVehicle& v = *st->vehicle;
    btRigidBody& body = *st->chassis;
    const Tune& tune = st->tune;
    auto clean = [](float x, float lo, float hi) {
        return std::isfinite(x) ? std::clamp(x, lo, hi) : 0.f;
    };
    float steerIn = clean(steerInput, -1, 1);
    float throttle = clean(throttleInput, 0, 1);
    float brake = clean(brakeInput, 0, 1);
    float handbrake = clean(handbrakeInput, 0, 1);
    if (!canControl && !externalInput) steerIn = throttle = brake = handbrake = 0;

    btTransform tr = body.getCenterOfMassTransform();
    btVector3 fwd = tr.getBasis().getColumn(2);
    btVector3 up = tr.getBasis().getColumn(1);
    btVector3 vel = body.getLinearVelocity();
    float fwdSpeed = vel.dot(fwd);  // m/s
    float kmh = std::abs(fwdSpeed) * kMsToKmh;

    // Steering: keys ramp in and out; analogue sources follow closely. Lock falls with speed.
    bool digital =
        steeringSource == SteeringSource::Keys && (steerIn == 0 || std::abs(steerIn) == 1);
    if (digital) {
        bool returning = std::abs(steerIn) < std::abs(st->steer) || steerIn * st->steer < 0;
        float rate = (returning ? 1 / 0.2f : 1 / 0.4f) * tune.steerRate;
        st->steer = MoveTowards(st->steer, steerIn, rate * dt);
    } else {
        st->steer = MoveTowards(st->steer, steerIn, 8.f * dt);
    }
    float lockT = std::min(kmh / 100.f, 1.5f);
    float lock = kmh <= 100 ? figures.maxSteerAngle +
                                  (figures.highSpeedSteerAngle - figures.maxSteerAngle) * lockT
                            : figures.highSpeedSteerAngle * (1 - 0.3f * (lockT - 1) / 0.5f);
    st->steerAngleDeg = st->steer * lock;
    for (int i = 0; i < v.getNumWheels(); ++i)
        v.setSteeringValue(v.getWheelInfo(i).m_bIsFrontWheel ? glm::radians(st->steerAngleDeg) : 0,
                           i);

    // Gearbox.
    bool standing = kmh < kStandstillKmh;
    if (automaticGear && autoReverse && engineRunning() && st->shiftTimer <= 0) {
        if (st->gear >= 1 && standing && brake > 0.1f && throttle < 0.05f)
            st->gear = -1;
        else if (st->gear == -1 && standing && throttle > 0.1f && brake < 0.05f)
            st->gear = 1;
        else if (st->gear == 0)
            st->gear = 1;
    }
    // In reverse the pedals swap: brake drives backwards, throttle stops.
    float drive = throttle, stop = brake;
    if (st->gear == -1 && automaticGear && autoReverse) std::swap(drive, stop);
    st->driveInput = drive;

    float ratio = st->gear > 0   ? figures.gearRatios[size_t(st->gear - 1)]
                  : st->gear < 0 ? figures.reverseRatio
                                 : 0.f;
    float wheelRpm = std::abs(fwdSpeed) / figures.wheelRadius * 60.f / (2 * float(M_PI));
    float launchRpm = std::max(figures.peakTorqueRpm * 0.75f, figures.idleRpm * 1.5f);
    float targetRpm;
    bool engaged = engineRunning() && ratio > 0 && st->shiftTimer <= 0;
    if (!engineRunning()) {
        targetRpm = 0;
    } else if (!engaged) {
        targetRpm = figures.idleRpm + drive * (figures.redlineRpm - figures.idleRpm);
    } else {
        float fromWheels = wheelRpm * ratio * figures.finalDrive;
        // The clutch slips at low speed so the engine can pull away near its torque.
        targetRpm = std::max(fromWheels, figures.idleRpm + drive * (launchRpm - figures.idleRpm));
    }
    st->rpm += (targetRpm - st->rpm) * std::min(1.f, dt * (engaged ? 15.f : 5.f));
    st->rpm = std::clamp(st->rpm, 0.f, figures.redlineRpm * 1.05f);

    if (st->shiftTimer > 0) {
        st->shiftTimer -= dt;
        if (st->shiftTimer <= 0) st->gear = st->shiftTo;
    } else if (automaticGear && st->gear >= 1 && engineRunning()) {
        float upRpm = 2300 + (0.88f * figures.redlineRpm - 2300) * drive;
        float downRpm = 1500;
        int n = gearCount();
        float fromWheels = wheelRpm * ratio * figures.finalDrive;
        if (st->gear < n && fromWheels > upRpm &&
            fromWheels * figures.gearRatios[size_t(st->gear)] / ratio > downRpm + 300) {
            st->shiftTo = st->gear + 1;
            st->shiftTimer = figures.shiftSeconds;
        } else if (st->gear > 1 && fromWheels < downRpm) {
            st->gear -= 1;  // downshifts are quick: drive is not cut
        }
    }

    // Engine force at the driven wheels.
    float engineForce = 0;
    if (engaged && drive > 0 && st->rpm < figures.redlineRpm && kmh < maxSpeed()) {
        float torque = figures.TorqueAt(std::max(st->rpm, figures.idleRpm)) * drive * tune.torque;
        engineForce =
            torque * ratio * figures.finalDrive * figures.efficiency / figures.wheelRadius;
        if (st->gear < 0) engineForce = -engineForce;
    } else if (engaged && drive == 0 && !standing) {
        // Engine braking, stronger in the low gears.
        float torque = 0.12f * figures.peakTorque * (st->rpm / figures.redlineRpm);
        engineForce = -torque * ratio * figures.finalDrive / figures.wheelRadius *
                      (fwdSpeed > 0 ? 1.f : -1.f);
    }
    int driven = 0;
    auto isDriven = [&](const btWheelInfo& w) {
        return figures.drive == DriveType::All ||
               (figures.drive == DriveType::Front) == w.m_bIsFrontWheel;
    };
    for (int i = 0; i < v.getNumWheels(); ++i) driven += isDriven(v.getWheelInfo(i)) ? 1 : 0;

    // Brakes with anti-lock: each wheel gets at most what its tyre can take.
    float brakeForce = stop * figures.brakeDecel * figures.mass * tune.brake;
    st->brakeEffective = stop;
    st->brakingNow = stop > 0.05f && !standing;
    float skidSum = 0;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        btWheelInfo& w = v.getWheelInfo(i);
        float load = w.m_raycastInfo.m_isInContact ? std::max(w.m_wheelsSuspensionForce, 0.f) : 0.f;
        float grip = w.m_frictionSlip;
        // Braking grip is the tyre's own: a loose rear in DRIFT slides sideways, not longer.
        float brakeGrip = figures.tyreGrip * std::max(tune.gripFront, tune.gripRear);
        float share = (w.m_bIsFrontWheel ? figures.brakeBalance : 1 - figures.brakeBalance) * 0.5f;
        float wheelBrake = std::min(brakeForce * share, brakeGrip * load);
        bool rear = !w.m_bIsFrontWheel;
        if (rear && handbrake > 0) {
            wheelBrake = std::max(wheelBrake, handbrake * 2 * grip * load);  // locks
            w.m_frictionSlip = figures.tyreGrip * tune.gripRear * (1 - 0.55f * handbrake);
        } else if (rear) {
            w.m_frictionSlip = figures.tyreGrip * tune.gripRear;
        }
        float force = 0;
        if (isDriven(w) && driven > 0) {
            force = engineForce / float(driven);
            float cap = tune.traction * grip * load;
            force = std::clamp(force, -cap, cap);
        }
        if (wheelBrake > 0 && stop > 0) force = 0;  // a braked wheel takes no drive
        if (rear && handbrake > 0) force = 0;
        v.applyEngineForce(force, i);
        v.setBrake(wheelBrake > 0 ? wheelBrake * dt : 0, i);
        skidSum += w.m_raycastInfo.m_isInContact ? 1 - w.m_skidInfo : 0;
    }
    st->skid = skidSum / float(std::max(v.getNumWheels(), 1));
    // Standing still with the brake held: hold the car rather than let it creep.
    if (standing && stop > 0.05f && drive == 0) {
        for (int i = 0; i < v.getNumWheels(); ++i) v.setBrake(figures.mass * kGravity * dt, i);
    } else if (standing && drive == 0) {
        // Left alone at a standstill: rolling resistance fades out near zero speed and Bullet's
        // free wheels roll on, so a light holding brake stops the creep; any drive lets go.
        const float hold =
            kHoldBrakeG * figures.mass * kGravity * dt / float(std::max(v.getNumWheels(), 1));
        for (int i = 0; i < v.getNumWheels(); ++i)
            v.setBrake(std::max(v.getWheelInfo(i).m_brake, hold), i);
    }

    // Resistances: air and rolling.
    btVector3 drag =
        -vel * (0.5f * kAirDensity * figures.dragCoefficient * figures.frontalArea * vel.length());
    body.applyCentralForce(drag);
    int grounded = 0;
    for (int i = 0; i < v.getNumWheels(); ++i)
        grounded += v.getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (grounded > 0 && std::abs(fwdSpeed) > 0.1f)
        body.applyCentralForce(-fwd * (figures.rollingResistance * figures.mass * kGravity *
                                       (fwdSpeed > 0 ? 1.f : -1.f) * float(grounded) / 4.f));

    // Anti-roll bars: the more compressed side of an axle is lifted, the other pulled down.
    for (int axle = 0; axle < 2 && v.getNumWheels() >= 4; ++axle) {
        btWheelInfo& r = v.getWheelInfo(axle * 2);
        btWheelInfo& l = v.getWheelInfo(axle * 2 + 1);
        auto comp = [](const btWheelInfo& w) {
            return w.m_raycastInfo.m_isInContact
                       ? w.getSuspensionRestLength() - w.m_raycastInfo.m_suspensionLength
                       : -0.1f;
        };
        float diff = comp(r) - comp(l);
        float k = figures.antiRoll * tune.antiRoll * st->springPerMass * figures.mass;
        float f = std::clamp(k * diff, -figures.mass * kGravity, figures.mass * kGravity);
        btVector3 com = body.getCenterOfMassPosition();
        body.applyForce(up * f, r.m_raycastInfo.m_hardPointWS - com);
        body.applyForce(-up * f, l.m_raycastInfo.m_hardPointWS - com);
    }

    // Yaw stability: pull the yaw rate towards what the steering asks for.
    if (tune.stability > 0 && grounded >= 3 && kmh > 5) {
        float wheelBase = std::abs(st->wheels[0].localPos.z - st->wheels[2].localPos.z);
        float wanted =
            fwdSpeed * std::tan(glm::radians(st->steerAngleDeg)) / std::max(wheelBase, 1.f);
        float yawRate = body.getAngularVelocity().dot(up);
        // Our steering is positive to the right, which is a negative turn about +y.
        float error = yawRate - (-wanted);
        btVector3 inertia = body.getLocalInertia();
        body.applyTorque(-up * (tune.stability * error * inertia.y()));
    }
}

}  // namespace vorn
