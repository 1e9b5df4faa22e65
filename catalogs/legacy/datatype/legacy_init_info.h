#pragma once
// The init info of a legacy datatype: the CLSID of its component and the
// component's init data, an opaque block of the component's own (a 32-bit
// length, then that many bytes). Its serial form is the init data block alone
// (the CLSID comes from the datatype class); without init data it serialises
// to nothing.
#include <cstdint>
#include <vector>

#include "catalogs/legacy/com/com_types.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IDatatype.h"

namespace Qev {

class ILegacyDatatypeInitInfo : public IDatatypeInitInfo {
public:
    // Replaces the init data by a copy of `length` bytes (the whole block,
    // length word included); a null block or a length of 0 leaves none.
    virtual void SetInitData(const void* data, std::int32_t length) = 0;
    // The block, null when there is none.
    virtual const void* GetInitData() = 0;
    // Its length, 0 when there is none.
    virtual std::int32_t GetInitDataSize() = 0;

protected:
    ~ILegacyDatatypeInitInfo() = default;
};

class CLegacyDatatypeInitInfoImpl final : public CDatatypeInitInfoImpl<ILegacyDatatypeInitInfo> {
public:
    explicit CLegacyDatatypeInitInfoImpl(const OBJECT_CREATIONCTX* context);

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    void SetInitData(const void* data, std::int32_t length) override;
    const void* GetInitData() override;
    std::int32_t GetInitDataSize() override;

    const legacy::com::CLSID& GetCLSID() const { return m_clsid; }
    void SetCLSID(const legacy::com::CLSID& clsid) { m_clsid = clsid; }

private:
    std::vector<std::uint8_t> m_initData;
    legacy::com::CLSID m_clsid = legacy::com::kNullGuid;
};

}  // namespace Qev
