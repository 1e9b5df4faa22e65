#pragma once
// GetTrajectoryProperties: the kind and the attributes of the trajectory on
// its input (any of the six kinds), on the outputs that its flags switch on.
// Only a new trajectory activates it.
//
//   InputTrajectory     generic: one of the six trajectories
//   Type                string, with OutputType: "Geometric Integer 2D" ...
//                       (the kind's combo text)
//   Label               string, with OutputLabel
//   SamplingRate        double, with OutputSamplingRate
//   IsSizeFixed         bool, with OutputIsSizeFixed
//   MaxSize             int, with OutputIsSizeFixed: written only while the
//                       size is fixed
//   Size                int, with OutputSize: the number of points
//   OutputType, OutputLabel, OutputSamplingRate, OutputIsSizeFixed (all
//   false at first), OutputSize (true): bools, design time only; a change
//   declares or removes its outputs with one signature-changed event, and
//   the last output cannot be switched off.
//
// Each output written takes the clock's time.
#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CGetTrajectoryPropertiesImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kType = "Type";
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kSamplingRate = "SamplingRate";
    static constexpr const char* kIsSizeFixed = "IsSizeFixed";
    static constexpr const char* kMaxSize = "MaxSize";
    static constexpr const char* kSize = "Size";
    static constexpr const char* kOutputType = "OutputType";
    static constexpr const char* kOutputLabel = "OutputLabel";
    static constexpr const char* kOutputSamplingRate = "OutputSamplingRate";
    static constexpr const char* kOutputIsSizeFixed = "OutputIsSizeFixed";
    static constexpr const char* kOutputSize = "OutputSize";

    explicit CGetTrajectoryPropertiesImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Flag { kTypeFlag, kLabelFlag, kRateFlag, kFixedFlag, kSizeFlag, kFlagCount };
    void TakeFlags();
    bool IsOn(Flag flag) const { return m_flags[flag]->GetValue(); }
    // Declares the flag's outputs or removes them, then one event.
    void DeclareOutputs(Flag flag);
    // The output's datatype, initialised without init info.
    template <class T>
    void TakeOutput(counted<T>& output, const char* id)
    {
        output.reset(GetOutputDatatype<T>(id));
        output->Init(nullptr);
    }
    void StampWithClock(IDatatype* output) const { output->SetCreationTime(ClockTime()); }

    ITrajectoryAttributes* m_attributes = nullptr;
    counted<IDatatype> m_input;
    counted<IString> m_type;
    counted<IString> m_label;
    counted<IDouble> m_samplingRate;
    counted<IBool> m_isSizeFixed;
    counted<IInt> m_maxSize;
    counted<IInt> m_size;
    counted<IBool> m_flags[kFlagCount];
};

}  // namespace Qev
