#include "hosts/controls/model/property_kinds.h"

#include <algorithm>
#include <cstring>

#include "common/base/exceptions.h"
#include "common/files/xml_settings.h"
#include "common/text/time_span.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/controls/model/shared_strings.h"

namespace {

constexpr unsigned kEnumInfoTextId = 6006;

// The number of a value of the domain's type, and the domain texts.
std::int32_t NumberOf(const CTQValue& value, std::int32_t) { return value.GetInt(); }
std::int64_t NumberOf(const CTQValue& value, std::int64_t) { return value.GetLongInt(); }
double NumberOf(const CTQValue& value, double) { return value.GetDouble(); }

const char* NumberFormat(std::int32_t) { return "%i"; }
const char* NumberFormat(std::int64_t) { return tqc::Int64Format(); }
const char* NumberFormat(double) { return "%g"; }

template <class T>
CTQString NumberText(T number)
{
    CTQString text;
    text.Format(NumberFormat(number), number);
    return text;
}

// The stored numbers: each type its store value.
void WriteNumber(CTQXmlSettings& store, std::int32_t number, const char* key, const char* name)
{
    store.WriteInteger(number, key, name);
}
void WriteNumber(CTQXmlSettings& store, std::int64_t number, const char* key, const char* name)
{
    store.WriteInt64(number, key, name);
}
void WriteNumber(CTQXmlSettings& store, double number, const char* key, const char* name)
{
    store.WriteDouble(number, key, name);
}
CTQValue ReadNumber(CTQXmlSettings& store, const char* key, const char* name, std::int32_t)
{
    return CTQValue(static_cast<long>(store.ReadInteger(key, name)));
}
CTQValue ReadNumber(CTQXmlSettings& store, const char* key, const char* name, std::int64_t)
{
    return CTQValue(static_cast<long long>(store.ReadInt64(key, name)));
}
CTQValue ReadNumber(CTQXmlSettings& store, const char* key, const char* name, double)
{
    return CTQValue(store.ReadDouble(key, name));
}

// Values of the numeric kinds and of booleans compare as numbers; other kinds by their text forms.
bool IsNumber(const CTQValue& value)
{
    switch (value.GetType()) {
    case CTQValue::vtInt: case CTQValue::vtLongInt: case CTQValue::vtDouble: case CTQValue::vtBool:
        return true;
    default:
        return false;
    }
}

// -1, 0 or 1: entries without a value (empty or null) after the others.
int CompareItemValues(const CTQValue& a, const CTQValue& b)
{
    const bool aHas = !a.IsEmpty() && !a.IsNull();
    const bool bHas = !b.IsEmpty() && !b.IsNull();
    if (!aHas || !bHas)
        return aHas == bHas ? 0 : (aHas ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        CTQValue x(CTQValue::vtDouble);
        CTQValue y(CTQValue::vtDouble);
        x.ConvertFrom(a);
        y.ConvertFrom(b);
        return x.GetDouble() < y.GetDouble() ? -1 : (y.GetDouble() < x.GetDouble() ? 1 : 0);
    }
    CTQValue x(CTQValue::vtString);
    CTQValue y(CTQValue::vtString);
    try {
        x.ConvertFrom(a);
        y.ConvertFrom(b);
    } catch (const CTQException&) {
        return 0;  // a value without text form keeps its place
    }
    const int order = std::strcmp(x.GetString(), y.GetString());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

// ---- Domains ------------------------------------------------------------------------

template <class T>
bool CTQDomainT<T>::Contains(T number) const noexcept
{
    switch (lowerType) {
    case bdNone: break;
    case bdExclusive: if (!(number > lower)) return false; break;
    case bdInclusive: if (!(number >= lower)) return false; break;
    default: return false;
    }
    switch (upperType) {
    case bdNone: return true;
    case bdExclusive: return number < upper;
    case bdInclusive: return number <= upper;
    default: return false;
    }
}

template <class T>
void CTQDomainT<T>::Check() const
{
    if (lowerType == bdNone || upperType == bdNone || lower < upper)
        return;
    if (lower == upper && lowerType != bdExclusive && upperType != bdExclusive)
        return;
    throw CTQLogicException();
}

template <class T>
CTQString CTQDomainT<T>::GetText() const
{
    CTQString text;
    if (lowerType == bdNone)
        text = "( -Inf";
    else
        text = CTQString::Concat(CTQString(lowerType == bdExclusive ? "( " : "[ "), NumberText(lower));
    text.Append(", ");
    if (upperType == bdNone) {
        text.Append("+Inf )");
    } else {
        text.Append(NumberText(upper));
        text.Append(upperType == bdExclusive ? " )" : " ]");
    }
    return text;
}

template struct CTQDomainT<std::int32_t>;
template struct CTQDomainT<std::int64_t>;
template struct CTQDomainT<double>;

// ---- Numbers ------------------------------------------------------------------------

template <class T>
CTQPropertyNumberT<T>::CTQPropertyNumberT(EKind kind, const char* name, const char* caption, const char* description,
                                          const CTQPropertyPlace& place, const CTQValue& value)
    : CTQProperty(kind, name, caption, description, place, value)
{
    m_domain.Check();
}

template <class T>
void CTQPropertyNumberT<T>::Validate(const CTQValue& value) const
{
    if (!m_domain.Contains(NumberOf(value, T())))
        throw CTQLogicException();
}

template <class T>
CTQString CTQPropertyNumberT<T>::GetInfoText() const
{
    CTQString text(GetDescription());
    text.Append("\nDomain: ");
    text.Append(m_domain.GetText());
    return text;
}

template <class T>
void CTQPropertyNumberT<T>::CopyAttributesTo(CTQProperty& copy) const
{
    static_cast<CTQPropertyNumberT&>(copy).m_domain = m_domain;
}

template <class T>
void CTQPropertyNumberT<T>::SaveValue(CTQXmlSettings& store, const char* key) const
{
    WriteNumber(store, NumberOf(GetValue(), T()), key, GetName());
}

template <class T>
CTQValue CTQPropertyNumberT<T>::LoadValue(CTQXmlSettings& store, const char* key) const
{
    return ReadNumber(store, key, GetName(), T());
}

template class CTQPropertyNumberT<std::int32_t>;
template class CTQPropertyNumberT<std::int64_t>;
template class CTQPropertyNumberT<double>;

void CTQProperty_Integer::SetDomain(const CTQDomainT<std::int32_t>& domain)
{
    m_domain = domain;
    NotifyAttributes();
}

void CTQProperty_Real::SetDomain(const CTQDomainT<double>& domain)
{
    m_domain = domain;
    NotifyAttributes();
}

// ---- Booleans -------------------------------------------------------------------------

void CTQProperty_Boolean::SetValue(const CTQValue& value, CTQPropertyHandler* except)
{
    CTQProperty::SetValue(value, except);
    if (!m_enablesChildren || value.IsNull() || !HasChildren())
        return;
    const bool enabled = value.GetBool();
    for (int i = 0; i < GetChildren().GetCount(); ++i)
        GetChildren().GetProperty(i)->SetEnabled(enabled, nullptr);
}

void CTQProperty_Boolean::SetEnablesChildren(bool enables)
{
    m_enablesChildren = enables;
    NotifyAttributes();
}

void CTQProperty_Boolean::SaveValue(CTQXmlSettings& store, const char* key) const
{
    store.WriteBoolean(GetValue().GetBool(), key, GetName());
}

CTQValue CTQProperty_Boolean::LoadValue(CTQXmlSettings& store, const char* key) const
{
    return CTQValue(store.ReadBoolean(key, GetName()));
}

// ---- Texts, files and folders ------------------------------------------------------------

void CTQProperty_String::Validate(const CTQValue& value) const
{
    if (m_maxLength != 0 && std::strlen(value.GetString()) > static_cast<std::size_t>(m_maxLength))
        throw CTQLogicException();
}

CTQString CTQProperty_String::GetInfoText() const
{
    if (m_maxLength <= 0)
        return GetDescription();
    CTQString text;
    text.Format("%s\nMax Len: %i", GetDescription().GetString(), m_maxLength);
    return text;
}

void CTQProperty_String::SetMultiline(bool multiline)
{
    m_multiline = multiline;
    NotifyAttributes();
}

void CTQProperty_String::SetSuggestions(const std::list<CTQString>& suggestions)
{
    if (&suggestions != &m_suggestions)
        m_suggestions = suggestions;
    NotifyAttributes();
}

void CTQProperty_String::CopyAttributesTo(CTQProperty& copy) const
{
    auto& string = static_cast<CTQProperty_String&>(copy);
    string.m_maxLength = m_maxLength;
    string.m_multiline = m_multiline;
    string.m_password = m_password;
    string.m_suggestions = m_suggestions;
}

void CTQProperty_String::SaveValue(CTQXmlSettings& store, const char* key) const
{
    if (m_password)
        store.WriteScrambledString(GetValue().GetString(), key, GetName());
    else
        store.WriteString(GetValue().GetString(), key, GetName());
}

CTQValue CTQProperty_String::LoadValue(CTQXmlSettings& store, const char* key) const
{
    const CTQString text = m_password ? store.ReadScrambledString(key, GetName()) : store.ReadString(key, GetName());
    return CTQValue(text.GetString());
}

std::vector<CTQFileFilterPart> SplitFileFilter(const std::string& filter)
{
    const auto trimmed = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    };
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < filter.size();) {
        const std::size_t bar = std::min(filter.find('|', at), filter.size());
        fields.push_back(filter.substr(at, bar - at));
        at = bar + 1;
    }
    std::vector<CTQFileFilterPart> parts;
    for (std::size_t i = 0; i + 1 < fields.size() && !fields[i].empty(); i += 2) {
        CTQFileFilterPart part{fields[i], {}};
        const std::string& patterns = fields[i + 1];
        for (std::size_t at = 0; at <= patterns.size();) {
            const std::size_t end = std::min(patterns.find(';', at), patterns.size());
            if (std::string pattern = trimmed(patterns.substr(at, end - at)); !pattern.empty())
                part.patterns.push_back(std::move(pattern));
            at = end + 1;
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

namespace {

// Each entry once, as its description, with its patterns where the
// description does not name them all.
std::string ReadableFilter(const std::string& filter)
{
    std::vector<std::string> entries;
    for (const CTQFileFilterPart& part : SplitFileFilter(filter)) {
        std::string entry = part.description;
        std::string patterns;
        bool named = true;
        for (const std::string& pattern : part.patterns) {
            named = named && part.description.find(pattern) != std::string::npos;
            patterns += (patterns.empty() ? "" : " ") + pattern;
        }
        if (!named)
            entry += " (" + patterns + ")";
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(std::move(entry));
    }
    std::string text;
    for (const std::string& entry : entries)
        text += (text.empty() ? "" : ", ") + entry;
    return text;
}

}  // namespace

CTQString CTQProperty_File::GetInfoText() const
{
    std::string text = GetDescription().GetString();
    std::string extras;
    if (!m_defaultExtension.IsEmpty())
        extras += std::string("Def.Ext.: ") + m_defaultExtension.GetString() + "; ";
    if (const std::string filter = ReadableFilter(m_filter.GetString()); !filter.empty())
        extras += "Filter: " + filter + "; ";
    if (!extras.empty())
        text += (text.empty() ? "" : "\n") + extras;
    return CTQString(text.c_str());
}

void CTQProperty_File::SetFilter(const char* filter)
{
    m_filter = filter;
    NotifyAttributes();
}

void CTQProperty_File::SetSaveMode(bool save)
{
    m_saveMode = save;
    NotifyAttributes();
}

void CTQProperty_File::SetOverwritePrompt(bool prompt)
{
    m_overwritePrompt = prompt;
    NotifyAttributes();
}

void CTQProperty_File::SetFileMustExist(bool mustExist)
{
    m_fileMustExist = mustExist;
    NotifyAttributes();
}

void CTQProperty_File::CopyAttributesTo(CTQProperty& copy) const
{
    auto& file = static_cast<CTQProperty_File&>(copy);
    file.m_saveMode = m_saveMode;
    file.m_overwritePrompt = m_overwritePrompt;
    file.m_fileMustExist = m_fileMustExist;
    file.m_defaultExtension = m_defaultExtension;
    file.m_filter = m_filter;
}

void CTQProperty_Folder::SetNewFolderButton(bool button)
{
    m_newFolderButton = button;
    NotifyAttributes();
}

void CTQProperty_Folder::CopyAttributesTo(CTQProperty& copy) const
{
    static_cast<CTQProperty_Folder&>(copy).m_newFolderButton = m_newFolderButton;
}

// ---- Enumerations ---------------------------------------------------------------------

CTQProperty_Enum::~CTQProperty_Enum() { RemoveAllItems(); }

void CTQProperty_Enum::SetValue(const CTQValue& value, CTQPropertyHandler* except)
{
    if (!value.IsNull()) {
        if (value.GetType() != CTQValue::vtInt)
            throw CTQLogicException();
        if (value.GetInt() == kNoItem) {
            if (!m_allowNone)
                throw CTQLogicException();
            CTQProperty::SetValue(CTQValue(CTQValue::vtInt), except);
            return;
        }
    }
    CTQProperty::SetValue(value, except);
}

void CTQProperty_Enum::Validate(const CTQValue& value) const
{
    if (!m_items.empty() && FindItem(value.GetInt()) == nullptr)
        throw CTQLogicException();
}

CTQString CTQProperty_Enum::GetInfoText() const
{
    CTQString format;
    tqc::LoadSharedString(format, kEnumInfoTextId);
    CTQString text;
    text.Format(format, GetDescription().GetString(), static_cast<int>(m_items.size()));
    return text;
}

CTQProperty_Enum::SItem* CTQProperty_Enum::FindItem(std::int32_t id) const noexcept
{
    for (SItem* item : m_items)
        if (item->id == id)
            return item;
    return nullptr;
}

void CTQProperty_Enum::AppendItem(std::int32_t id, const char* text)
{
    auto* item = new SItem{id, CTQString(text), CTQValue(), this};
    try {
        m_items.push_back(item);
    } catch (...) {
        delete item;
        throw;
    }
    if (m_sortMode != kSortNone)
        Sort();
    NotifyAttributes();
}

std::int32_t CTQProperty_Enum::AddItem(const char* text)
{
    std::int32_t highest = -1;
    for (const SItem* item : m_items)
        highest = item->id > highest ? item->id : highest;
    if (highest == INT32_MAX)
        throw CTQLogicException();  // the next id would be the reserved one
    AppendItem(highest + 1, text);
    return highest + 1;
}

void CTQProperty_Enum::SetItem(std::int32_t id, const char* text)
{
    if (id == kNoItem)
        throw CTQLogicException();
    if (SItem* item = FindItem(id)) {
        item->text = text;
        if (m_sortMode != kSortNone)
            Sort();
        return;
    }
    AppendItem(id, text);
}

void CTQProperty_Enum::SetItemValue(std::int32_t id, const CTQValue& value)
{
    if (id == kNoItem)
        throw CTQLogicException();
    SItem* item = FindItem(id);
    if (item == nullptr)
        return;
    item->value = value;
    if (m_sortMode == kSortByValue)
        Sort();
}

CTQValue& CTQProperty_Enum::GetItemValue(std::int32_t id)
{
    SItem* item = FindItem(id);
    if (item == nullptr)
        throw CTQLogicException();
    return item->value;
}

void CTQProperty_Enum::RemoveAllItems() noexcept
{
    for (SItem* item : m_items)
        delete item;
    m_items.clear();
}

void CTQProperty_Enum::Sort()
{
    // Stable: entries that compare equal keep their order.
    if (m_sortMode == kSortByValue)
        m_items.sort([](const SItem* a, const SItem* b) { return CompareItemValues(a->value, b->value) < 0; });
    else
        m_items.sort([](const SItem* a, const SItem* b) { return std::strcmp(a->text, b->text) < 0; });
}

void CTQProperty_Enum::CopyAttributesTo(CTQProperty& copy) const
{
    auto& other = static_cast<CTQProperty_Enum&>(copy);
    other.m_sortMode = m_sortMode;
    other.m_allowNone = m_allowNone;
    for (const SItem* item : m_items)
        other.SetItem(item->id, item->text);
}

void CTQProperty_Enum::SaveValue(CTQXmlSettings& store, const char* key) const
{
    WriteNumber(store, GetValue().GetInt(), key, GetName());
}

CTQValue CTQProperty_Enum::LoadValue(CTQXmlSettings& store, const char* key) const
{
    return ReadNumber(store, key, GetName(), std::int32_t());
}

// ---- Triggers ---------------------------------------------------------------------------

CTQProperty_Trigger::CTQProperty_Trigger(const char* name, const char* caption, const char* description,
                                         CTQProperty* parent, bool part)
    : CTQProperty(pkTrigger, name, caption, description, parent, CTQValue(), part)
{
}

CTQProperty_Trigger::CTQProperty_Trigger(const char* name, const char* caption, const char* description,
                                         CTQPropertyCategory* category, CTQPropertySet* set)
    : CTQProperty(pkTrigger, name, caption, description, category, CTQValue(), set)
{
}

CTQProperty* CTQProperty_Trigger::Clone(CTQProperty* parent) const
{
    return FinishClone(new CTQProperty_Trigger(GetName(), GetCaption(), GetDescription(), parent, IsPart()));
}

CTQProperty* CTQProperty_Trigger::Clone(CTQPropertySet* set) const
{
    return FinishClone(new CTQProperty_Trigger(GetName(), GetCaption(), GetDescription(), GetCategory(), set));
}

void CTQProperty_Trigger::CopyAttributesTo(CTQProperty& copy) const
{
    auto& trigger = static_cast<CTQProperty_Trigger&>(copy);
    trigger.m_buttonCaption = m_buttonCaption;
    trigger.m_bitmap = m_bitmap;
    trigger.m_transparentColor = m_transparentColor;
}

// ---- Dates ---------------------------------------------------------------------------------

void CTQProperty_DateTime::SetShown(bool date, bool time)
{
    m_dateShown = date;
    m_timeShown = time;
    NotifyAttributes();
}

void CTQProperty_DateTime::SetPrecision(std::int32_t precision)
{
    m_precision = precision;
    NotifyAttributes();
}

void CTQProperty_DateTime::CopyAttributesTo(CTQProperty& copy) const
{
    auto& date = static_cast<CTQProperty_DateTime&>(copy);
    date.m_dateShown = m_dateShown;
    date.m_timeShown = m_timeShown;
    date.m_precision = m_precision;
}

void CTQProperty_DateTime::SaveValue(CTQXmlSettings& store, const char* key) const
{
    store.WriteDate(GetValue().GetDateTime(), key, GetName());
}

CTQValue CTQProperty_DateTime::LoadValue(CTQXmlSettings& store, const char* key) const
{
    CTQValue value(CTQValue::vtDateTime);
    value.SetDateTime(store.ReadDate(key, GetName()));
    return value;
}

// ---- Time spans and accelerators -----------------------------------------------------------

void CTQProperty_DateTimeSpan::SetFormat(std::int32_t format)
{
    m_format = format;
    NotifyAttributes();
}

void CTQProperty_DateTimeSpan::CopyAttributesTo(CTQProperty& copy) const
{
    auto& span = static_cast<CTQProperty_DateTimeSpan&>(copy);
    span.m_format = m_format;
    span.m_hourDigits = m_hourDigits;
    span.m_smallestUnit = m_smallestUnit;
    span.m_largestUnit = m_largestUnit;
}

void CTQProperty_DateTimeSpan::SaveValue(CTQXmlSettings& store, const char* key) const
{
    store.WriteString(GetValue().GetTime().FormatStorage(true), key, GetName());
}

CTQValue CTQProperty_DateTimeSpan::LoadValue(CTQXmlSettings& store, const char* key) const
{
    CTQTimeSpan span;
    span.ParseStorage(store.ReadString(key, GetName()));
    return CTQValue(span);
}

