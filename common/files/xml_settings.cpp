#include "common/files/xml_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/files/memory_blocks.h"
#include "common/files/xml_part.h"

namespace {

// Texts of the DOM error codes 1 to 16.
constexpr const char* kDomErrorTexts[] = {
    "Index or size is negative, or greater than the allowed value.",
    "The specified range of text does not fit into a DOMString.",
    "A node was inserted somewhere it doesn't belong.",
    "A node was used in a different document than the one that created it (that doesn't support it).",
    "An invalid or illegal character was specified, such as in a name: XML allows neither that character in a "
    "document nor that name character in a name.",
    "Data was specified for a node which does not support data.",
    "An attempt was made to modify an object where modifications are notallowed.",
    "An attempt was made to reference a node in a context where it does not exist.",
    "The implementation does not support the requested type of object or operation.",
    "An attempt was made to add an attribute that is already in use elsewhere.",
    "An attempt was made to to use an object that is not, or is no longer, usable.",
    "An invalid or illegal string was specified.",
    "An attempt was made to modify the type of the underlying object.",
    "An attempt was made to create or change an object in a way which is incorrect with regard to namespaces.",
    "A parameter or an operation is not supported by the underlying object.",
    "A call to a method such as insertBefore() or removeChild() would make the Node invalid with respect to "
    "partial validity, this exception would be raised and the operation would not be done.",
};

char* DuplicateText(const char* text) noexcept
{
    return text ? ::strdup(text) : nullptr;
}

// The part, for the store: a part that cannot be loaded is the store's failure.
const tqc::XmlPart& Part()
{
    try {
        return tqc::GetXmlPart();
    } catch (const tqc::XmlPartUnavailable& e) {
        throw CTQXmlException(e.what());
    }
}

// The read with a fallback: the fallback for every failure of the store.
template <typename Read, typename Value>
Value ReadOr(Read&& read, const Value& fallback)
{
    try {
        return read();
    } catch (const CTQXmlException&) {
        return fallback;
    }
}

}  // namespace

// ---- CTQXmlException ------------------------------------------------------------------

CTQXmlException::CTQXmlException(const char* text) noexcept : m_text(DuplicateText(text)) {}

CTQXmlException::CTQXmlException(const CTQXmlException& other) noexcept
    : CTQLogicException(other), m_text(DuplicateText(other.m_text))
{
}

CTQXmlException& CTQXmlException::operator=(const CTQXmlException& other) noexcept
{
    if (this != &other) {
        CTQLogicException::operator=(other);
        std::free(m_text);
        m_text = DuplicateText(other.m_text);
    }
    return *this;
}

CTQXmlException::~CTQXmlException()
{
    std::free(m_text);
}

void CTQXmlException::FormatDescription(char* buffer, std::size_t size) const noexcept
{
    if (size == 0)
        return;
    std::snprintf(buffer, size, "<XML Exception> %s", m_text ? m_text : "");
    buffer[size - 1] = '\0';
}

CTQXmlException CTQXmlException::FromDomCode(int code) noexcept
{
    const bool known = code >= 1 && code <= static_cast<int>(std::size(kDomErrorTexts));
    return CTQXmlException(known ? kDomErrorTexts[code - 1] : nullptr);
}

// ---- The library ------------------------------------------------------------------------

namespace tqc {

void XmlInitialize() { Part().StartLibrary(); }

void XmlTerminate()
{
    if (IsXmlPartLoaded())
        GetXmlPart().StopLibrary();
}

}  // namespace tqc

// ---- CTQXmlSettings ----------------------------------------------------------------------

CTQXmlSettings::CTQXmlSettings(const char* storeName)
    : m_store(Part().MakeSettingsStore(storeName ? storeName : kDefaultStoreName))
{
}

CTQXmlSettings::CTQXmlSettings(const char* storeName, const char* fileName, bool discard)
    : CTQXmlSettings(storeName)
{
    if (fileName)
        Open(fileName, discard);
}

CTQXmlSettings::CTQXmlSettings(const char* fileName, bool discard) : CTQXmlSettings(kDefaultStoreName, fileName, discard)
{
}

// The store saves a modified document as it goes, telling what it could not save.
CTQXmlSettings::~CTQXmlSettings() = default;

void CTQXmlSettings::Open(const char* fileName, bool discard) { m_store->Open(fileName, discard); }
void CTQXmlSettings::Load(const char* fileName) { m_store->Load(fileName); }
void CTQXmlSettings::Save() { m_store->Save(); }
void CTQXmlSettings::Close() { m_store->Close(); }
bool CTQXmlSettings::IsOpen() const noexcept { return m_store->IsOpen(); }
bool CTQXmlSettings::IsModified() const noexcept { return m_store->IsModified(); }
const CTQString& CTQXmlSettings::GetFileName() const noexcept { return m_store->GetFileName(); }
const CTQString& CTQXmlSettings::GetStoreName() const noexcept { return m_store->GetStoreName(); }
void CTQXmlSettings::SetScrambleKey(const char* key) { m_store->SetScrambleKey(key); }

// ---- Values ---------------------------------------------------------------------------------

std::int32_t CTQXmlSettings::ReadInteger(const char* path, const char* name) { return m_store->ReadInteger(path, name); }
std::int32_t CTQXmlSettings::ReadLong(const char* path, const char* name) { return m_store->ReadLong(path, name); }
std::int64_t CTQXmlSettings::ReadInt64(const char* path, const char* name) { return m_store->ReadInt64(path, name); }
double CTQXmlSettings::ReadDouble(const char* path, const char* name) { return m_store->ReadDouble(path, name); }
bool CTQXmlSettings::ReadBoolean(const char* path, const char* name) { return m_store->ReadBoolean(path, name); }
CTQString CTQXmlSettings::ReadString(const char* path, const char* name) { return m_store->ReadString(path, name); }
CTQDateTime CTQXmlSettings::ReadDate(const char* path, const char* name) { return m_store->ReadDate(path, name); }

void CTQXmlSettings::ReadBinary(CTQLocalMem& block, const char* path, const char* name)
{
    m_store->ReadBinary(block, path, name);
}

void CTQXmlSettings::ReadBinary(void* buffer, std::size_t size, const char* path, const char* name)
{
    CTQLocalMem block;
    ReadBinary(block, path, name);
    if (static_cast<std::size_t>(block.GetSize()) != size)
        throw CTQXmlException("Wrong binary value size");
    block.CopyTo(buffer);
}

CTQString CTQXmlSettings::ReadScrambledString(const char* path, const char* name)
{
    return m_store->ReadScrambledString(path, name);
}

std::int32_t CTQXmlSettings::ReadInteger(const char* path, const char* name, std::int32_t fallback)
{
    return ReadOr([&] { return ReadInteger(path, name); }, fallback);
}

std::int32_t CTQXmlSettings::ReadLong(const char* path, const char* name, std::int32_t fallback)
{
    return ReadOr([&] { return ReadLong(path, name); }, fallback);
}

std::int64_t CTQXmlSettings::ReadInt64(const char* path, const char* name, std::int64_t fallback)
{
    return ReadOr([&] { return ReadInt64(path, name); }, fallback);
}

double CTQXmlSettings::ReadDouble(const char* path, const char* name, double fallback)
{
    return ReadOr([&] { return ReadDouble(path, name); }, fallback);
}

bool CTQXmlSettings::ReadBoolean(const char* path, const char* name, bool fallback)
{
    return ReadOr([&] { return ReadBoolean(path, name); }, fallback);
}

CTQString CTQXmlSettings::ReadString(const char* path, const char* name, const char* fallback)
{
    return ReadOr([&] { return ReadString(path, name); }, CTQString(fallback));
}

CTQDateTime CTQXmlSettings::ReadDate(const char* path, const char* name, const CTQDateTime& fallback)
{
    return ReadOr([&] { return ReadDate(path, name); }, fallback);
}

CTQString CTQXmlSettings::ReadScrambledString(const char* path, const char* name, const char* fallback)
{
    return ReadOr([&] { return ReadScrambledString(path, name); }, CTQString(fallback));
}

void CTQXmlSettings::WriteInteger(std::int32_t value, const char* path, const char* name)
{
    m_store->WriteInteger(value, path, name);
}

void CTQXmlSettings::WriteLong(std::int32_t value, const char* path, const char* name)
{
    m_store->WriteLong(value, path, name);
}

void CTQXmlSettings::WriteInt64(std::int64_t value, const char* path, const char* name)
{
    m_store->WriteInt64(value, path, name);
}

void CTQXmlSettings::WriteDouble(double value, const char* path, const char* name)
{
    m_store->WriteDouble(value, path, name);
}

void CTQXmlSettings::WriteBoolean(bool value, const char* path, const char* name)
{
    m_store->WriteBoolean(value, path, name);
}

void CTQXmlSettings::WriteString(const char* text, const char* path, const char* name)
{
    m_store->WriteString(text, path, name);
}

void CTQXmlSettings::WriteDate(const CTQDateTime& date, const char* path, const char* name)
{
    m_store->WriteDate(date, path, name);
}

void CTQXmlSettings::WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name)
{
    m_store->WriteBinary(bytes, size, path, name);
}

void CTQXmlSettings::WriteScrambledString(const char* text, const char* path, const char* name)
{
    m_store->WriteScrambledString(text, path, name);
}

void CTQXmlSettings::WriteNull(const char* path, const char* name) { m_store->WriteNull(path, name); }

// ---- Structure -------------------------------------------------------------------------------

void CTQXmlSettings::GetSubKeyNames(const char* path, std::list<CTQString>& names)
{
    m_store->GetSubKeyNames(path, names);
}

void CTQXmlSettings::GetValueNames(const char* path, std::list<CTQString>& names)
{
    m_store->GetValueNames(path, names);
}

CTQString CTQXmlSettings::GetParentKeyName(const char* path) { return m_store->GetParentKeyName(path); }
int CTQXmlSettings::GetValueType(const char* path, const char* name) { return m_store->GetValueType(path, name); }
bool CTQXmlSettings::IsNull(const char* path, const char* name) { return GetValueType(path, name) == TQXmlNull; }
void CTQXmlSettings::DeleteKey(const char* path) { m_store->DeleteKey(path); }
void CTQXmlSettings::DeleteValue(const char* path, const char* name) { m_store->DeleteValue(path, name); }

tqc::xml::Node* CTQXmlSettings::FindKey(const char* path, bool create) { return m_store->FindKey(path, create); }

tqc::xml::Node* CTQXmlSettings::FindValue(tqc::xml::Node* key, const char* name, int type, bool create)
{
    return m_store->FindValue(key, name, type, create);
}

CTQString CTQXmlSettings::GetValueText(const tqc::xml::Node* value) { return m_store->GetValueText(value); }

CTQString CTQXmlSettings::NodeToString(const tqc::xml::Node* node) { return m_store->NodeToString(node); }
