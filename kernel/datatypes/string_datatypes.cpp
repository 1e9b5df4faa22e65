#include "kernel/datatypes/string_datatypes.h"

#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "common/text/escaped_list.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';
constexpr const char* kNoInitInfoText =
    "String datatype (Kernel Catalog) does not require InitInfo for its initialization.\n";

void RefuseInitInfo(const IDatatypeInitInfo* initInfo)
{
    if (initInfo)
        throw CLogicExceptionImpl("%s", kNoInitInfoText);
}

// A block of `size` payload bytes, or null when the size does not fit 32 bits or
// memory runs out.
SERIALIZATION_BUFFER* AllocPayload(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    return AllocSerializationBuffer(static_cast<std::uint32_t>(size));
}

}  // namespace

// ---- String -------------------------------------------------------------------

CStringImpl::CStringImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

SERIALIZATION_BUFFER* CStringImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocPayload(m_value.size());
    if (buffer)
        datatypes::PayloadWriter(buffer).PutBytes(m_value.data(), m_value.size());
    return buffer;
}

bool CStringImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    try {
        const std::uint32_t size = datatypes::PayloadSize(buffer);
        m_value.assign(size ? reinterpret_cast<const char*>(SerializationBufferData(buffer)) : "", size);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The text stops at the first NUL; an empty text is no text.
char* CStringImpl::SerializeAsText()
{
    return m_value.empty() || m_value.front() == '\0' ? nullptr : datatypes::DuplicateText(m_value.c_str());
}

bool CStringImpl::UnserializeFromText(const char* text)
{
    try {
        m_value = text ? text : "";
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CStringImpl::CopyFrom(ISerialize* other) { SetValue(CheckCastResult(dynamic_cast<IString*>(other))->GetValue()); }

void CStringImpl::Init(IDatatypeInitInfo* initInfo) { RefuseInitInfo(initInfo); }

void CStringImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    m_value.swap(datatypes::CastToSameClass<CStringImpl>(other).m_value);
}

bool CStringImpl::Less(IDatatype* other)
{
    // std::string compares as unsigned bytes, then by length.
    return m_value < datatypes::CastToSameClass<CStringImpl>(other).m_value;
}

// ---- String pair ----------------------------------------------------------------

CStringPairImpl::CStringPairImpl(const OBJECT_CREATIONCTX* context) : CKernelDatatypeImpl(context) {}

void CStringPairImpl::SetValue(const char* first, const char* second)
{
    std::string newFirst = first ? first : "";
    std::string newSecond = second ? second : "";
    m_first.swap(newFirst);
    m_second.swap(newSecond);
}

SERIALIZATION_BUFFER* CStringPairImpl::Serialize()
{
    if (m_first.size() > std::numeric_limits<std::uint32_t>::max() - 8 - m_second.size())
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocPayload(8 + m_first.size() + m_second.size());
    if (buffer) {
        datatypes::PayloadWriter writer(buffer);
        writer.Put(static_cast<std::uint32_t>(m_first.size()));
        writer.Put(static_cast<std::uint32_t>(m_second.size()));
        writer.PutBytes(m_first.data(), m_first.size());
        writer.PutBytes(m_second.data(), m_second.size());
    }
    return buffer;
}

bool CStringPairImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    try {
        if (datatypes::PayloadSize(buffer) == 0) {
            m_first.clear();
            m_second.clear();
            return true;
        }
        datatypes::PayloadReader reader(buffer);
        std::uint32_t firstLength = 0;
        std::uint32_t secondLength = 0;
        if (!reader.Get(firstLength) || !reader.Get(secondLength))
            return false;
        const std::uint8_t* first = reader.Take(firstLength);
        const std::uint8_t* second = first ? reader.Take(secondLength) : nullptr;
        if (!first || !second)
            return false;
        std::string newFirst(reinterpret_cast<const char*>(first), firstLength);
        std::string newSecond(reinterpret_cast<const char*>(second), secondLength);
        m_first.swap(newFirst);
        m_second.swap(newSecond);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

char* CStringPairImpl::SerializeAsText()
{
    try {
        // Like the string's, each text stops at the first NUL the bytes hold.
        const std::string parts[] = {m_first.c_str(), m_second.c_str()};
        return datatypes::DuplicateText(tqc::JoinEscaped(parts, 2, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CStringPairImpl::UnserializeFromText(const char* text)
{
    try {
        std::vector<std::string> parts = tqc::SplitEscaped(text ? text : "", kSeparator, kEscape);
        if (parts.empty())
            return false;
        std::string first = parts.front();
        m_second = std::move(parts.back());
        m_first = std::move(first);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CStringPairImpl::CopyFrom(ISerialize* other)
{
    const IStringPair& that = *CheckCastResult(dynamic_cast<IStringPair*>(other));
    SetValue(that.GetFirst(), that.GetSecond());
}

void CStringPairImpl::Init(IDatatypeInitInfo* initInfo) { RefuseInitInfo(initInfo); }

void CStringPairImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CStringPairImpl& that = datatypes::CastToSameClass<CStringPairImpl>(other);
    m_first.swap(that.m_first);
    m_second.swap(that.m_second);
}

}  // namespace Qev
