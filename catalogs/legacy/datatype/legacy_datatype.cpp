#include "catalogs/legacy/datatype/legacy_datatype.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <boost/lexical_cast.hpp>

#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/legacy_catalog.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/legacy_messages.h"
#include "common/base/exceptions.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/serialize_impl.h"

namespace Qev {

using namespace legacy;

namespace {

constexpr std::size_t kWord = sizeof(std::uint32_t);

// The COM thread of the catalog that made the class; null outside one, or
// when the caller is on it already.
tqc::worker_thread* ComThreadOf(IObjectClass* objectClass)
{
    auto* catalog = objectClass ? dynamic_cast<CLegacyCatalogImpl*>(objectClass->GetCatalog()) : nullptr;
    return catalog && !catalog->IsComThread() ? catalog->GetComThread() : nullptr;
}

// The scalar interface of the component and its kind (0 integer, else
// double); false when either cannot be had.
bool ScalarOf(com::ILegacyCOMDatatype* object, com::com_ptr<com::ILegacyCOMScalar>& scalar, std::int32_t& type)
{
    return object && com::Succeeded(object->QueryInterface(com::IID_ILegacyCOMScalar, scalar.out())) && scalar &&
           com::Succeeded(scalar->GetType(&type));
}

}  // namespace

CLegacyDatatypeImpl::CLegacyDatatypeImpl(const OBJECT_CREATIONCTX* context)
    : CDatatypeImpl<ILegacyDatatype>(context),
      m_initInfo(new CLegacyDatatypeInitInfoImpl(context))
{
    com::CLSID clsid{};
    const char* id = context->objectClass ? context->objectClass->GetID() : nullptr;
    if (!id || !com::GuidFromText(id, clsid))
        throw CTQLogicException();
    m_initInfo->SetCLSID(clsid);
}

CLegacyDatatypeImpl::~CLegacyDatatypeImpl() { ReleaseObject(); }

bool CLegacyDatatypeImpl::IsScalar() const { return com::GuidText(GetCLSID()) == kScalar; }

void CLegacyDatatypeImpl::ReleaseObject() noexcept
{
    if (!m_object)
        return;
    if (m_objectInitialised)
        m_object->Deinit();
    m_objectInitialised = false;
    m_object->Release();
    m_object = nullptr;
}

HRESULT CLegacyDatatypeImpl::CreateLegacyObject(const void* initData)
{
    if (m_initialised)
        return S_OK;
    if (com::IsNullGuid(GetCLSID())) {
        const char* id = GetClass() ? GetClass()->GetID() : nullptr;
        if (id && std::string(id) == kAny) {
            m_initialised = true;
            return S_OK;
        }
        return E_FAIL;
    }
    com::com_ptr<com::ILegacyCOMDatatype> object;
    const auto create = [&] {
        return com::CoCreateInstance(GetCLSID(), nullptr, com::CLSCTX_INPROC_SERVER, com::IID_ILegacyCOMDatatype,
                                     object.out());
    };
    tqc::worker_thread* comThread = ComThreadOf(GetClass());
    const HRESULT created = comThread ? RunOnComThread<HRESULT>(*comThread, create) : create();
    if (com::Failed(created))
        return created;
    if (!object)
        return E_POINTER;
    HRESULT hr = object->Init(initData);
    if (com::Failed(hr))
        return hr;
    std::int32_t size = 0;
    if (initData && com::Failed(object->GetInitDataSize(&size))) {
        object->Deinit();
        size = 0;
    }
    m_initInfo->SetInitData(initData, initData ? size : 0);
    hr = object->Deinit();
    if (com::Failed(hr))
        return hr;
    hr = object->Init(m_initInfo->GetInitData());
    if (com::Failed(hr))
        return hr;
    m_object = object.get();
    m_object->AddRef();
    m_initialised = true;
    return S_OK;
}

void CLegacyDatatypeImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (m_initialised)
        return;
    m_localBuffer.clear();
    m_objectInitialised = false;
    const void* initData = nullptr;
    if (initInfo) {
        auto& given = *CheckCastResult(dynamic_cast<CLegacyDatatypeInitInfoImpl*>(initInfo));
        if (com::IsNullGuid(GetCLSID()) && com::IsNullGuid(given.GetCLSID())) {
            if (SERIALIZATION_BUFFER* serial = given.Serialize()) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(serial);
                m_localBuffer.assign(bytes, bytes + kWord + serial->size);
                given.FreeSerializeBuffer(serial);
            }
            m_initialised = true;
            return;
        }
        if (com::IsNullGuid(GetCLSID()))
            SetCLSID(given.GetCLSID());
        initData = given.GetInitData();
    } else if (com::IsNullGuid(GetCLSID())) {
        m_initialised = true;
        return;
    }
    const HRESULT hr = CreateLegacyObject(initData);
    m_objectInitialised = m_object != nullptr;
    if (com::Failed(hr))
        throw CLogicExceptionImpl(LegacyMessage(IDS_DATATYPE_INIT_FAILED));
}

void CLegacyDatatypeImpl::Done()
{
    ReleaseObject();
    m_initialised = false;
    m_initInfo->SetCLSID(com::kNullGuid);
    m_initInfo->SetInitData(nullptr, 0);
}

void CLegacyDatatypeImpl::Swap(IDatatype* other)
{
    auto& that = *CheckCastResult(dynamic_cast<CLegacyDatatypeImpl*>(other));
    std::swap(m_object, that.m_object);
    std::swap(m_localBuffer, that.m_localBuffer);
    std::swap(m_initialised, that.m_initialised);
    std::swap(m_objectInitialised, that.m_objectInitialised);
    std::swap(m_sequenceNumber, that.m_sequenceNumber);
    std::swap(m_sequenceNumberSet, that.m_sequenceNumberSet);
    std::swap(m_timeSet, that.m_timeSet);
}

SERIALIZATION_BUFFER* CLegacyDatatypeImpl::Serialize()
{
    std::int32_t size = 0;
    if (m_object && (com::Failed(m_object->GetSerializedSize(&size)) || size < 0))
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(size) + kWord);
    if (!buffer)
        return nullptr;
    std::uint8_t* data = SerializationBufferData(buffer);
    if (m_object && com::Failed(m_object->Serialize(data))) {
        FreeSerializationBuffer(&buffer);
        return nullptr;
    }
    std::memcpy(data + size, &m_sequenceNumber, kWord);
    return buffer;
}

bool CLegacyDatatypeImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer)
        return true;
    if (buffer->size < kWord)
        return false;
    const std::uint8_t* data = SerializationBufferData(buffer);
    const auto length = static_cast<std::int32_t>(buffer->size - kWord);
    bool result = true;
    if (m_object && com::Failed(m_object->Unserialize(length, data)))
        result = false;
    std::memcpy(&m_sequenceNumber, data + length, kWord);
    return result;
}

char* CLegacyDatatypeImpl::SerializeAsText()
{
    if (!IsScalar())
        return CDatatypeImpl<ILegacyDatatype>::SerializeAsText();
    com::com_ptr<com::ILegacyCOMScalar> scalar;
    std::int32_t type = 0;
    if (!ScalarOf(m_object, scalar, type))
        return nullptr;
    std::string text;
    try {
        if (type == 0) {
            std::int32_t value = 0;
            if (com::Failed(scalar->GetInt(&value)))
                return nullptr;
            text = std::to_string(value);
        } else {
            double value = 0;
            if (com::Failed(scalar->GetDouble(&value)))
                return nullptr;
            text = boost::lexical_cast<std::string>(value);
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool CLegacyDatatypeImpl::UnserializeFromText(const char* text)
{
    if (!IsScalar())
        return CDatatypeImpl<ILegacyDatatype>::UnserializeFromText(text);
    com::com_ptr<com::ILegacyCOMScalar> scalar;
    std::int32_t type = 0;
    if (!text || !ScalarOf(m_object, scalar, type))
        return false;
    try {
        if (type == 0)
            return com::Succeeded(scalar->SetInt(boost::lexical_cast<std::int32_t>(text)));
        return com::Succeeded(scalar->SetDouble(boost::lexical_cast<double>(text)));
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

void CLegacyDatatypeImpl::CopyFrom(ISerialize* other)
{
    auto& source = *CheckCastResult(dynamic_cast<CLegacyDatatypeImpl*>(other));
    // A value that nothing has initialised yet (a conversion's value before
    // its first conversion) has nothing to copy.
    if (!source.m_initialised)
        return;
    // A value not initialised yet (a copy made of such a value) becomes one
    // of the source's kind first.
    if (!m_initialised)
        Init(source.m_initInfo.get());
    if ((m_object == nullptr) != (source.m_object == nullptr))
        throw CLogicExceptionImpl(LegacyMessage(IDS_COPY_MISMATCH), static_cast<void*>(m_object),
                                  static_cast<void*>(source.m_object));
    if (m_object)
        m_object->CopyFrom(source.m_object);
    SetSequenceNumber(source.m_sequenceNumber);
}

}  // namespace Qev
