#include "hosts/editor/core/reg_key.h"

#include <list>

#include "common/base/exceptions.h"
#include "common/files/xml_settings.h"

namespace tqc {

CTQString JoinKeyPath(const char* parent, const char* sub)
{
    CTQString path(parent);
    if (sub && sub[0]) {
        if (!path.IsEmpty())
            path.Append('\\');
        path.Append(sub);
    }
    return path;
}

CTQString NumberedName(const char* format, int index)
{
    CTQString name;
    name.Format(format, index);
    return name;
}

}  // namespace tqc

namespace {

bool KeyExists(CTQXmlSettings& store, const char* path)
{
    try {
        return store.FindKey(path, false) != nullptr;
    } catch (const CTQXmlException&) {
        return false;
    }
}

}  // namespace

void CTQRegKey::Open(CTQXmlSettings& store, const char* parentPath, const char* subKey)
{
    CTQString path = tqc::JoinKeyPath(parentPath, subKey);
    if (!store.IsOpen() || !KeyExists(store, path))
        throw CTQWin32Exception(ERROR_FILE_NOT_FOUND);
    m_store = &store;
    m_path = path;
}

CTQXmlSettings& CTQRegKey::Store() const
{
    if (!m_store)
        throw CTQWin32Exception(ERROR_INVALID_HANDLE);
    return *m_store;
}

int CTQRegKey::TypeOf(const char* name) const
{
    CTQXmlSettings& store = Store();
    try {
        return store.GetValueType(m_path, name);
    } catch (const CTQXmlException&) {
        throw CTQWin32Exception(ERROR_FILE_NOT_FOUND);
    }
}

bool CTQRegKey::EnumValue(int index, CTQString& name, int& type) const
{
    if (index < 0)
        return false;
    std::list<CTQString> names;
    try {
        Store().GetValueNames(m_path, names);
    } catch (const CTQException&) {
        return false;
    }
    for (const CTQString& each : names) {
        if (index-- == 0) {
            name = each;
            type = TypeOf(each);
            return true;
        }
    }
    return false;
}

DWORD CTQRegKey::GetDWord(const char* name) const
{
    const int type = TypeOf(name);
    if (type != TQXmlInteger && type != TQXmlLong)
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    try {
        return static_cast<DWORD>(type == TQXmlInteger ? m_store->ReadInteger(m_path, name)
                                                       : m_store->ReadLong(m_path, name));
    } catch (const CTQXmlException&) {
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    }
}

void CTQRegKey::GetString(const char* name, CTQString& text) const
{
    if (TypeOf(name) != TQXmlString)
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    text = m_store->ReadString(m_path, name);
}

DWORD DeleteRegKeyTree(CTQXmlSettings& store, const char* parentPath, const char* subKey) noexcept
{
    try {
        const CTQString path = tqc::JoinKeyPath(parentPath, subKey);
        if (!subKey || !subKey[0])
            return ERROR_INVALID_PARAMETER;  // never the parent itself
        if (!store.IsOpen() || !KeyExists(store, path))
            return ERROR_FILE_NOT_FOUND;
        // The store's key is an element: deleting it takes its sub-keys along.
        store.DeleteKey(path);
        return ERROR_SUCCESS;
    } catch (const CTQWin32Exception& e) {
        return e.GetErrorCode();
    } catch (...) {
        return ERROR_INVALID_DATA;
    }
}
