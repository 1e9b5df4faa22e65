#include "catalogs/gesture/trajectory/get_kinematical_features.h"

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalogs/gesture/registration/gesture_icons.h"
#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

namespace {

using namespace gesture;
using Kinematics = CGetKinematicalFeaturesImpl;

// The vector class of catalog "base" that each kind's features fill, in kind
// order.
constexpr std::array<const char*, trajectory_kinds::kKindCount> kVectorClasses = {
    "vector_2d_int", "vector_2d_double", "vector_2d_int", "vector_2d_double", "vector_3d_int", "vector_3d_double"};

template <class PI, class VI>
VI* VectorOf(ITrajectory_T<PI, VI>*);

template <class K>
class CGetKinematicalFeaturesBaseImpl_T : public CGetKinematicalFeaturesBaseImpl {
    using Vector = std::remove_pointer_t<decltype(VectorOf(std::declval<typename K::Trajectory*>()))>;

public:
    using CGetKinematicalFeaturesBaseImpl::CGetKinematicalFeaturesBaseImpl;

    bool Init() override
    {
        Kinematics& block = Owner();
        try {
            m_trajectory.reset(block.Input<typename K::Trajectory>(CTrajectoryBlock::kInputTrajectory));
            if (!m_trajectory) {
                block.PostError(
                    "CGetKinematicalFeaturesBaseImpl::Init -- Kinematical features are not defined for "
                    "the provided input datatype.\n");
                return false;
            }
            block.RetypeOutput(Kinematics::kOutputFeature, "base", kVectorClasses[K::kIndex]);
            m_vector.reset(block.Output<Vector>(Kinematics::kOutputFeature));
            m_vector->Init(nullptr);
            m_trajectory->SetNumericDerivative(block.NumericDerivative());
            return true;
        } catch (const IException& e) {
            block.PostError(e.GetDescription());
            return false;
        }
    }

    bool Execute() override
    {
        Kinematics& block = Owner();
        try {
            switch (block.Feature()) {
            case Kinematics::kVelocity:
                m_trajectory->SetNumericDerivative(block.NumericDerivative() == Kinematics::kCentralDifference ? 1 : 0);
                m_trajectory->Velocity(m_vector.get());
                break;
            case Kinematics::kAcceleration:
                m_trajectory->Acceleration(m_vector.get());
                break;
            case Kinematics::kDirection:
                m_trajectory->RunningDirection(m_vector.get());
                break;
            default:
                return true;
            }
            m_vector->SetCreationTime(block.ClockTime());
        } catch (const IException& e) {
            block.PostDebug(e);
        }
        return true;
    }

    void Done() override
    {
        m_trajectory.reset();
        m_vector.reset();
    }

    void OnChangedParameter(const char* id) override
    {
        if (m_trajectory && std::string(id) == Kinematics::kNumericDerivative)
            m_trajectory->SetNumericDerivative(Owner().NumericDerivative());
    }

private:
    Kinematics& Owner() const { return static_cast<Kinematics&>(this->Block()); }

    counted<typename K::Trajectory> m_trajectory;
    counted<Vector> m_vector;
};

constexpr WorkerTable<CGetKinematicalFeaturesBaseImpl> kWorkers =
    MakeWorkerTable<CGetKinematicalFeaturesBaseImpl, CGetKinematicalFeaturesBaseImpl_T>();

}  // namespace

std::unique_ptr<CGetKinematicalFeaturesBaseImpl> CGetKinematicalFeaturesBaseImpl::CreateInstance(
    CTrajectoryBlock& block, const char* trajectoryClassID)
{
    return CreateKindWorker(kWorkers, block, trajectoryClassID,
                            "GetKinematicalFeaturesBaseImpl::CreateInstance -- The provided input datatype is not a "
                            "trajectory.\n");
}

void CGetKinematicalFeaturesImpl::InitSignature()
{
    RegisterKernelInput(pin_info(kInputTrajectory)
                            .name(IDS_KINEMATICS_INPUT_TRAJECTORY)
                            .description(IDS_KINEMATICS_INPUT_TRAJECTORY_DESCRIPTION),
                        "generic_datatype");
    RegisterKernelOutput(
        pin_info(kOutputFeature).name(IDS_KINEMATICS_OUTPUT).description(IDS_KINEMATICS_OUTPUT_DESCRIPTION),
        "generic_datatype");
    pin_info feature(kFeatureToExtract);
    feature.name(IDS_KINEMATICS_FEATURE).description(IDS_KINEMATICS_FEATURE_DESCRIPTION);
    feature.combo(std::vector<std::string>{"Velocity", "Acceleration", "Direction"}, true, true);
    RegisterIntParameter(feature, kVelocity);
    pin_info derivative(kNumericDerivative);
    derivative.name(IDS_NUMERIC_DERIVATIVE).description(IDS_NUMERIC_DERIVATIVE_DESCRIPTION);
    derivative.combo(std::vector<std::string>{"Backward difference", "Central difference"}, true, true);
    RegisterIntParameter(derivative, kBackwardDifference);
    TakeParameters();
}

void CGetKinematicalFeaturesImpl::CheckSignature()
{
    TakeParameters();
    ShowFeature();
}

void CGetKinematicalFeaturesImpl::TakeParameters()
{
    m_feature.reset(GetParameterDatatype<IInt>(kFeatureToExtract));
    m_derivative.reset(GetParameterDatatype<IInt>(kNumericDerivative));
}

void CGetKinematicalFeaturesImpl::ShowFeature()
{
    switch (Feature()) {
    case kAcceleration:
        SetBlockBitmap(kAccelerationBitmap);
        break;
    case kDirection:
        SetBlockBitmap(kDirectionBitmap);
        break;
    default:
        SetBlockBitmap(kVelocityBitmap);
        break;
    }
    NotifyBitmapChanged();
}

void CGetKinematicalFeaturesImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kFeatureToExtract) {
            const std::int32_t feature = Feature();
            if (feature >= kVelocity && feature <= kDirection)
                EnableParameter(kNumericDerivative, feature == kVelocity);
            ShowFeature();
        }
        // The worker holds the trajectory between Init and Done: only then
        // (while the block runs) do changes reach it.
        if (Worker())
            Worker()->OnChangedParameter(id.c_str());
    } catch (const CLogicExceptionImpl& e) {
        PostError(e.GetDescription());
    }
}

bool CGetKinematicalFeaturesImpl::OnInit()
{
    return BindWorker([&] {
        return CGetKinematicalFeaturesBaseImpl::CreateInstance(
            *this, ClassIDOf(GetInputDatatype<IDatatype>(kInputTrajectory)));
    });
}

}  // namespace Qev
