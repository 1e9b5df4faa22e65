#pragma once
// The common part of the blocks that make trajectories of a kind chosen by a
// parameter (TrajectoryFromPoints, EmptyTrajectoryGenerator): their kind,
// label, rate, size and stroke parameters, and the configuration of a new
// trajectory from them.
//
//   TrajectoryType    int combo of the six kinds (default 0), design time only
//   Label             string, default "No label"
//   SamplingRate      double > 0, default 25
//   IsSizeFixed       bool, default false; enables MaxSize
//   MaxSize           int >= 2, default 100, declared disabled
//   Reset             trigger
//   Color, Thickness  rgb colour, double >= 1 (default 1), declared disabled:
//                     the stroke of the graphic kinds, ignored by the others
//
// Each block names the string resources of its texts and declares its own
// parameters between these (RegisterKindParameters, then its own, then
// RegisterStrokeParameters).
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/datatypes/trajectory_init_info.h"
#include "catalogs/gesture/gesture_messages.h"
#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/objects/pin_info.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/block_limits.h"

namespace Qev {

class CTrajectorySourceBlock : public CTrajectoryBlock {
public:
    static constexpr const char* kTrajectoryType = "TrajectoryType";
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kSamplingRate = "SamplingRate";
    static constexpr const char* kIsSizeFixed = "IsSizeFixed";
    static constexpr const char* kMaxSize = "MaxSize";
    static constexpr const char* kReset = "Reset";
    static constexpr const char* kColor = "Color";
    static constexpr const char* kThickness = "Thickness";

    static constexpr const char* kDefaultLabel = "No label";
    static constexpr double kDefaultSamplingRate = 25.0;
    static constexpr std::int32_t kDefaultMaxSize = 100;
    static constexpr std::int32_t kMinimumMaxSize = 2;
    static constexpr double kDefaultThickness = 1.0;

    using CTrajectoryBlock::CTrajectoryBlock;

    // The parameters as the workers read them.
    std::int32_t Kind() const { return m_type->GetValue(); }
    std::string Label() const { return m_label->GetValue(); }
    double SamplingRate() const { return m_samplingRate->GetValue(); }
    bool IsSizeFixed() const { return m_isSizeFixed->GetValue(); }
    std::int32_t MaxSize() const { return m_maxSize->GetValue(); }
    const RGB_COLOR_VALUE& Color() const { return *m_color->GetValue(); }
    double Thickness() const { return m_thickness->GetValue(); }

    // Whether the kind index names a graphic kind.
    static bool IsGraphicKind(std::int32_t kind)
    {
        return kind == static_cast<std::int32_t>(trajectory_kinds::IntGraphic2D::kIndex) ||
               kind == static_cast<std::int32_t>(trajectory_kinds::DoubleGraphic2D::kIndex);
    }

protected:
    // The worker made with the signature binds at Init (none: Init fails);
    // Done leaves it for the next run.
    bool OnInit() override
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
    void OnDone() override
    {
        if (Worker())
            Worker()->Done();
    }

    // The string resources of a block's texts.
    struct Texts {
        int label, labelDescription;
        int rate, rateDescription;
        int fixed, fixedDescription;
        int maxSize, maxSizeDescription;
    };

    // TrajectoryType, Label, SamplingRate, IsSizeFixed and MaxSize, in this order.
    void RegisterKindParameters(const Texts& texts)
    {
        using namespace gesture;
        pin_info type(kTrajectoryType);
        type.name(IDS_TRAJECTORY_TYPE).description(IDS_TRAJECTORY_TYPE_DESCRIPTION).run_time(false);
        type.combo(std::vector<std::string>(trajectory_kinds::kComboItems.begin(), trajectory_kinds::kComboItems.end()),
                   true, true);
        pin_info label(kLabel);
        label.name(texts.label).description(texts.labelDescription);
        pin_info rate(kSamplingRate);
        rate.name(texts.rate).description(texts.rateDescription);
        rate.double_domain(true).lower_bound(0.0, false);
        pin_info fixed(kIsSizeFixed);
        fixed.name(texts.fixed).description(texts.fixedDescription);
        pin_info maxSize(kMaxSize);
        maxSize.name(texts.maxSize).description(texts.maxSizeDescription).enabled(false);
        maxSize.int_domain(true).lower_bound(kMinimumMaxSize, true);
        maxSize.bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);

        RegisterIntParameter(type, 0);
        RegisterStringParameter(label, kDefaultLabel);
        RegisterDoubleParameter(rate, kDefaultSamplingRate);
        RegisterBoolParameter(fixed, false);
        RegisterIntParameter(maxSize, kDefaultMaxSize);
    }
    // Reset (with its texts), Color and Thickness, in this order; the stroke
    // declared disabled unless `strokeEnabled`.
    void RegisterStrokeParameters(int reset, int resetDescription, bool strokeEnabled = false)
    {
        using namespace gesture;
        pin_info trigger(kReset);
        trigger.name(reset).description(resetDescription).type_catalog_id("kernel").type_class_id("trigger");
        pin_info color(kColor);
        color.name(IDS_COLOR).description(IDS_COLOR_DESCRIPTION).enabled(strokeEnabled);
        color.type_catalog_id("kernel").type_class_id("rgbcolor");
        pin_info thickness(kThickness);
        thickness.name(IDS_THICKNESS).description(IDS_THICKNESS_DESCRIPTION).enabled(strokeEnabled);
        thickness.double_domain(true).lower_bound(1.0, true);
        RegisterParameter(trigger);
        RegisterParameter(color);
        RegisterDoubleParameter(thickness, kDefaultThickness);
    }
    void TakeSourceParameters()
    {
        m_type.reset(GetParameterDatatype<IInt>(kTrajectoryType));
        m_label.reset(GetParameterDatatype<IString>(kLabel));
        m_samplingRate.reset(GetParameterDatatype<IDouble>(kSamplingRate));
        m_isSizeFixed.reset(GetParameterDatatype<IBool>(kIsSizeFixed));
        m_maxSize.reset(GetParameterDatatype<IInt>(kMaxSize));
        m_color.reset(GetParameterDatatype<IRGBColor>(kColor));
        m_thickness.reset(GetParameterDatatype<IDouble>(kThickness));
    }
    void ReleaseSourceParameters()
    {
        m_type.reset();
        m_label.reset();
        m_samplingRate.reset();
        m_isSizeFixed.reset();
        m_maxSize.reset();
        m_color.reset();
        m_thickness.reset();
    }
    // Color and Thickness enabled for a graphic kind only.
    void EnableStrokeParameters()
    {
        const bool graphic = IsGraphicKind(Kind());
        EnableParameter(kColor, graphic);
        EnableParameter(kThickness, graphic);
    }
    // A changed parameter as these blocks take it: a new kind remakes the
    // worker (`remake`) and enables the stroke for a graphic kind, the fixed
    // size enables MaxSize; then the worker hears of the change (it holds its
    // datatypes between Init and Done: only then, while the block runs, do
    // changes reach them). A logic exception is posted as an Error.
    template <class Remake>
    void ChangeSourceParameter(const std::string& id, Remake&& remake)
    {
        try {
            if (id == kTrajectoryType) {
                remake();
                EnableStrokeParameters();
            } else if (id == kIsSizeFixed) {
                EnableParameter(kMaxSize, IsSizeFixed());
            }
            if (Worker())
                Worker()->OnChangedParameter(id.c_str());
        } catch (const CLogicExceptionImpl& e) {
            PostError(e.GetDescription());
        }
    }

private:
    counted<IInt> m_type;
    counted<IString> m_label;
    counted<IDouble> m_samplingRate;
    counted<IBool> m_isSizeFixed;
    counted<IInt> m_maxSize;
    counted<IRGBColor> m_color;
    counted<IDouble> m_thickness;
};

namespace trajectory_source {

// The colour and the thickness of the block's parameters on a graphic kind's
// trajectory; nothing for the others.
template <class K>
void SetStroke(const CTrajectorySourceBlock& block, typename K::Trajectory& trajectory, bool color, bool thickness)
{
    if constexpr (K::kGraphic) {
        IStrokeProperties& stroke = trajectory;
        if (color) {
            const RGB_COLOR_VALUE& c = block.Color();
            stroke.SetRed(c.red);
            stroke.SetGreen(c.green);
            stroke.SetBlue(c.blue);
        }
        if (thickness)
            stroke.SetThickness(block.Thickness());
    } else {
        static_cast<void>(block);
        static_cast<void>(trajectory);
        static_cast<void>(color);
        static_cast<void>(thickness);
    }
}

// The trajectory initialised afresh with the block's label and rate, empty,
// with backward differences, the size policy (the maximum before the flag)
// and the stroke of a graphic kind.
template <class K>
void Configure(CTrajectorySourceBlock& block, typename K::Trajectory& trajectory)
{
    counted<typename K::InitInfo> info =
        block.InitInfoOf<typename K::InitInfo>(trajectory_interface_ids::kCatalog, K::kTrajectoryClass);
    auto* fields = dynamic_cast<CTrajectoryInitInfoImpl_T<typename K::InitInfo>*>(info.get());
    if (!fields)
        throw CCastExceptionImpl();
    fields->SampleRate = block.SamplingRate();
    fields->Label = block.Label();
    trajectory.Init(info.get());
    trajectory.Clear();
    trajectory.SetNumericDerivative(0);
    if (block.IsSizeFixed()) {
        trajectory.SetMaxNumPoints(block.MaxSize());
        trajectory.SetSizeFixed(true);
    }
    SetStroke<K>(block, trajectory, true, true);
}

// A run-time change of a source parameter applied to the trajectory: true
// when the id was one of them. Switching IsSizeFixed on takes MaxSize with it.
template <class K>
bool ApplyChange(const CTrajectorySourceBlock& block, typename K::Trajectory& trajectory, const std::string& id)
{
    using Source = CTrajectorySourceBlock;
    if (id == Source::kLabel) {
        trajectory.SetLabel(block.Label().c_str());
    } else if (id == Source::kSamplingRate) {
        trajectory.SetSampleRate(block.SamplingRate());
    } else if (id == Source::kIsSizeFixed) {
        if (block.IsSizeFixed())
            trajectory.SetMaxNumPoints(block.MaxSize());
        trajectory.SetSizeFixed(block.IsSizeFixed());
    } else if (id == Source::kMaxSize) {
        trajectory.SetMaxNumPoints(block.MaxSize());
    } else if (id == Source::kReset) {
        trajectory.Clear();
    } else if (id == Source::kColor) {
        SetStroke<K>(block, trajectory, true, false);
    } else if (id == Source::kThickness) {
        SetStroke<K>(block, trajectory, false, true);
    } else {
        return false;
    }
    return true;
}

}  // namespace trajectory_source

}  // namespace Qev
