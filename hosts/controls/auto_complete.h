#pragma once
// CTQAutoComplete: type-ahead completion for any line edit. As the user types
// it asks its enumerator for the proposals, can append the first one inline
// (selected, so that typing on replaces it) and shows them in a list below the
// edit. The list is a window shown without activation, so the edit keeps the
// keyboard while Up and Down walk the list. The completion hooks the edit and
// the edit's parent through the subclass chain and needs nothing of the
// edit's own class.
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <memory>

#include "common/base/export.h"
#include "common/base/win32.h"
#include "hosts/controls/logic/auto_complete.h"
#include "hosts/controls/subclass_chain.h"

class CTQAutoComplete;

// The list of proposals, below the edit.
class QEV_EXPORT CACListBox : public QListWidget {
    Q_OBJECT

 public:
    explicit CACListBox(CTQAutoComplete& owner);

 protected:
    void mousePressEvent(QMouseEvent* event) override;

 private:
    CTQAutoComplete& m_owner;
};

class QEV_EXPORT CTQAutoComplete : private tqc::AutoCompleteView {
 public:
    CTQAutoComplete();
    CTQAutoComplete(const CTQAutoComplete&) = delete;
    CTQAutoComplete& operator=(const CTQAutoComplete&) = delete;
    virtual ~CTQAutoComplete();

    // Options: tqc::ACO_APPEND_INLINE, tqc::ACO_LIST_ALWAYS, tqc::ACO_LIST_ON_STEP.
    void Attach(CTQAutoCompleteEnumerator* enumerator, QLineEdit* edit, DWORD options);
    void Detach();
    void Cancel() { m_logic.Cancel(); }
    void Accept() { m_logic.Accept(); }
    void HideList(bool focusEdit) override;
    void ShowList() override;
    bool IsListVisible() const override;
    void SetMinLength(int length) noexcept { m_logic.SetMinLength(length); }

    QLineEdit* GetEditWnd() const noexcept { return m_edit; }
    CACListBox* GetListBox() const noexcept { return m_list.get(); }
    const tqc::AutoCompleteLogic& GetLogic() const noexcept { return m_logic; }

 private:
    friend class CACListBox;
    class EditHook;
    class ParentHook;

    // AutoCompleteView
    std::string EditText() const override;
    void SetEditText(const std::string& text, int selectFrom) override;
    void ListChanged() override;
    void PageList(bool down) override;

    tqc::AutoCompleteLogic m_logic{*this};
    QPointer<QLineEdit> m_edit;
    std::unique_ptr<EditHook> m_editHook;
    std::unique_ptr<ParentHook> m_parentHook;
    std::unique_ptr<CACListBox> m_list;
    QMetaObject::Connection m_textChanged;
};
