#pragma once
// The init info of the trajectory datatypes: the label and the sample rate a
// trajectory takes at Init. The catalog's blocks set the two fields on an
// init info they made, then call Init; the rest of a trajectory's settings
// (size limit, derivative, curvature parameters) take the container's
// defaults and are set through the trajectory afterwards.
//
// Binary form (payload after the count word): the sample rate as an 8-byte
// little-endian double, then the label's 8-bit characters and one zero byte,
// so count = 8 + length + 1 (17 for the defaults). Reading refuses a missing
// block, a payload shorter than 9 bytes and a label without its zero byte,
// and then leaves the init info as it was. Text form: "0x" and two lower-case
// hexadecimal digits per payload byte (the serialize defaults).
#include <string>

#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev {

inline constexpr double kDefaultTrajectorySampleRate = 25.0;
inline constexpr const char* kDefaultTrajectoryLabel = "No label";

namespace trajectory_detail {
SERIALIZATION_BUFFER* InitInfoToBlock(double sampleRate, const std::string& label);
bool InitInfoFromBlock(const SERIALIZATION_BUFFER* buffer, double& sampleRate, std::string& label);
}  // namespace trajectory_detail

template <class I>
class CTrajectoryInitInfoImpl_T : public CDatatypeInitInfoImpl<I> {
public:
    explicit CTrajectoryInitInfoImpl_T(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl<I>(context) {}

    void Destroy() override { CDatatypeInitInfoImpl<I>::Destroy(); }

    SERIALIZATION_BUFFER* Serialize() override { return trajectory_detail::InitInfoToBlock(SampleRate, Label); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        return trajectory_detail::InitInfoFromBlock(buffer, SampleRate, Label);
    }

    double SampleRate = kDefaultTrajectorySampleRate;
    std::string Label = kDefaultTrajectoryLabel;
};

}  // namespace Qev
