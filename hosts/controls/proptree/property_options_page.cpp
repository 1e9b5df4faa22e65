#include "hosts/controls/proptree/property_options_page.h"

#include <QVBoxLayout>

#include "hosts/controls/proptree/property_ctrl.h"

namespace {
constexpr int kColumnPosition = 150;
}

CTQPropertyOptionsPage::CTQPropertyOptionsPage(CTQPropertySet* set, bool categorized, QWidget* parent)
    : QWidget(parent), m_ctrl(new CTQPropertyCtrl), m_categorized(categorized)
{
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName("4000");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(placeholder);
    DDX_PropertyCtrl(placeholder, *m_ctrl);
    if (set)
        Construct(set, categorized);
}

CTQPropertyOptionsPage::~CTQPropertyOptionsPage()
{
    // The control lets go of the clone before it goes.
    m_ctrl->UnlinkPropertySet();
    DetachAll();
    if (m_edited)
        m_edited->DeleteWithProperties();
}

void CTQPropertyOptionsPage::Construct(CTQPropertySet* set, bool categorized)
{
    m_ctrl->UnlinkPropertySet();
    DetachAll();
    if (m_edited)
        m_edited->DeleteWithProperties();
    m_source = set;
    m_edited = set->Clone();
    setWindowTitle(QString::fromUtf8(m_edited->GetName().GetString()));
    m_edited->AttachHandler(this);
    m_categorized = categorized;
    Initialise();
}

void CTQPropertyOptionsPage::Initialise()
{
    m_ctrl->SetViewCategorized(m_categorized);
    m_ctrl->SetColumnPosition(kColumnPosition);
    m_ctrl->LinkPropertySet(m_edited);
}

void CTQPropertyOptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // The names whole where the page's width allows.
        m_ctrl->SetColumnPosition(kColumnPosition);
        m_ctrl->FitColumnToNames();
    }
}

void CTQPropertyOptionsPage::OnOK()
{
    if (m_source && m_edited)
        m_source->CopyValuesFrom(*m_edited);
}

bool CTQPropertyOptionsPage::OnApply()
{
    SetModified(false);
    OnOK();
    return true;
}

void CTQPropertyOptionsPage::SetModified(bool modified)
{
    m_modified = modified;
    emit this->modified(modified);
}

void CTQPropertyOptionsPage::OnChangedProperty(CTQProperty*, const CTQValue&) { SetModified(true); }
