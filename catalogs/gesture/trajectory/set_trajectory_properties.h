#pragma once
// SetTrajectoryProperties: a copy of the trajectory on its input (any of the
// six kinds) with a new label and/or a new size policy; the input is never
// changed. Only a new trajectory activates it.
//
//   InputTrajectory    generic: one of the six trajectories
//   OutputTrajectory2  generic, of the input's class
//   ModifyLabel        bool, default false; enables Label
//   ModifySize         bool, default false; enables IsSizeFixed, and MaxSize
//                      with it
//   Label              string, default "No label", declared disabled
//   IsSizeFixed        bool, default false; enables MaxSize
//   MaxSize            int >= 2, default 100, declared disabled
//
// Every parameter is read at each activation. A fixed size takes the new
// maximum first, so that the copy keeps its latest MaxSize points whatever
// maximum the input had; a size that is no longer fixed keeps every point.
// A value that the trajectory refuses reaches the block base as an error of
// Execute.
#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CSetTrajectoryPropertiesImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kOutputTrajectory = "OutputTrajectory2";
    static constexpr const char* kModifyLabel = "ModifyLabel";
    static constexpr const char* kModifySize = "ModifySize";
    static constexpr const char* kLabel = "Label";
    static constexpr const char* kIsSizeFixed = "IsSizeFixed";
    static constexpr const char* kMaxSize = "MaxSize";
    static constexpr const char* kDefaultLabel = "No label";
    static constexpr std::int32_t kDefaultMaxSize = 100;
    static constexpr std::int32_t kMinimumMaxSize = 2;

    explicit CSetTrajectoryPropertiesImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();

    ITrajectoryAttributes* m_attributes = nullptr;
    counted<IDatatype> m_input;
    counted<IDatatype> m_output;
    counted<IBool> m_modifyLabel;
    counted<IBool> m_modifySize;
    counted<IString> m_label;
    counted<IBool> m_isSizeFixed;
    counted<IInt> m_maxSize;
};

}  // namespace Qev
