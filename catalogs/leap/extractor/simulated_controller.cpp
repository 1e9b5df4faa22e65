#include "catalogs/leap/extractor/simulated_controller.h"

#include <chrono>
#include <cmath>

namespace Qev::leap {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::int64_t kFrameMicroseconds = 1000000 / kSimulatedFramesPerSecond;
// Where the fingertips stand from the palm: spread along x, ahead along -z.
constexpr float kFingerSpacing = 20.0f;
constexpr float kFingerReach = 50.0f;
constexpr float kFingerLift = 30.0f;
constexpr float kSphereLift = 40.0f;
constexpr float kSphereRadius = 80.0f;
constexpr float kFingerWidth = 15.0f;

Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

FrameRecord SimulatedFrame(std::int64_t number, bool circles)
{
    const std::int64_t inTurn = number % kSimulatedFramesPerTurn;
    const double angle = kTwoPi * static_cast<double>(inTurn) / kSimulatedFramesPerTurn;
    const double speed = kSimulatedRadius * kTwoPi * kSimulatedFramesPerSecond / kSimulatedFramesPerTurn;
    const float visible = static_cast<float>(number) / kSimulatedFramesPerSecond;

    FrameRecord frame;
    frame.id = number + 1;
    frame.timestampMicroseconds = number * kFrameMicroseconds;

    HandRecord hand;
    hand.id = kSimulatedHandID;
    hand.palmPosition = {static_cast<float>(kSimulatedRadius * std::cos(angle)), kSimulatedHeight,
                         static_cast<float>(kSimulatedRadius * std::sin(angle))};
    hand.stabilizedPalmPosition = hand.palmPosition;
    hand.palmVelocity = {static_cast<float>(-speed * std::sin(angle)), 0.0f,
                         static_cast<float>(speed * std::cos(angle))};
    hand.sphereCenter = Add(hand.palmPosition, {0.0f, kSphereLift, 0.0f});
    hand.sphereRadius = kSphereRadius;
    hand.timeVisible = visible;
    hand.direction = {0.0f, 0.0f, -1.0f};
    hand.palmNormal = {0.0f, -1.0f, 0.0f};

    for (std::int32_t f = 0; f < kSimulatedFingers; ++f) {
        PointableRecord finger;
        finger.id = kSimulatedFirstFingerID + f;
        finger.tipPosition =
            Add(hand.palmPosition, {kFingerSpacing * static_cast<float>(f - kSimulatedFingers / 2), kFingerLift,
                                    -kFingerReach});
        finger.stabilizedTipPosition = finger.tipPosition;
        finger.tipVelocity = hand.palmVelocity;
        finger.timeVisible = visible;
        finger.touchDistance = 0.5f;
        finger.length = kFingerReach + 5.0f * static_cast<float>(f);
        finger.width = kFingerWidth;
        finger.direction = {0.0f, 0.0f, -1.0f};
        frame.pointables.push_back(finger);
        hand.pointableIDs.push_back(finger.id);
    }
    frame.hands.push_back(std::move(hand));

    if (circles) {
        GestureRecord circle;
        circle.id = static_cast<std::int32_t>(number / kSimulatedFramesPerTurn + 1);
        circle.type = kGestureTypeCircle;
        circle.state = inTurn == 0                               ? kGestureStateStart
                       : inTurn == kSimulatedFramesPerTurn - 1 ? kGestureStateStop
                                                                 : kGestureStateUpdate;
        circle.durationMicroseconds = inTurn * kFrameMicroseconds;
        circle.handIDs = {kSimulatedHandID};
        circle.pointableIDs = {kSimulatedGestureFingerID};
        frame.gestures.push_back(std::move(circle));
    }
    return frame;
}

CSimulatedController::~CSimulatedController() { Halt(); }

void CSimulatedController::AddListener(IHandTrackingListener& listener)
{
    Halt();
    m_halt = false;
    m_thread = std::thread(&CSimulatedController::Run, this, &listener);
}

void CSimulatedController::RemoveListener(IHandTrackingListener&) { Halt(); }

void CSimulatedController::EnableGesture(std::int32_t type, bool enabled)
{
    if (type == kGestureTypeCircle)
        m_circles = enabled;
}

void CSimulatedController::Halt()
{
    {
        std::lock_guard lock(m_lock);
        m_halt = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CSimulatedController::Run(IHandTrackingListener* listener)
{
    listener->OnConnect(*this);
    const auto connected = std::chrono::steady_clock::now();
    for (std::int64_t number = 0;; ++number) {
        {
            std::unique_lock lock(m_lock);
            const auto due = connected + std::chrono::microseconds(number * kFrameMicroseconds);
            if (m_wake.wait_until(lock, due, [this] { return m_halt; }))
                return;
        }
        listener->OnFrame(SimulatedFrame(number, m_circles));
    }
}

}  // namespace Qev::leap
