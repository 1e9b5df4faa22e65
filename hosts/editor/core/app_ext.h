#pragma once
// The application's part of the settings store: the firm's base key, the
// application's sections below it and the profile values in them.
//
// The sections live at "Software\\Tenquil\\<name>\\<section>". Reading a value
// that is missing or of another type gives the default; a binary value is taken
// only when it holds exactly the bytes asked for. Writes report failure by
// their result and never throw.
#include <cstddef>

#include "common/text/tq_string.h"

class CTQRegKey;
class CTQXmlSettings;

class CTQWinAppExt {
 public:
    explicit CTQWinAppExt(CTQXmlSettings& store) noexcept : m_store(store) {}
    virtual ~CTQWinAppExt() = default;

    // The base path becomes "Software\\Tenquil\\" followed by the name.
    void SetBaseKeyPath(const char* name);
    const CTQString& GetBaseKeyPath() const noexcept { return m_baseKeyPath; }
    CTQXmlSettings& GetStore() const noexcept { return m_store; }
    // The key path of a section (or a section's sub-key, "Section\\Sub").
    CTQString GetSectionPath(const char* section) const;

    // Opens the section in `key`, making it where it is missing.
    void OpenSectionKey(const char* section, CTQRegKey& key);
    // Deletes the section with all its keys; true when it was there and went.
    bool DeleteSectionKey(const char* name);

    // Whether the section (or the section's value) is there.
    bool HasSection(const char* section) const;
    bool HasProfileEntry(const char* section, const char* entry) const;

    int GetProfileInt(const char* section, const char* entry, int fallback) const;
    bool WriteProfileInt(const char* section, const char* entry, int value);
    CTQString GetProfileString(const char* section, const char* entry, const char* fallback = "") const;
    bool WriteProfileString(const char* section, const char* entry, const char* text);
    // True when the value holds exactly `size` bytes (then copied); else the
    // buffer is left as it is.
    bool GetProfileBinary(const char* section, const char* entry, void* buffer, std::size_t size) const;
    bool WriteProfileBinary(const char* section, const char* entry, const void* bytes, std::size_t size);

 private:
    CTQXmlSettings& m_store;
    CTQString m_baseKeyPath;
};
