#pragma once
// A task of the task list: subject, sender, recipients, importance, start and
// due dates and degree of completion, with each field's text, parsing and
// comparison. Labels come from the controls' own string table (English and
// Italian).
#include <list>

#include "common/base/export.h"
#include "common/text/date_time.h"
#include "common/text/string_table.h"
#include "common/text/tq_string.h"

class CTQTaskListCtrl;

class QEV_EXPORT CTQTaskListItem {
 public:
    enum EImportance { Low = 0, Normal = 1, High = 2 };
    enum EField {
        Subject = 0,
        Sender = 1,
        Recipients = 2,
        Importance = 3,
        StartDate = 4,
        DueDate = 5,
        PercComplete = 6,
        Complete = 7,
    };

    explicit CTQTaskListItem(CTQTaskListCtrl* owner);
    CTQTaskListItem(const CTQTaskListItem& other) = default;
    CTQTaskListItem& operator=(const CTQTaskListItem& other) = default;
    virtual ~CTQTaskListItem();

    const CTQString& GetSubject() const { return m_subject; }
    const CTQString& GetSender() const { return m_sender; }
    const std::list<CTQString>& GetRecipients() const { return m_recipients; }
    std::list<CTQString>& GetRecipients() { return m_recipients; }
    EImportance GetImportance() const { return m_importance; }
    const CTQDateTime& GetStartDate() const { return m_start; }
    const CTQDateTime& GetDueDate() const { return m_due; }
    double GetPercComplete() const { return m_completion; }
    int GetImageNdx() const { return m_image; }
    CTQTaskListCtrl* GetOwnCtrl() const { return m_owner; }
    void SetSubject(const CTQString& s) { m_subject = s; }
    void SetSender(const CTQString& s) { m_sender = s; }
    void SetImportance(EImportance i) { m_importance = i; }
    void SetStartDate(const CTQDateTime& d) { m_start = d; }
    void SetDueDate(const CTQDateTime& d) { m_due = d; }
    void SetPercComplete(double c) { m_completion = c; }
    void SetImageNdx(int i) { m_image = i; }
    void SetOwnCtrl(CTQTaskListCtrl* owner) { m_owner = owner; }

    bool IsComplete() const { return m_completion == 1.0; }
    bool IsNotStarted() const { return m_completion == 0.0; }
    void SetComplete() { m_completion = 1.0; }
    void SetNotStarted() { m_completion = 0.0; }
    void UpdateItem() {}

    static CTQString GetFieldLabel(EField field);
    static CTQString GetImportanceLabel(EImportance importance);
    CTQString GetFieldValue(EField field) const;
    // A refused text throws CTQLogicException and leaves the item as it was.
    void SetFieldValue(EField field, const CTQString& text);
    int CompareField(EField field, const CTQTaskListItem& other) const;

 private:
    CTQTaskListCtrl* m_owner;
    CTQString m_subject;
    CTQString m_sender;
    std::list<CTQString> m_recipients;
    EImportance m_importance = Normal;
    CTQDateTime m_start;
    CTQDateTime m_due;
    double m_completion = 0.0;
    int m_image = -1;
};

namespace tqc {
// The controls library's own string table (ids 4000 to 4012).
QEV_EXPORT ModuleHandle ControlsModule() noexcept;
// The language its texts are loaded in: Italian (1040) under an Italian
// message locale, else English (1033).
QEV_EXPORT std::uint16_t ControlsLanguage() noexcept;
}  // namespace tqc
