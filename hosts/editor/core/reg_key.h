#pragma once
// Keys of a settings store held open by name, and the deletion of a key with
// everything below it.
//
// A key is a path of the store ("Software\\Tenquil\\Qevra\\InstallInfo"); the
// store stands where the system registry would. Failures throw
// CTQWin32Exception with the system's code: 2 for a key or value that is not
// there, 13 for a value of the wrong type.
#include <cstdint>

#include "common/base/win32.h"
#include "common/text/tq_string.h"

class CTQXmlSettings;

class CTQRegKey {
 public:
    CTQRegKey() noexcept = default;
    CTQRegKey(const CTQRegKey&) = delete;
    CTQRegKey& operator=(const CTQRegKey&) = delete;
    virtual ~CTQRegKey() = default;

    // Opens the sub-key of the parent path (either may be empty); the key held
    // before is let go only when the new one opened. A missing key throws 2.
    void Open(CTQXmlSettings& store, const char* parentPath, const char* subKey);
    void Close() noexcept { m_store = nullptr; }
    bool IsOpen() const noexcept { return m_store != nullptr; }
    const CTQString& GetPath() const noexcept { return m_path; }

    // The name and store type (TQXmlValueType) of the value at the index; false
    // past the last value.
    bool EnumValue(int index, CTQString& name, int& type) const;
    // An integer value; any other type throws 13.
    DWORD GetDWord(const char* name) const;
    bool GetBool(const char* name) const { return GetDWord(name) != 0; }
    // A text value as it is stored; any other type throws 13.
    void GetString(const char* name, CTQString& text) const;

 private:
    CTQXmlSettings& Store() const;
    int TypeOf(const char* name) const;

    CTQXmlSettings* m_store = nullptr;
    CTQString m_path;
};

// Deletes the key `subKey` of `parentPath` with all the keys below it; 0 on
// success, else the code of the failure (2 when the key is not there).
DWORD DeleteRegKeyTree(CTQXmlSettings& store, const char* parentPath, const char* subKey) noexcept;

namespace tqc {
// parent + "\\" + sub (an empty part adds no separator).
CTQString JoinKeyPath(const char* parent, const char* sub);
// A numbered key or value name ("Filter%i", "Tool_%02d").
CTQString NumberedName(const char* format, int index);
}  // namespace tqc
