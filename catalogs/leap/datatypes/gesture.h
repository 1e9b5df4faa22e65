#pragma once
// ("leap_catalog", "Gesture"): one recognised gesture (IGesture), id and
// duration 0, empty texts and no ids when new. Init, Done and GetInitInfo
// are the template's (no init info); CopyFrom, IsEqual and Swap go through
// the binary form.
//
// Binary form, H hand ids and P pointable ids taking SH and SP bytes (each id
// and a zero byte, back to back):
//   0             id, duration         int32 each
//   8             state                its characters, zero bytes to 24 in all
//   32            type                 the same
//   56            H                    int32
//   60            the hand ids
//   60 + SH       P                    int32
//   64 + SH       the pointable ids
//   64 + SH + SP  zero bytes to the end
// The payload is 72 + 24 (H + P) bytes, 24 set aside for every id. A state or
// type of 24 characters or more takes its length and a zero byte instead of
// 24 (what follows moves along), and the payload grows by what the ids take
// beyond their share: nothing of a value is ever cut or written past the
// block. Reading empties both id lists first; a null or empty block then
// changes nothing else. A block whose counts are negative or whose texts,
// ids or counts pass its end is refused, the rest of the value as it was.
//
// Text form, 6 + H + P items: id; duration; state; type; H; the hand ids; P;
// the pointable ids (leap_forms.h). A text whose counts are missing,
// negative, not numbers or not what its items hold is refused as it is.
// Otherwise the id lists are emptied and the fields assigned in order: an
// id or duration that does not convert ends the read with false, what was
// assigned before it kept.
#include <cstdint>
#include <string>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "kernel/datatypes/datatype_impl.h"

namespace Qev {

class CGestureInitInfoImpl final : public CDatatypeInitInfoImpl<IGestureInitInfo> {
public:
    using CDatatypeInitInfoImpl::CDatatypeInitInfoImpl;
};

class CGestureImpl final : public CDatatypeImpl<IGesture> {
public:
    explicit CGestureImpl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context) {}

    // ---- ISerialize
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    // ---- IGesture
    using CDatatypeImpl::GetDuration;
    using CDatatypeImpl::SetDuration;
    void SetID(std::int32_t id) override { m_id = id; }
    void SetDuration(std::int32_t milliseconds) override { m_duration = milliseconds; }
    void SetState(const std::string& state) override { m_state = state; }
    void SetType(const std::string& type) override { m_type = type; }
    void SetHandIDs(const LeapIDList& ids) override { m_handIDs = ids; }
    void ClearHandIDs() override { m_handIDs.clear(); }
    void AddHandID(const std::string& id) override { m_handIDs.push_back(id); }
    void SetPointableIDs(const LeapIDList& ids) override { m_pointableIDs = ids; }
    void ClearPointableIDs() override { m_pointableIDs.clear(); }
    void AddPointableID(const std::string& id) override { m_pointableIDs.push_back(id); }
    std::int32_t GetID() override { return m_id; }
    std::int32_t GetDuration() override { return m_duration; }
    std::string GetState() override { return m_state; }
    std::string GetType() override { return m_type; }
    LeapIDList GetHandIDs() override { return m_handIDs; }
    LeapIDList GetPointableIDs() override { return m_pointableIDs; }

private:
    std::int32_t m_id = 0;
    std::int32_t m_duration = 0;
    std::string m_state;
    std::string m_type;
    LeapIDList m_handIDs;
    LeapIDList m_pointableIDs;
};

}  // namespace Qev
