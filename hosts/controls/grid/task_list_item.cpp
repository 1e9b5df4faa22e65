#include "hosts/controls/grid/task_list_item.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "common/base/exceptions.h"
#include "common/text/text_conversions.h"

namespace tqc {

namespace {

constexpr std::uint16_t kEnglish = 1033, kItalian = 1040;
constexpr unsigned kImportanceLabel = 4000, kFieldLabel = 4003, kYes = 4011, kNo = 4012;

constexpr StringTableEntry kControlsStrings[] = {
    {4000, kEnglish, "Low"},          {4000, kItalian, "Bassa"},
    {4001, kEnglish, "Normal"},       {4001, kItalian, "Media"},
    {4002, kEnglish, "High"},         {4002, kItalian, "Alta"},
    {4003, kEnglish, "Subject"},      {4003, kItalian, "Oggetto"},
    {4004, kEnglish, "Sender"},       {4004, kItalian, "Mittente"},
    {4005, kEnglish, "Recipients"},   {4005, kItalian, "Destinatari"},
    {4006, kEnglish, "Importance"},   {4006, kItalian, "Importanza"},
    {4007, kEnglish, "Start Date"},   {4007, kItalian, "Data Partenza"},
    {4008, kEnglish, "Stop Date"},    {4008, kItalian, "Data Scadenza"},
    {4009, kEnglish, "% Complete"},   {4009, kItalian, "% Completo"},
    {4010, kEnglish, "Complete"},     {4010, kItalian, "Completo"},
    {4011, kEnglish, "Yes"},          {4011, kItalian, "Si"},
    {4012, kEnglish, "No"},           {4012, kItalian, "No"},
};

const char kModuleToken = 0;

const char* LookupControlsString(unsigned id, std::uint16_t language)
{
    return FindStringEntry(kControlsStrings, id, language);
}

CTQString Label(unsigned id)
{
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterStringTable(ControlsModule(), LookupControlsString); });
    CTQString text;
    text.LoadString(ControlsModule(), id, ControlsLanguage());
    return text;
}

bool SameNoCase(const CTQString& a, const CTQString& b)
{
    return strcasecmp(a.GetString(), b.GetString()) == 0;
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

}  // namespace

ModuleHandle ControlsModule() noexcept
{
    return &kModuleToken;
}

std::uint16_t ControlsLanguage() noexcept
{
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale)
        locale = std::getenv("LC_MESSAGES");
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    return locale && std::strncmp(locale, "it", 2) == 0 ? kItalian : kEnglish;
}

}  // namespace tqc

CTQTaskListItem::CTQTaskListItem(CTQTaskListCtrl* owner) : m_owner(owner) {}

CTQTaskListItem::~CTQTaskListItem() = default;

CTQString CTQTaskListItem::GetFieldLabel(EField field)
{
    return field >= Subject && field <= Complete ? tqc::Label(tqc::kFieldLabel + field) : CTQString();
}

CTQString CTQTaskListItem::GetImportanceLabel(EImportance importance)
{
    return importance >= Low && importance <= High ? tqc::Label(tqc::kImportanceLabel + importance) : CTQString();
}

CTQString CTQTaskListItem::GetFieldValue(EField field) const
{
    switch (field) {
    case Subject:
        return m_subject;
    case Sender:
        return m_sender;
    case Recipients: {
        CTQString joined;
        for (const CTQString& r : m_recipients) {
            if (!joined.IsEmpty())
                joined += ";";
            joined += r.GetString();
        }
        return joined;
    }
    case Importance:
        return GetImportanceLabel(m_importance);
    case StartDate:
        return m_start.FormatDate();
    case DueDate:
        return m_due.FormatDate();
    case PercComplete:
        return tqc::DoubleToString(m_completion, "%.01f");
    case Complete:
        return tqc::Label(IsComplete() ? tqc::kYes : tqc::kNo);
    }
    return CTQString();
}

void CTQTaskListItem::SetFieldValue(EField field, const CTQString& text)
{
    switch (field) {
    case Subject:
        m_subject = text;
        return;
    case Sender:
        m_sender = text;
        return;
    case Recipients: {
        std::list<CTQString> pieces;
        const char* s = text.GetString();
        while (*s) {
            const char* end = std::strchr(s, ';');
            const std::size_t n = end ? static_cast<std::size_t>(end - s) : std::strlen(s);
            if (n > 0)
                pieces.emplace_back(std::string(s, n).c_str());
            s += n;
            if (*s == ';')
                ++s;
        }
        m_recipients = std::move(pieces);
        return;
    }
    case Importance:
        for (int i = Low; i <= High; ++i)
            if (tqc::SameNoCase(text, GetImportanceLabel(static_cast<EImportance>(i)))) {
                m_importance = static_cast<EImportance>(i);
                return;
            }
        throw CTQLogicException();
    case StartDate:
    case DueDate: {
        CTQDateTime date;
        date = text.GetString();
        if (date.IsInvalid() || date.IsNull())
            throw CTQLogicException();
        (field == StartDate ? m_start : m_due) = date;
        return;
    }
    case PercComplete: {
        CTQString number = text;
        number.Replace('%', ' ');
        double value = 0;
        if (!tqc::ParseDouble(number.GetString(), value))
            throw CTQLogicException();
        m_completion = value;
        return;
    }
    case Complete: {
        if (text.IsEmpty())
            throw CTQLogicException();
        const auto matches = [&](unsigned id) {
            const CTQString label = tqc::Label(id);
            const char initial[2] = {label.IsEmpty() ? '\0' : label.GetString()[0], '\0'};
            return tqc::SameNoCase(text, label) || (text.GetLength() == 1 && tqc::SameNoCase(text, initial));
        };
        if (matches(tqc::kYes))
            m_completion = 1.0;
        else if (matches(tqc::kNo))
            m_completion = 0.0;
        else
            throw CTQLogicException();
        return;
    }
    }
}

int CTQTaskListItem::CompareField(EField field, const CTQTaskListItem& other) const
{
    switch (field) {
    case Subject:
        return tqc::Sign(strcasecmp(m_subject.GetString(), other.m_subject.GetString()));
    case Sender:
        return tqc::Sign(strcasecmp(m_sender.GetString(), other.m_sender.GetString()));
    case Recipients:
        return tqc::Sign(
            strcasecmp(GetFieldValue(Recipients).GetString(), other.GetFieldValue(Recipients).GetString()));
    case Importance:
        return tqc::Sign(m_importance - other.m_importance);
    case StartDate:
    case DueDate: {
        const CTQDateTime& a = field == StartDate ? m_start : m_due;
        const CTQDateTime& b = field == StartDate ? other.m_start : other.m_due;
        // Compare answers 1 when a is earlier: this item earlier is -1.
        return -CTQDateTime::Compare(a, b);
    }
    case PercComplete:
        return (m_completion > other.m_completion) - (m_completion < other.m_completion);
    case Complete:
        return IsComplete() == other.IsComplete() ? 0 : IsComplete() ? 1 : -1;
    }
    return 0;
}
