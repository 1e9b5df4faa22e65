#pragma once
// The simple property kinds: numbers with a domain, booleans, texts, files,
// folders, enumerations, triggers, time spans and accelerators. Each has the
// two constructors of its base: (name, caption, description, parent, value,
// part) for a sub-property and (name, caption, description, category, value,
// set) for a top-level property; the value given fixes the property's type.
//
// Attribute setters that the property control follows tell every handler
// (OnChangedPropertyAttributes); the others are set by the owner before the
// property is shown and tell nobody.
//
// Stored forms, under the property's name: integer and enumeration "Integer",
// long integer "Int64", real "Double", boolean "Boolean", string, file and
// folder "String" (a password string a scrambled "Binary"), time span
// "String" ("D.H.M.S_ms.us.ns"), accelerator "String" (its text form); a
// trigger stores nothing.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "common/base/export.h"
#include "common/graphics/win32_graphics.h"
#include "common/text/tq_string.h"
#include "hosts/controls/model/property.h"
#include "hosts/controls/model/value.h"
#include "qev/types.h"

// ---- Domains ------------------------------------------------------------------------

// The numbers a numeric property accepts: a lower and an upper bound, each
// absent, exclusive or inclusive. All zero (no bounds) when made.
template <class T>
struct QEV_EXPORT CTQDomainT {
    enum EBound : std::int32_t { bdNone = 0, bdExclusive = 1, bdInclusive = 2 };

    EBound lowerType = bdNone;
    T lower = T();
    EBound upperType = bdNone;
    T upper = T();

    // Whether the number lies within the bounds; a bound of an unknown type
    // refuses every number.
    bool Contains(T number) const noexcept;
    // CTQLogicException unless either bound is absent, lower < upper, or the
    // bounds are equal and neither is exclusive.
    void Check() const;
    // "( -Inf, +Inf )", "[ 0, 255 ]", "( 0, +Inf )": numbers as "%i", "%I64i", "%g".
    CTQString GetText() const;

    bool operator==(const CTQDomainT&) const = default;
};

extern template struct CTQDomainT<std::int32_t>;
extern template struct CTQDomainT<std::int64_t>;
extern template struct CTQDomainT<double>;

// ---- Numbers ------------------------------------------------------------------------

// What the three numeric kinds share: a domain that Validate applies, the
// domain in the info text ("description\nDomain: [ 0, 255 ]"), the domain
// copied into clones.
template <class T>
class QEV_EXPORT CTQPropertyNumberT : public CTQProperty {
 public:
    const CTQDomainT<T>& GetDomain() const noexcept { return m_domain; }
    void Validate(const CTQValue& value) const override;
    CTQString GetInfoText() const override;

 protected:
    // The domain is checked (CTQDomainT::Check) as the property is made.
    CTQPropertyNumberT(EKind kind, const char* name, const char* caption, const char* description,
                       const CTQPropertyPlace& place, const CTQValue& value);
    void CopyAttributesTo(CTQProperty& copy) const override;
    void SaveValue(CTQXmlSettings& store, const char* key) const override;
    CTQValue LoadValue(CTQXmlSettings& store, const char* key) const override;

    CTQDomainT<T> m_domain;
};

extern template class CTQPropertyNumberT<std::int32_t>;
extern template class CTQPropertyNumberT<std::int64_t>;
extern template class CTQPropertyNumberT<double>;

class QEV_EXPORT CTQProperty_Integer
    : public CTQPropertyKindT<CTQProperty_Integer, CTQProperty::pkInteger, CTQPropertyNumberT<std::int32_t>> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
    // Stored as given (not checked); tells the handlers.
    void SetDomain(const CTQDomainT<std::int32_t>& domain);
};

class QEV_EXPORT CTQProperty_LongInteger
    : public CTQPropertyKindT<CTQProperty_LongInteger, CTQProperty::pkLongInteger, CTQPropertyNumberT<std::int64_t>> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
    // Set by the owner before the property is shown: tells nobody.
    void SetDomain(const CTQDomainT<std::int64_t>& domain) noexcept { m_domain = domain; }
};

class QEV_EXPORT CTQProperty_Real
    : public CTQPropertyKindT<CTQProperty_Real, CTQProperty::pkReal, CTQPropertyNumberT<double>> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
    // Stored as given (not checked); tells the handlers.
    void SetDomain(const CTQDomainT<double>& domain);
};

// ---- Booleans -------------------------------------------------------------------------

// With its enables-children flag (set when made, and in every clone), a value
// that is not null sets the enabled flag of every sub-property.
class QEV_EXPORT CTQProperty_Boolean : public CTQPropertyKindT<CTQProperty_Boolean, CTQProperty::pkBoolean> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;

    // After the value is set, a value given that is not null must hold a bool
    // (CTQLogicException otherwise, the value already set) and enables or
    // disables every sub-property, telling their handlers.
    void SetValue(const CTQValue& value, CTQPropertyHandler* except) override;

    bool GetEnablesChildren() const noexcept { return m_enablesChildren; }
    void SetEnablesChildren(bool enables);

 protected:
    void SaveValue(CTQXmlSettings& store, const char* key) const override;
    CTQValue LoadValue(CTQXmlSettings& store, const char* key) const override;

 private:
    bool m_enablesChildren = true;
};

// ---- Texts, files and folders ------------------------------------------------------------

class QEV_EXPORT CTQProperty_String : public CTQPropertyKindT<CTQProperty_String, CTQProperty::pkString> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;

    // A text longer (in bytes) than a maximum length other than 0 is refused.
    void Validate(const CTQValue& value) const override;
    // "description\nMax Len: n" when there is a maximum length above 0.
    CTQString GetInfoText() const override;

    std::int32_t GetMaxLength() const noexcept { return m_maxLength; }
    void SetMaxLength(std::int32_t length) noexcept { m_maxLength = length; }
    bool IsMultiline() const noexcept { return m_multiline; }
    void SetMultiline(bool multiline);
    // A password is edited hidden and stored scrambled with the store's key: the
    // text is out of sight in the file, not protected (the key is no secret).
    bool IsPassword() const noexcept { return m_password; }
    void SetPassword(bool password) noexcept { m_password = password; }
    const std::list<CTQString>& GetSuggestions() const noexcept { return m_suggestions; }
    void SetSuggestions(const std::list<CTQString>& suggestions);

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;
    void SaveValue(CTQXmlSettings& store, const char* key) const override;
    CTQValue LoadValue(CTQXmlSettings& store, const char* key) const override;

 private:
    std::int32_t m_maxLength = 0;
    bool m_multiline = false;
    bool m_password = false;
    std::list<CTQString> m_suggestions;
};

// One entry of a file filter "desc|patterns|desc|patterns||": its description
// and its patterns (separated by ';' in the filter), each trimmed.
struct CTQFileFilterPart {
    std::string description;
    std::vector<std::string> patterns;
};
// The entries up to the closing "||" (an empty description) or the end.
QEV_EXPORT std::vector<CTQFileFilterPart> SplitFileFilter(const std::string& filter);

// A path, with what the file dialog needs.
class QEV_EXPORT CTQProperty_File : public CTQPropertyKindT<CTQProperty_File, CTQProperty::pkFile> {
 public:
    static constexpr const char* kDefaultFilter = "All Files (*.*)|*.*||";

    using CTQPropertyKindT::CTQPropertyKindT;

    // The description, then on a line of their own "Def.Ext.: ext; " and
    // "Filter: " with the filter's entries as a reader takes them
    // ("Wave files (*.wav), All files (*.*); "), when set.
    CTQString GetInfoText() const override;

    const CTQString& GetDefaultExtension() const noexcept { return m_defaultExtension; }
    void SetDefaultExtension(const char* extension) { m_defaultExtension = extension; }
    const CTQString& GetFilter() const noexcept { return m_filter; }
    void SetFilter(const char* filter);  // null: no filter
    bool GetSaveMode() const noexcept { return m_saveMode; }
    void SetSaveMode(bool save);
    bool GetOverwritePrompt() const noexcept { return m_overwritePrompt; }
    void SetOverwritePrompt(bool prompt);
    bool GetFileMustExist() const noexcept { return m_fileMustExist; }
    void SetFileMustExist(bool mustExist);

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;

 private:
    CTQString m_defaultExtension;
    CTQString m_filter{kDefaultFilter};
    bool m_saveMode = false;
    bool m_overwritePrompt = true;
    bool m_fileMustExist = true;
};

class QEV_EXPORT CTQProperty_Folder : public CTQPropertyKindT<CTQProperty_Folder, CTQProperty::pkFolder> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;

    bool GetNewFolderButton() const noexcept { return m_newFolderButton; }
    void SetNewFolderButton(bool button);

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;

 private:
    bool m_newFolderButton = true;
};

// ---- Enumerations ---------------------------------------------------------------------

// An int naming one of the entries. The id -2147483648 names none: it is the
// null value when none is allowed, and no entry can have it.
class QEV_EXPORT CTQProperty_Enum : public CTQPropertyKindT<CTQProperty_Enum, CTQProperty::pkEnum> {
 public:
    static constexpr std::int32_t kNoItem = INT32_MIN;
    // Sort modes: 0 keeps the entries in the order they came, kSortByValue keeps
    // them in the order of their values (entries without one last) and re-sorts
    // when a value changes, any other mode in the order of their texts.
    static constexpr std::int32_t kSortNone = 0;
    static constexpr std::int32_t kSortByText = 1;
    static constexpr std::int32_t kSortByValue = 3;

    struct SItem {
        std::int32_t id;
        CTQString text;
        CTQValue value;  // empty until given one
        CTQProperty_Enum* owner;
    };

    using CTQPropertyKindT::CTQPropertyKindT;
    ~CTQProperty_Enum() override;

    // A value that is not null must be an int: kNoItem makes the value null when
    // none is allowed and is refused otherwise; any other id goes through the
    // base SetValue. Refusals are CTQLogicException, the value kept.
    void SetValue(const CTQValue& value, CTQPropertyHandler* except) override;
    // Any id while there are no entries, else the id of an entry.
    void Validate(const CTQValue& value) const override;
    // The shared text 6006 with the description and the entry count;
    // CTQLogicException "String resource not found" without it.
    CTQString GetInfoText() const override;

    // A new entry after the others, its id one above the highest (0 for the
    // first); tells the handlers; returns the id. CTQLogicException when the
    // highest id is INT32_MAX.
    std::int32_t AddItem(const char* text);
    // Replaces the text of the entry with that id (telling nobody), or adds an
    // entry with that id as AddItem does. CTQLogicException for kNoItem.
    void SetItem(std::int32_t id, const char* text);
    // Gives the entry its value (an empty entry value takes the value's kind,
    // else the kinds must match); nothing when no entry has the id; tells
    // nobody. CTQLogicException for kNoItem.
    void SetItemValue(std::int32_t id, const CTQValue& value);
    // CTQLogicException when no entry has the id.
    CTQValue& GetItemValue(std::int32_t id);
    const std::list<SItem*>& GetItems() const noexcept { return m_items; }
    void RemoveAllItems() noexcept;

    std::int32_t GetSortMode() const noexcept { return m_sortMode; }
    void SetSortMode(std::int32_t mode) noexcept { m_sortMode = mode; }
    bool GetAllowNone() const noexcept { return m_allowNone; }
    void SetAllowNone(bool allow) noexcept { m_allowNone = allow; }

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;
    void SaveValue(CTQXmlSettings& store, const char* key) const override;
    CTQValue LoadValue(CTQXmlSettings& store, const char* key) const override;

 private:
    SItem* FindItem(std::int32_t id) const noexcept;
    void AppendItem(std::int32_t id, const char* text);
    void Sort();

    std::list<SItem*> m_items;
    std::int32_t m_sortMode = kSortNone;
    bool m_allowNone = false;
};

// ---- Triggers ---------------------------------------------------------------------------

// A command button: its value is empty, and setting any value only tells the
// handlers. It stores nothing.
class QEV_EXPORT CTQProperty_Trigger : public CTQProperty {
 public:
    static constexpr COLORREF kNoTransparentColor = 0xFFFFFFFFu;

    CTQProperty_Trigger(const char* name, const char* caption, const char* description, CTQProperty* parent,
                        bool part);
    CTQProperty_Trigger(const char* name, const char* caption, const char* description,
                        CTQPropertyCategory* category, CTQPropertySet* set);

    CTQProperty* Clone(CTQProperty* parent) const override;
    CTQProperty* Clone(CTQPropertySet* set) const override;

    const CTQString& GetButtonCaption() const noexcept { return m_buttonCaption; }
    void SetButtonCaption(const char* caption) { m_buttonCaption = caption; }
    // The button's picture; not owned.
    Qev::HBITMAP GetBitmap() const noexcept { return m_bitmap; }
    void SetBitmap(Qev::HBITMAP bitmap) noexcept { m_bitmap = bitmap; }
    COLORREF GetTransparentColor() const noexcept { return m_transparentColor; }
    void SetTransparentColor(COLORREF color) noexcept { m_transparentColor = color; }

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;

 private:
    CTQString m_buttonCaption;
    Qev::HBITMAP m_bitmap = nullptr;
    COLORREF m_transparentColor = kNoTransparentColor;
};

// ---- Time spans and accelerators -----------------------------------------------------------

// The span settings are read by the span row of the property control.
// A date, a time of day or both (value kind date-time), with how the property
// tree shows it: the date, the time or both, and the time's precision (0
// seconds, 1 minutes, 2 milliseconds, 3 frames at 25 and 4 at 30 per second).
// Stored as the store's Date.
class QEV_EXPORT CTQProperty_DateTime : public CTQPropertyKindT<CTQProperty_DateTime, CTQProperty::pkDateTime> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;

    bool IsDateShown() const noexcept { return m_dateShown; }
    bool IsTimeShown() const noexcept { return m_timeShown; }
    void SetShown(bool date, bool time);
    std::int32_t GetPrecision() const noexcept { return m_precision; }
    void SetPrecision(std::int32_t precision);

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;
    void SaveValue(CTQXmlSettings& store, const char* key) const override;
    CTQValue LoadValue(CTQXmlSettings& store, const char* key) const override;

 private:
    bool m_dateShown = true;
    bool m_timeShown = true;
    std::int32_t m_precision = 0;
};

class QEV_EXPORT CTQProperty_DateTimeSpan
    : public CTQPropertyKindT<CTQProperty_DateTimeSpan, CTQProperty::pkDateTimeSpan> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;

    // 0 until the creator sets one (the editor sets 2).
    std::int32_t GetFormat() const noexcept { return m_format; }
    void SetFormat(std::int32_t format);
    std::int32_t GetHourDigits() const noexcept { return m_hourDigits; }
    void SetHourDigits(std::int32_t digits) noexcept { m_hourDigits = digits; }
    std::int32_t GetSmallestUnit() const noexcept { return m_smallestUnit; }
    void SetSmallestUnit(std::int32_t unit) noexcept { m_smallestUnit = unit; }
    std::int32_t GetLargestUnit() const noexcept { return m_largestUnit; }
    void SetLargestUnit(std::int32_t unit) noexcept { m_largestUnit = unit; }

 protected:
    void CopyAttributesTo(CTQProperty& copy) const override;
    void SaveValue(CTQXmlSettings& store, const char* key) const override;
    CTQValue LoadValue(CTQXmlSettings& store, const char* key) const override;

 private:
    std::int32_t m_format = 0;
    std::int32_t m_hourDigits = 2;
    std::int32_t m_smallestUnit = 3;
    std::int32_t m_largestUnit = 5;
};

class QEV_EXPORT CTQProperty_Accelerator
    : public CTQPropertyKindT<CTQProperty_Accelerator, CTQProperty::pkAccelerator> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
};
