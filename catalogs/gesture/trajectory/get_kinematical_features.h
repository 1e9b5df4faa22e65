#pragma once
// GetKinematicalFeatures: the velocity, the acceleration or the running
// direction of the trajectory on its input, as a vector of the trajectory's
// dimension and coordinate type (vector_2d_int, vector_2d_double,
// vector_3d_int or vector_3d_double of catalog "base", chosen at Init by the
// trajectory's kind). Only a new trajectory activates it.
//
//   InputTrajectory    generic: one of the six trajectories
//   OutputFeature      generic, retyped at Init
//   FeatureToExtract   int combo: 0 "Velocity" (default), 1 "Acceleration",
//                      2 "Direction"; the block's picture follows it (203,
//                      204, 213) and NumericDerivative is enabled with the
//                      velocity only
//   NumericDerivative  int combo: 0 "Backward difference" (default),
//                      1 "Central difference"
//
// The numeric derivative is a setting of the trajectory on the input: the
// block writes it at Init, at a change while running and before every
// velocity. Too few points for a feature are posted at Debug level and leave
// the output as it was.
#include <memory>

#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CGetKinematicalFeaturesImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kOutputFeature = "OutputFeature";
    static constexpr const char* kFeatureToExtract = "FeatureToExtract";
    static constexpr const char* kNumericDerivative = "NumericDerivative";
    static constexpr std::int32_t kVelocity = 0;
    static constexpr std::int32_t kAcceleration = 1;
    static constexpr std::int32_t kDirection = 2;
    static constexpr std::int32_t kBackwardDifference = 0;
    static constexpr std::int32_t kCentralDifference = 1;

    explicit CGetKinematicalFeaturesImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

    std::int32_t Feature() const { return m_feature->GetValue(); }
    std::int32_t NumericDerivative() const { return m_derivative->GetValue(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;

private:
    void TakeParameters();
    void ShowFeature();

    counted<IInt> m_feature;
    counted<IInt> m_derivative;
};

class CGetKinematicalFeaturesBaseImpl : public CTrajectoryWorker {
public:
    using CTrajectoryWorker::CTrajectoryWorker;

    // The worker of the trajectory class's kind; a logic exception when the
    // class is not a trajectory.
    static std::unique_ptr<CGetKinematicalFeaturesBaseImpl> CreateInstance(CTrajectoryBlock& block,
                                                                           const char* trajectoryClassID);
};

}  // namespace Qev
