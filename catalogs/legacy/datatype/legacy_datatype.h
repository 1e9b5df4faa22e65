#pragma once
// The value of any legacy datatype: one wrapper class over the component of
// the CLSID its class id names ("legacy", "{…}"); the null CLSID is the
// generic "any" value, which holds no component.
//
// Its serial form is a 32-bit length N, the N - 4 bytes of the component's
// own form, then the 32-bit sequence number every legacy value carries (N = 4
// without a component); the legacy scalar's text is its value in decimal,
// every other value's the SDK's hexadecimal text. Init creates the component
// on the catalog's COM thread with the init info's data (370 when it fails);
// a second Init changes nothing; Done makes it an uninitialised "any" again.
#include <cstdint>
#include <vector>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/datatype/legacy_init_info.h"
#include "kernel/core/counted_ref.h"
#include "kernel/datatypes/datatype_impl.h"

namespace Qev {

class ILegacyDatatype : public IDatatype {
public:
    // The component, null when there is none; no reference is added.
    virtual legacy::com::ILegacyCOMDatatype* GetLegacyObject() = 0;
    virtual void SetSequenceNumber(std::int32_t number) = 0;
    virtual std::int32_t GetSequenceNumber() = 0;

protected:
    ~ILegacyDatatype() = default;
};

class CLegacyDatatypeImpl final : public CDatatypeImpl<ILegacyDatatype> {
public:
    // Throws the common library's logic exception when the class id is no CLSID.
    explicit CLegacyDatatypeImpl(const OBJECT_CREATIONCTX* context);
    ~CLegacyDatatypeImpl() override;

    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    void Swap(IDatatype* other) override;

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

    legacy::com::ILegacyCOMDatatype* GetLegacyObject() override { return m_object; }
    void SetSequenceNumber(std::int32_t number) override
    {
        m_sequenceNumber = number;
        m_sequenceNumberSet = true;
    }
    std::int32_t GetSequenceNumber() override { return m_sequenceNumber; }

    // What a block's component set on the value since it was handed out as
    // an output: its time, its sequence number.
    bool IsTimeSet() const { return m_timeSet; }
    bool IsSequenceNumberSet() const { return m_sequenceNumberSet; }
    void SetTimeSet(bool set) { m_timeSet = set; }
    void SetSequenceNumberSet(bool set) { m_sequenceNumberSet = set; }

    const legacy::com::CLSID& GetCLSID() const { return m_initInfo->GetCLSID(); }
    // Takes effect at the next Init of a value that is not initialised.
    void SetCLSID(const legacy::com::CLSID& clsid) { m_initInfo->SetCLSID(clsid); }
    bool IsInitialised() const { return m_initialised; }
    // Creates the component of the value's CLSID initialised with the data
    // (nothing when the value is initialised already); the failure's result.
    HRESULT CreateLegacyObject(const void* initData);

private:
    void ReleaseObject() noexcept;
    bool IsScalar() const;

    legacy::com::ILegacyCOMDatatype* m_object = nullptr;
    counted_ref<CLegacyDatatypeInitInfoImpl> m_initInfo;
    // The serial form of the init info an "any" value was initialised with.
    std::vector<std::uint8_t> m_localBuffer;
    bool m_initialised = false;
    bool m_objectInitialised = false;
    std::int32_t m_sequenceNumber = 0;
    bool m_sequenceNumberSet = false;
    bool m_timeSet = false;
};

}  // namespace Qev
