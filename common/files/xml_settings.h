#pragma once
// CTQXmlSettings: typed settings in an XML file, organised like a registry.
//
//   <Tenquil_Settings>                       root, named after the store
//     <Key Name="Editor">                    keys, nested to any depth
//       <Value Name="Width" Type="Integer">640</Value>
//     </Key>
//   </Tenquil_Settings>
//
// Key paths are texts with '\\' or '/' between key names ("" names the root).
// Value types and their texts: Null (no text), Integer and Long ("%i"), Int64,
// Double ("%.17g", the value's full precision), Boolean (1 or 0), String, Date
// (the storage text of CTQDateTime), Binary (Base64).
//
// Files are read and written in UTF-8 by the Xerces-C DOM, in the XML part
// (common/files/xml_part.h), which the first store made loads; a file is
// parsed with no DTD loaded and no external entity resolved. Every failure is
// thrown: XML and DOM failures, and a part that cannot be loaded, as
// CTQXmlException, file-system failures as CTQWin32Exception.
//
// What the store holds can always be saved: a write of a text (value, key or
// value name) that is not UTF-8 or holds a character that XML cannot hold
// (common/text/xml_text.h) is refused with a CTQXmlException, and so is a key
// deeper than kMaxKeyDepth. A save writes a new file that replaces the old one
// at once, so a save that fails leaves the last good file.
//
// The DOM routines and node filters the store works with are the part's own
// (common/files/xml_part/xerces_routines.h). A store has no lock; one thread
// uses it at a time.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "common/base/exceptions.h"
#include "common/text/date_time.h"
#include "common/text/tq_string.h"

class CTQLocalMem;

namespace tqc {
class XmlSettingsStore;
namespace xml {
struct Node;
}
}  // namespace tqc

// ---- Exception --------------------------------------------------------------------

// "<XML Exception> " followed by the text (nothing when there is none).
class QEV_EXPORT CTQXmlException : public CTQLogicException {
 public:
    explicit CTQXmlException(const char* text = nullptr) noexcept;
    CTQXmlException(const CTQXmlException& other) noexcept;
    CTQXmlException& operator=(const CTQXmlException& other) noexcept;
    ~CTQXmlException() override;

    void FormatDescription(char* buffer, std::size_t size) const noexcept override;
    const char* GetText() const noexcept { return m_text; }

    // The exception of a DOM error code (1-16).
    static CTQXmlException FromDomCode(int code) noexcept;

 private:
    char* m_text = nullptr;
};

namespace tqc {

// Counted starts and stops of the XML library, for a host that starts it
// around its use of the store: the first loads the XML part (which keeps its
// own start of the library to the end of the process). A part that cannot be
// loaded is a CTQXmlException.
void XmlInitialize();
void XmlTerminate();

// One counted use of the XML library for the life of the object.
class ScopedXmlUse {
 public:
    ScopedXmlUse() { XmlInitialize(); }
    ~ScopedXmlUse() { XmlTerminate(); }
    ScopedXmlUse(const ScopedXmlUse&) = delete;
    ScopedXmlUse& operator=(const ScopedXmlUse&) = delete;
};

}  // namespace tqc

// ---- Settings store --------------------------------------------------------------------

enum TQXmlValueType : int {
    TQXmlNull = 0,
    TQXmlInteger = 1,
    TQXmlInt64 = 2,
    TQXmlLong = 3,
    TQXmlDouble = 4,
    TQXmlBoolean = 5,
    TQXmlString = 6,
    TQXmlDate = 7,
    TQXmlBinary = 8,
};

class CTQXmlSettings {
 public:
    static constexpr const char* kDefaultStoreName = "Tenquil_Settings";
    // Keys nest at most this deep below the root; a file whose elements nest
    // more than twice as deep is refused when it is loaded.
    static constexpr int kMaxKeyDepth = 256;

    // A closed store.
    explicit CTQXmlSettings(const char* storeName = kDefaultStoreName);
    // Open (fileName, discard) when a file name is given.
    CTQXmlSettings(const char* storeName, const char* fileName, bool discard = false);
    CTQXmlSettings(const char* fileName, bool discard);
    CTQXmlSettings(const CTQXmlSettings&) = delete;
    CTQXmlSettings& operator=(const CTQXmlSettings&) = delete;
    // Saves a modified store. A failure to save cannot be thrown from here: it
    // is reported on the standard error stream (Close throws it instead).
    ~CTQXmlSettings();

    // With discard, an existing file is deleted and a new store written. Without,
    // the file is loaded; only when it does not exist is a new store (the empty
    // root element) written. A file that cannot be read or parsed is reported by
    // the exception of Load and left as it is; the store then stays closed.
    void Open(const char* fileName, bool discard = false);
    // Loads an existing file (CTQWin32Exception 2 when it does not exist).
    void Load(const char* fileName);
    void Save();
    // Saves a modified store and closes it.
    void Close();

    bool IsOpen() const noexcept;
    bool IsModified() const noexcept;
    const CTQString& GetFileName() const noexcept;
    const CTQString& GetStoreName() const noexcept;

    // The key that scrambles the texts of Read/WriteScrambledString. There is no
    // built-in key: the owner of the store sets it; without one, those calls throw.
    void SetScrambleKey(const char* key);

    // ---- Values ---------------------------------------------------------------------
    std::int32_t ReadInteger(const char* path, const char* name);
    std::int32_t ReadInteger(const char* path, const char* name, std::int32_t fallback);
    std::int32_t ReadLong(const char* path, const char* name);
    std::int32_t ReadLong(const char* path, const char* name, std::int32_t fallback);
    std::int64_t ReadInt64(const char* path, const char* name);
    std::int64_t ReadInt64(const char* path, const char* name, std::int64_t fallback);
    double ReadDouble(const char* path, const char* name);
    double ReadDouble(const char* path, const char* name, double fallback);
    bool ReadBoolean(const char* path, const char* name);
    bool ReadBoolean(const char* path, const char* name, bool fallback);
    CTQString ReadString(const char* path, const char* name);
    CTQString ReadString(const char* path, const char* name, const char* fallback);
    CTQDateTime ReadDate(const char* path, const char* name);
    CTQDateTime ReadDate(const char* path, const char* name, const CTQDateTime& fallback);
    void ReadBinary(CTQLocalMem& block, const char* path, const char* name);
    // The value must hold exactly `size` bytes ("Wrong binary value size").
    void ReadBinary(void* buffer, std::size_t size, const char* path, const char* name);
    CTQString ReadScrambledString(const char* path, const char* name);
    CTQString ReadScrambledString(const char* path, const char* name, const char* fallback);

    void WriteInteger(std::int32_t value, const char* path, const char* name);
    void WriteLong(std::int32_t value, const char* path, const char* name);
    void WriteInt64(std::int64_t value, const char* path, const char* name);
    void WriteDouble(double value, const char* path, const char* name);
    void WriteBoolean(bool value, const char* path, const char* name);
    void WriteString(const char* text, const char* path, const char* name);
    void WriteDate(const CTQDateTime& date, const char* path, const char* name);
    void WriteBinary(const void* bytes, std::size_t size, const char* path, const char* name);
    void WriteScrambledString(const char* text, const char* path, const char* name);
    void WriteNull(const char* path, const char* name);

    // ---- Structure ------------------------------------------------------------------
    void GetSubKeyNames(const char* path, std::list<CTQString>& names);
    void GetValueNames(const char* path, std::list<CTQString>& names);
    CTQString GetParentKeyName(const char* path);
    int GetValueType(const char* path, const char* name);
    bool IsNull(const char* path, const char* name);
    // The root cannot be deleted.
    void DeleteKey(const char* path);
    void DeleteValue(const char* path, const char* name);

    // The key element of a path, created along the path when asked for.
    tqc::xml::Node* FindKey(const char* path, bool create);
    // The value element of a key, checked for (or, with create, given) the type.
    tqc::xml::Node* FindValue(tqc::xml::Node* key, const char* name, int type, bool create);
    // The text of a value element as the file holds it, and a key or value
    // element serialised (what a file holds of it).
    CTQString GetValueText(const tqc::xml::Node* value);
    CTQString NodeToString(const tqc::xml::Node* node);

 private:
    // The document, kept in the XML part.
    std::unique_ptr<tqc::XmlSettingsStore> m_store;
};
