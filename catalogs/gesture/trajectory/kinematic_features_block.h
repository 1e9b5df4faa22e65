#pragma once
// The common base of the kinematic feature blocks (Kinematics1D, 2D and 3D):
// the parameters they share ("Time mode" .. "Movement_Threshold", the feature
// combos "Output_Dimension" and "Output_Type"), the swap of the point input
// for the series input, and the run of every activation - the samples of a
// point stream (a buffer of Filter_Lenght points per channel) or of the
// sender's series (one channel per axis) through the four polynomial filters,
// the time step, and the smoothed value, velocity, acceleration and jerk of
// every axis handed to the block, which writes its feature.
//
// Filter_Order and Filter_Lenght are bounded by the limits of
// sdk/block_limits.h, checked again at Init with an Error.
//
// A series whose sample count changes after Init gets internal series of the
// new count (the filters start again from zero). In "Automatic" time two
// activations with the same creation time (or an earlier one) give no step:
// the output keeps its value and one Debug message says why.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/trajectory/kinematic_filters.h"
#include "kernel/objects/pin_info.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CKinematicFeaturesBlock : public CGestureProcessingBlock {
public:
    static constexpr const char* kOutputFeature = "Output_Feature";
    static constexpr const char* kOutputDimension = "Output_Dimension";
    static constexpr const char* kOutputType = "Output_Type";
    static constexpr const char* kNominalFrequency = "Nominal_Frequency";
    static constexpr const char* kFilterOrder = "Filter_Order";
    static constexpr const char* kFilterLength = "Filter_Lenght";
    static constexpr const char* kMovementThreshold = "Movement_Threshold";

    static constexpr std::int32_t kDefaultOutputType = gesture::kVelocity;
    static constexpr std::int32_t kDefaultNominalFrequency = 30;
    static constexpr std::int32_t kDefaultFilterOrder = 15;
    static constexpr std::int32_t kDefaultFilterLength = 20;
    static constexpr std::int32_t kMinimumFilterSize = 5;
    static constexpr double kDefaultMovementThreshold = 0.005;
    static constexpr int kMaxAxes = 3;

    // What tells one block of the family from another: its axes, its ids and
    // texts, its messages.
    struct Shape {
        std::int32_t axes;
        const char* inputMode;    // "InputMode" or "Input_Mode"
        const char* timeMode;     // "Time mode" or "Time_mode"
        const char* pointInput;   // the input of a point stream (input mode 0)
        const char* seriesInput;  // the input of a series (input mode 1)
        const char* seriesName;
        const char* seriesDescription;
        const char* lengthName;  // the texts of "Filter_Lenght"
        const char* lengthDescription;
        const char* wrongChannels;  // Init's error for a series of other channels
        const char* filterRefused[gesture::KinematicFilters::kOrders];
        const char* wrongCombos;  // CheckSignature's error for stored combos of other items
        const char* noTimeStep;   // the Debug message of a step that cannot be measured
    };

    // The per-axis values of one activation (the sample the filters' delay
    // evaluates), and its time step.
    struct Kinematics {
        std::array<double, kMaxAxes> s{}, v{}, a{}, j{};
        double dt = 1.0;
    };

protected:
    CKinematicFeaturesBlock(const OBJECT_CREATIONCTX* context, const Shape& shape);

    // Declares "Time mode" (or "Time_mode") .. "Movement_Threshold" in their
    // order.
    void RegisterTimingParameters();
    // Binds the shared parameters (CheckSignature: refuses stored combos of
    // other sizes) and releases them.
    void TakeParameters();
    void CheckFeatureCombos(int dimensions, int features);
    void ReleaseParameters();
    // CheckSignature's look-up of the input of the stored input mode (marked
    // activating) and of the output.
    void CheckPins();
    // The input of the current input mode: the series input for 1, the point
    // input (and "InputMode" declared again with these texts) for 0.
    void ConfigureInput(const pin_info& inputModeAgain);
    // "Filter_Order" made odd, "Time mode" enabling "Nominal_Frequency", the
    // input mode and "Output_Dimension" configuring the pins (with a
    // signature change); false for the other ids.
    bool OnChangedSharedParameter(const std::string& id);
    // Declares the pins and combo items of the current input mode and
    // dimension.
    virtual void ConfigurePins() = 0;
    // Whether the block is not running and the threshold is then enabled.
    void EnableThreshold(bool enabled);

    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

    // Declares the point input (again: when the input mode returns to 0).
    virtual void RegisterPointInput(bool again) = 0;
    // The block's own part of Init, after the shared one (the input and the
    // filters are ready): binds its point input (point mode) and its output.
    virtual void BindPoint() = 0;
    virtual void BindOutput() = 0;
    virtual bool InitFeature() { return true; }
    virtual void DoneFeature() {}
    // The creation time and the coordinates of the current input point.
    virtual TIME ReadPoint(double* axes) = 0;
    // Writes the feature of the activation.
    virtual void Write(const Kinematics& k) = 0;
    // Whether the first point after Init (or a reset) fills the whole buffer.
    virtual bool FillsBufferAtStart() const { return false; }

    // The next point refills the whole buffer (when the block fills at start).
    void RestartBuffer() { m_points = 0; }
    // The per-axis values of the feature: features 0 to 3 as they are, the
    // curvature index as the 1D index of each axis; false for the others.
    bool AxisValues(const Kinematics& k, std::array<double, kMaxAxes>& values) const;
    // The length of the values over the block's axes.
    double Length(const std::array<double, kMaxAxes>& values) const;
    // Stamps the output with the clock's time.
    void Stamp(IDatatype* output) { output->SetCreationTime(Now()); }

    const Shape& m_shape;
    IInt* m_inputMode = nullptr;
    IInt* m_outputDimension = nullptr;
    IInt* m_outputType = nullptr;
    IInt* m_timeMode = nullptr;
    IInt* m_nominalFrequency = nullptr;
    IInt* m_filterOrder = nullptr;
    IInt* m_filterLength = nullptr;
    IDouble* m_movementThreshold = nullptr;

    // Fixed at Init.
    std::int32_t m_feature = kDefaultOutputType;
    std::int32_t m_dimension = 0;
    bool m_seriesMode = false;

private:
    bool BuildFilters(std::int32_t samples);
    // The samples of this activation into the internal series; false when
    // the input cannot give them.
    bool Gather(TIME& created);

    IDatatype* m_seriesDatatype = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    gesture::KinematicFilters m_filters;
    std::vector<double> m_buffer;  // point mode: per axis the latest points, oldest first
    std::int32_t m_points = 0;
    TIME m_previousTime = 0;
    bool m_toldNoTimeStep = false;
};

}  // namespace Qev
