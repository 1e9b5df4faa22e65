#pragma once
// ("leap_catalog", "Hand"): one tracked hand (IHand), all zero and without
// pointable ids when new. Init, Done and GetInitInfo are the template's (no
// init info); CopyFrom, IsEqual and Swap go through the binary form.
//
// Binary form, n the number of pointable ids and S the bytes they take (each
// id and a zero byte, back to back):
//   0        id                       int32
//   4        palm position x, y, z    3 doubles
//   28       palm velocity x, y, z    3 doubles
//   52       n                        int32
//   56       the ids
//   56 + S   sphere centre x, y, z, sphere radius, stabilized palm position
//            x, y, z, time visible, pitch, roll, yaw   11 doubles
//   144 + S  zero bytes to the end
// The payload is 144 + 24 n bytes, every id having 24 set aside, or 144 + S
// when the ids take more (one of 24 characters or longer). Reading empties
// the ids first; a null or empty block then changes nothing else. A block
// whose count is negative or whose ids or fields pass its end is refused,
// the rest of the value as it was.
//
// Text form, 19 + n items: id; palm position x, y, z; palm velocity x, y, z;
// n; the n ids; sphere centre x, y, z; sphere radius; stabilized palm
// position x, y, z; time visible; pitch; roll; yaw (leap_forms.h). A text of
// fewer than 19 items, or whose n is negative or not 19 fewer than its items,
// is refused as it is. Otherwise the ids are emptied and the fields assigned
// in order: an item that does not convert ends the read with false, what was
// assigned before it kept.
#include <array>
#include <cstdint>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "kernel/datatypes/datatype_impl.h"

namespace Qev {

class CHandInitInfoImpl final : public CDatatypeInitInfoImpl<IHandInitInfo> {
public:
    using CDatatypeInitInfoImpl::CDatatypeInitInfoImpl;
};

class CHandImpl final : public CDatatypeImpl<IHand> {
public:
    explicit CHandImpl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context) {}

    // ---- ISerialize
    // The block of the last Serialize given back is kept and used again.
    SERIALIZATION_BUFFER* Serialize() override;
    void FreeSerializeBuffer(SERIALIZATION_BUFFER* buffer) override { m_spare.Give(buffer); }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    // ---- IHand
    void SetID(std::int32_t id) override { m_id = id; }
    void SetPalmPosition(double x, double y, double z) override { Set(m_leading, kPalm, x, y, z); }
    void SetPalmVelocity(double x, double y, double z) override { Set(m_leading, kVelocity, x, y, z); }
    void SetPointableIDs(const LeapIDList& ids) override { m_ids = ids; }
    void AddPointableID(const std::string& id) override { m_ids.push_back(id); }
    void ClearPointableIDs() override { m_ids.clear(); }
    void SetSphereCenter(double x, double y, double z) override { Set(m_trailing, kSphere, x, y, z); }
    void SetSphereRadius(double radius) override { m_trailing[kRadius] = radius; }
    void SetStabilizedPalmPosition(double x, double y, double z) override { Set(m_trailing, kStabilized, x, y, z); }
    void SetTimeVisible(double seconds) override { m_trailing[kTimeVisible] = seconds; }
    void SetPitch(double pitch) override { m_trailing[kPitch] = pitch; }
    void SetRoll(double roll) override { m_trailing[kRoll] = roll; }
    void SetYaw(double yaw) override { m_trailing[kYaw] = yaw; }
    void Reset() override;
    std::int32_t GetID() override { return m_id; }
    void GetPalmPosition(double& x, double& y, double& z) override { Get(m_leading, kPalm, x, y, z); }
    void GetPalmVelocity(double& x, double& y, double& z) override { Get(m_leading, kVelocity, x, y, z); }
    LeapIDList GetPointableIDs() override { return m_ids; }
    void GetSphereCenter(double& x, double& y, double& z) override { Get(m_trailing, kSphere, x, y, z); }
    double GetSphereRadius() override { return m_trailing[kRadius]; }
    void GetStabilizedPalmPosition(double& x, double& y, double& z) override
    {
        Get(m_trailing, kStabilized, x, y, z);
    }
    double GetTimeVisible() override { return m_trailing[kTimeVisible]; }
    double GetPitch() override { return m_trailing[kPitch]; }
    double GetRoll() override { return m_trailing[kRoll]; }
    double GetYaw() override { return m_trailing[kYaw]; }

private:
    // The doubles before the ids and after them, each run in the order of
    // both forms.
    enum : std::size_t { kPalm = 0, kVelocity = 3, kLeadingDoubles = 6 };
    enum : std::size_t {
        kSphere = 0,
        kRadius = 3,
        kStabilized = 4,
        kTimeVisible = 7,
        kPitch = 8,
        kRoll = 9,
        kYaw = 10,
        kTrailingDoubles = 11,
    };
    using Leading = std::array<double, kLeadingDoubles>;
    using Trailing = std::array<double, kTrailingDoubles>;

    template <std::size_t N>
    static void Set(std::array<double, N>& run, std::size_t at, double x, double y, double z)
    {
        run[at] = x, run[at + 1] = y, run[at + 2] = z;
    }
    template <std::size_t N>
    static void Get(const std::array<double, N>& run, std::size_t at, double& x, double& y, double& z)
    {
        x = run[at], y = run[at + 1], z = run[at + 2];
    }

    std::int32_t m_id = 0;
    Leading m_leading{};
    LeapIDList m_ids;
    Trailing m_trailing{};
    CSpareSerializationBuffer m_spare;
};

}  // namespace Qev
