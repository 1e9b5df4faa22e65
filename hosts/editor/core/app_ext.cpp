#include "hosts/editor/core/app_ext.h"

#include "common/base/exceptions.h"
#include "common/files/registry_paths.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/reg_key.h"

namespace {

// Runs a store call; any failure of the store gives `fallback`.
template <typename Call, typename T>
T Try(Call&& call, T fallback) noexcept
{
    try {
        return call();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

void CTQWinAppExt::SetBaseKeyPath(const char* name)
{
    m_baseKeyPath = tqc::GetRegistryRoot(name);
}

CTQString CTQWinAppExt::GetSectionPath(const char* section) const
{
    return tqc::JoinKeyPath(m_baseKeyPath, section);
}

void CTQWinAppExt::OpenSectionKey(const char* section, CTQRegKey& key)
{
    const CTQString path = GetSectionPath(section);
    try {
        m_store.FindKey(path, true);
    } catch (const CTQXmlException&) {
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    }
    key.Open(m_store, path, nullptr);
}

bool CTQWinAppExt::DeleteSectionKey(const char* name)
{
    return DeleteRegKeyTree(m_store, m_baseKeyPath, name) == ERROR_SUCCESS;
}

bool CTQWinAppExt::HasSection(const char* section) const
{
    return Try([&] { return m_store.FindKey(GetSectionPath(section), false) != nullptr; }, false);
}

bool CTQWinAppExt::HasProfileEntry(const char* section, const char* entry) const
{
    return Try([&] { m_store.GetValueType(GetSectionPath(section), entry); return true; }, false);
}

int CTQWinAppExt::GetProfileInt(const char* section, const char* entry, int fallback) const
{
    return Try([&] { return m_store.ReadInteger(GetSectionPath(section), entry); }, fallback);
}

bool CTQWinAppExt::WriteProfileInt(const char* section, const char* entry, int value)
{
    return Try([&] { m_store.WriteInteger(value, GetSectionPath(section), entry); return true; }, false);
}

CTQString CTQWinAppExt::GetProfileString(const char* section, const char* entry, const char* fallback) const
{
    return Try([&] { return m_store.ReadString(GetSectionPath(section), entry); }, CTQString(fallback));
}

bool CTQWinAppExt::WriteProfileString(const char* section, const char* entry, const char* text)
{
    return Try([&] { m_store.WriteString(text ? text : "", GetSectionPath(section), entry); return true; }, false);
}

bool CTQWinAppExt::GetProfileBinary(const char* section, const char* entry, void* buffer, std::size_t size) const
{
    return Try([&] { m_store.ReadBinary(buffer, size, GetSectionPath(section), entry); return true; }, false);
}

bool CTQWinAppExt::WriteProfileBinary(const char* section, const char* entry, const void* bytes, std::size_t size)
{
    return Try([&] { m_store.WriteBinary(bytes, size, GetSectionPath(section), entry); return true; }, false);
}
