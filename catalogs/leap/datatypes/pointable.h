#pragma once
// ("leap_catalog", "Pointable"): one tracked finger or tool (IPointable),
// all zero when new. Init, Done and GetInitInfo are the template's (no init
// info); CopyFrom, IsEqual and Swap go through the binary form.
//
// Binary form, 132 bytes packed: id (int32), then the doubles length;
// stabilized tip position x, y, z; tip position x, y, z; tip velocity x, y,
// z; time visible; touch distance; width; pitch; roll; yaw. A null or empty
// block changes nothing; a shorter one than 132 bytes is refused, the value
// as it was.
//
// Text form: the same 17 fields in the same order (leap_forms.h). A text of
// another number of items is refused as it is; an item that does not convert
// ends the read with false, the fields before it assigned.
#include <array>
#include <cstdint>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "kernel/datatypes/datatype_impl.h"

namespace Qev {

class CPointableInitInfoImpl final : public CDatatypeInitInfoImpl<IPointableInitInfo> {
public:
    using CDatatypeInitInfoImpl::CDatatypeInitInfoImpl;
};

class CPointableImpl final : public CDatatypeImpl<IPointable> {
public:
    explicit CPointableImpl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context) {}

    // ---- ISerialize
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    // ---- IPointable
    void SetID(std::int32_t id) override { m_id = id; }
    void SetLength(double length) override { m_values[kLength] = length; }
    void SetStabilizedTipPosition(double x, double y, double z) override { Set(kStabilizedTip, x, y, z); }
    void SetTipPosition(double x, double y, double z) override { Set(kTip, x, y, z); }
    void SetTimeVisible(double seconds) override { m_values[kTimeVisible] = seconds; }
    void SetTipVelocity(double x, double y, double z) override { Set(kVelocity, x, y, z); }
    void SetTouchDistance(double distance) override { m_values[kTouchDistance] = distance; }
    void SetWidth(double width) override { m_values[kWidth] = width; }
    void SetPitch(double pitch) override { m_values[kPitch] = pitch; }
    void SetRoll(double roll) override { m_values[kRoll] = roll; }
    void SetYaw(double yaw) override { m_values[kYaw] = yaw; }
    std::int32_t GetID() override { return m_id; }
    double GetLength() override { return m_values[kLength]; }
    void GetStabilizedTipPosition(double& x, double& y, double& z) override { Get(kStabilizedTip, x, y, z); }
    void GetTipPosition(double& x, double& y, double& z) override { Get(kTip, x, y, z); }
    double GetTimeVisible() override { return m_values[kTimeVisible]; }
    void GetTipVelocity(double& x, double& y, double& z) override { Get(kVelocity, x, y, z); }
    double GetTouchDistance() override { return m_values[kTouchDistance]; }
    double GetWidth() override { return m_values[kWidth]; }
    double GetPitch() override { return m_values[kPitch]; }
    double GetRoll() override { return m_values[kRoll]; }
    double GetYaw() override { return m_values[kYaw]; }

private:
    // The doubles, in the order of both forms.
    enum : std::size_t {
        kLength = 0,
        kStabilizedTip = 1,
        kTip = 4,
        kVelocity = 7,
        kTimeVisible = 10,
        kTouchDistance = 11,
        kWidth = 12,
        kPitch = 13,
        kRoll = 14,
        kYaw = 15,
        kDoubles = 16,
    };
    void Set(std::size_t at, double x, double y, double z) { m_values[at] = x, m_values[at + 1] = y, m_values[at + 2] = z; }
    void Get(std::size_t at, double& x, double& y, double& z) const
    {
        x = m_values[at], y = m_values[at + 1], z = m_values[at + 2];
    }

    std::int32_t m_id = 0;
    std::array<double, kDoubles> m_values{};
};

}  // namespace Qev
