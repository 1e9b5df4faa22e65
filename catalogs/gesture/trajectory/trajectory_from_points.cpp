#include "catalogs/gesture/trajectory/trajectory_from_points.h"

#include <vector>

#include "catalogs/gesture/datatypes/trajectory_init_info.h"
#include "catalogs/gesture/gesture_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IKernelEventDispatcher.h"

namespace Qev {

namespace {

using namespace gesture;
using FromPoints = CTrajectoryGeneratorFromPointsImpl;

constexpr const char* kStepAboveSize = "The size of the trajectory buffer should be bigger than the selected step.\n";

bool IsGraphicKind(std::int32_t kind)
{
    return kind >= 0 && static_cast<std::size_t>(kind) < trajectory_kinds::kKindCount &&
           std::string(trajectory_kinds::kClassIDs[static_cast<std::size_t>(kind)].trajectory).find("Graphic") !=
               std::string::npos;
}

template <class K>
class CTrajectoryGeneratorFromPointsBaseImpl_T : public CTrajectoryGeneratorFromPointsBaseImpl {
public:
    using CTrajectoryGeneratorFromPointsBaseImpl::CTrajectoryGeneratorFromPointsBaseImpl;

    bool Init() override
    {
        try {
            FromPoints& block = Owner();
            m_point.reset(block.Input<typename K::Point>(FromPoints::kInputPoint));
            m_output.reset(block.Output<typename K::Trajectory>(FromPoints::kOutputTrajectory));
            counted<typename K::InitInfo> info =
                block.InitInfoOf<typename K::InitInfo>(trajectory_interface_ids::kCatalog, K::kTrajectoryClass);
            auto* fields = dynamic_cast<CTrajectoryInitInfoImpl_T<typename K::InitInfo>*>(info.get());
            if (!fields)
                throw CCastExceptionImpl();
            fields->SampleRate = block.SamplingRate();
            fields->Label = block.Label();
            m_output->Init(info.get());
            m_output->Clear();
            m_output->SetNumericDerivative(0);
            if (block.IsSizeFixed()) {
                m_output->SetMaxNumPoints(block.MaxSize());
                m_output->SetSizeFixed(true);
            }
            SetStroke(*m_output, true, true);
            m_working.reset(dynamic_cast<typename K::Trajectory*>(block.CloneOf(m_output.get()).get()));
            if (!m_working)
                throw CCastExceptionImpl();
            m_steps = 0;
            m_filled = false;
            return true;
        } catch (const IException& e) {
            Owner().PostDebug(e);
            return false;
        }
    }

    bool Execute() override
    {
        FromPoints& block = Owner();
        try {
            if (m_filled)
                ++m_steps;
            m_working->AddPoint(m_point.get());
            if (block.MaxSize() == m_working->GetNumberOfPoints())
                m_filled = true;
            if (block.IsSizeFixed() && (!m_filled || m_steps % block.Step() != 0))
                return true;
            m_output->RemoveAllPoints();
            m_output->CopyFrom(m_working.get());
            m_output->SetCreationTime(block.ClockTime());
        } catch (const IException& e) {
            block.PostDebug(e);
        }
        return true;
    }

    void Done() override
    {
        m_point.reset();
        m_output.reset();
        if (m_working)
            m_working->Done();
        m_working.reset();
    }

    void OnChangedParameter(const char* id) override
    {
        if (!m_working)
            return;
        FromPoints& block = Owner();
        const std::string changed = id;
        if (changed == FromPoints::kLabel) {
            m_working->SetLabel(block.Label().c_str());
        } else if (changed == FromPoints::kSamplingRate) {
            m_working->SetSampleRate(block.SamplingRate());
        } else if (changed == FromPoints::kIsSizeFixed) {
            // The window's size goes with the flag.
            if (block.IsSizeFixed())
                m_working->SetMaxNumPoints(block.MaxSize());
            m_working->SetSizeFixed(block.IsSizeFixed());
        } else if (changed == FromPoints::kMaxSize) {
            m_working->SetMaxNumPoints(block.MaxSize());
        } else if (changed == FromPoints::kReset) {
            m_working->Clear();
        } else if (changed == FromPoints::kColor) {
            SetStroke(*m_working, true, false);
        } else if (changed == FromPoints::kThickness) {
            SetStroke(*m_working, false, true);
        }
    }

private:
    FromPoints& Owner() const { return static_cast<FromPoints&>(this->Block()); }

    // The colour and the thickness of a graphic kind's trajectory; nothing
    // for the others.
    void SetStroke(typename K::Trajectory& trajectory, bool color, bool thickness) const
    {
        if constexpr (K::kGraphic) {
            IStrokeProperties& stroke = trajectory;
            if (color) {
                const RGB_COLOR_VALUE& c = Owner().Color();
                stroke.SetRed(c.red);
                stroke.SetGreen(c.green);
                stroke.SetBlue(c.blue);
            }
            if (thickness)
                stroke.SetThickness(Owner().Thickness());
        } else {
            static_cast<void>(trajectory);
            static_cast<void>(color);
            static_cast<void>(thickness);
        }
    }

    counted<typename K::Point> m_point;
    counted<typename K::Trajectory> m_output;
    counted<typename K::Trajectory> m_working;
    std::int32_t m_steps = 0;
    bool m_filled = false;
};

constexpr WorkerTable<CTrajectoryGeneratorFromPointsBaseImpl> kWorkers =
    MakeWorkerTable<CTrajectoryGeneratorFromPointsBaseImpl, CTrajectoryGeneratorFromPointsBaseImpl_T>();

}  // namespace

std::unique_ptr<CTrajectoryGeneratorFromPointsBaseImpl>
CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(CTrajectoryGeneratorFromPointsImpl& block, std::int32_t kind)
{
    if (kind < 0 || static_cast<std::size_t>(kind) >= trajectory_kinds::kKindCount)
        throw CLogicExceptionImpl("CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance -- Unexpected trajectory "
                                  "type.\n");
    block.DeclarePins(static_cast<std::size_t>(kind));
    return kWorkers[static_cast<std::size_t>(kind)](block);
}

void CTrajectoryGeneratorFromPointsImpl::DeclarePins(std::size_t kind)
{
    RegisterInput(pin_info(kInputPoint)
                      .name(IDS_FROM_POINTS_INPUT_POINT)
                      .description(IDS_FROM_POINTS_INPUT_POINT_DESCRIPTION)
                      .type_catalog_id("base")
                      .type_class_id(trajectory_kinds::kClassIDs[kind].point));
    RegisterOutput(pin_info(kOutputTrajectory)
                       .name(IDS_FROM_POINTS_OUTPUT_TRAJECTORY)
                       .description(IDS_FROM_POINTS_OUTPUT_TRAJECTORY_DESCRIPTION)
                       .type_catalog_id(trajectory_interface_ids::kCatalog)
                       .type_class_id(trajectory_kinds::kClassIDs[kind].trajectory));
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireBlockSignatureChanged(this, &Signature());
}

void CTrajectoryGeneratorFromPointsImpl::InitSignature()
{
    pin_info type(kTrajectoryType);
    type.name(IDS_TRAJECTORY_TYPE).description(IDS_TRAJECTORY_TYPE_DESCRIPTION).run_time(false);
    type.combo(std::vector<std::string>(trajectory_kinds::kComboItems.begin(), trajectory_kinds::kComboItems.end()),
               true, true);
    pin_info label(kLabel);
    label.name(IDS_TRAJECTORY_LABEL).description(IDS_TRAJECTORY_LABEL_DESCRIPTION);
    pin_info rate(kSamplingRate);
    rate.name(IDS_SAMPLING_RATE).description(IDS_SAMPLING_RATE_DESCRIPTION);
    rate.double_domain(true).lower_bound(0.0, false);
    pin_info fixed(kIsSizeFixed);
    fixed.name(IDS_IS_SIZE_FIXED).description(IDS_IS_SIZE_FIXED_DESCRIPTION);
    pin_info maxSize(kMaxSize);
    maxSize.name(IDS_MAX_SIZE).description(IDS_MAX_SIZE_DESCRIPTION).enabled(false);
    maxSize.int_domain(true).lower_bound(kMinimumMaxSize, true);
    pin_info step(kStep);
    step.name(IDS_STEP).description(IDS_STEP_DESCRIPTION).enabled(false);
    step.int_domain(true).lower_bound(1, true);
    pin_info reset(kReset);
    reset.name(IDS_RESET).description(IDS_RESET_DESCRIPTION).type_catalog_id("kernel").type_class_id("trigger");
    pin_info color(kColor);
    color.name(IDS_COLOR).description(IDS_COLOR_DESCRIPTION).enabled(false);
    color.type_catalog_id("kernel").type_class_id("rgbcolor");
    pin_info thickness(kThickness);
    thickness.name(IDS_THICKNESS).description(IDS_THICKNESS_DESCRIPTION).enabled(false);
    thickness.double_domain(true).lower_bound(1.0, true);

    RegisterIntParameter(type, 0);
    RegisterStringParameter(label, kDefaultLabel);
    RegisterDoubleParameter(rate, kDefaultSamplingRate);
    RegisterBoolParameter(fixed, false);
    RegisterIntParameter(maxSize, kDefaultMaxSize);
    RegisterIntParameter(step, kDefaultStep);
    RegisterParameter(reset);
    RegisterParameter(color);
    RegisterDoubleParameter(thickness, kDefaultThickness);
    TakeParameters();
    ReplaceWorker(CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, m_type->GetValue()));
}

void CTrajectoryGeneratorFromPointsImpl::CheckSignature()
{
    TakeParameters();
    ReplaceWorker(CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, m_type->GetValue()));
}

void CTrajectoryGeneratorFromPointsImpl::DoneSignature()
{
    m_type.reset();
    m_label.reset();
    m_samplingRate.reset();
    m_isSizeFixed.reset();
    m_maxSize.reset();
    m_step.reset();
    m_color.reset();
    m_thickness.reset();
}

void CTrajectoryGeneratorFromPointsImpl::TakeParameters()
{
    m_type.reset(GetParameterDatatype<IInt>(kTrajectoryType));
    m_label.reset(GetParameterDatatype<IString>(kLabel));
    m_samplingRate.reset(GetParameterDatatype<IDouble>(kSamplingRate));
    m_isSizeFixed.reset(GetParameterDatatype<IBool>(kIsSizeFixed));
    m_maxSize.reset(GetParameterDatatype<IInt>(kMaxSize));
    m_step.reset(GetParameterDatatype<IInt>(kStep));
    m_color.reset(GetParameterDatatype<IRGBColor>(kColor));
    m_thickness.reset(GetParameterDatatype<IDouble>(kThickness));
}

bool CTrajectoryGeneratorFromPointsImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    const bool refused = (id == kMaxSize && interface_cast<IInt>(value)->GetValue() < Step()) ||
                         (id == kStep && MaxSize() < interface_cast<IInt>(value)->GetValue());
    if (refused)
        PostError(kStepAboveSize);
    return !refused;
}

void CTrajectoryGeneratorFromPointsImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kTrajectoryType) {
            ReplaceWorker(CTrajectoryGeneratorFromPointsBaseImpl::CreateInstance(*this, m_type->GetValue()));
            const bool graphic = IsGraphicKind(m_type->GetValue());
            EnableParameter(kColor, graphic);
            EnableParameter(kThickness, graphic);
        } else if (id == kIsSizeFixed) {
            EnableParameter(kMaxSize, IsSizeFixed());
            EnableParameter(kStep, IsSizeFixed());
        }
        if (Worker())
            Worker()->OnChangedParameter(id.c_str());
    } catch (const CLogicExceptionImpl& e) {
        PostError(e.GetDescription());
    }
}

bool CTrajectoryGeneratorFromPointsImpl::OnInit()
{
    if (!Worker())
        return false;
    try {
        return Worker()->Init();
    } catch (const IException& e) {
        PostDebug(e);
        return false;
    }
}

void CTrajectoryGeneratorFromPointsImpl::OnDone()
{
    if (Worker())
        Worker()->Done();
}

}  // namespace Qev
