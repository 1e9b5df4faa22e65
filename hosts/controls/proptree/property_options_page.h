#pragma once
// A page that edits a property set in a property control, on a clone: the
// edits reach the source set only with OK or Apply. The page says when a value
// of the clone changed (the sheet enables its Apply button).
#include <QWidget>

#include "common/base/export.h"
#include "hosts/controls/model/property.h"

class CTQPropertyCtrl;

class QEV_EXPORT CTQPropertyOptionsPage : public QWidget, public CTQPropertyHandler {
    Q_OBJECT

 public:
    explicit CTQPropertyOptionsPage(CTQPropertySet* set = nullptr, bool categorized = true, QWidget* parent = nullptr);
    ~CTQPropertyOptionsPage() override;

    // Works on a clone of the set; the title becomes the set's name.
    void Construct(CTQPropertySet* set, bool categorized);
    CTQPropertySet* GetOriginalPropertySet() const noexcept { return m_source; }
    CTQPropertySet* GetPropertySet() const noexcept { return m_edited; }
    CTQPropertyCtrl& GetControl() const noexcept { return *m_ctrl; }
    QString GetTitle() const { return windowTitle(); }

    // The sheet's OK: the clone's values into the source set.
    virtual void OnOK();
    // The sheet's Apply: not modified any more, then OK.
    virtual bool OnApply();
    bool IsModified() const noexcept { return m_modified; }
    void SetModified(bool modified);

    void OnChangedProperty(CTQProperty* property, const CTQValue& previous) override;

 signals:
    void modified(bool modified);

 protected:
    // The page's first showing sets the control's column (its size is known then).
    void showEvent(QShowEvent* event) override;

 private:
    void Initialise();

    CTQPropertySet* m_source = nullptr;
    CTQPropertySet* m_edited = nullptr;
    CTQPropertyCtrl* m_ctrl;
    bool m_categorized = true;
    bool m_modified = false;
    bool m_shown = false;
};
