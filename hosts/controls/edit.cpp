#include "hosts/controls/edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include "hosts/controls/auto_complete.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"

namespace {

using tqc::CatchBoundary;

// The palette of an edit with its own colours: the system's for -1, no
// background when transparent. A disabled edit keeps the system's look.
void ApplyEditColors(QWidget& widget, COLORREF text, COLORREF background, bool transparent)
{
    QPalette palette = widget.parentWidget() ? widget.parentWidget()->palette() : QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (text != TQE_SYSTEM_COLOR)
            palette.setColor(group, QPalette::Text, tqc::ToQColor(text));
        if (background != TQE_SYSTEM_COLOR)
            palette.setColor(group, QPalette::Base, tqc::ToQColor(background));
    }
    if (transparent)
        palette.setColor(QPalette::Base, Qt::transparent);
    widget.setPalette(palette);
    widget.setAutoFillBackground(false);
}

bool IsUpOrDown(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

CTQEdit::CTQEdit(int autoDelete, QWidget* parent) : QLineEdit(parent)
{
    tqc::EnsureControlsStarted();
    if (autoDelete != 0)
        setAttribute(Qt::WA_DeleteOnClose);
}

CTQEdit::~CTQEdit() = default;

BOOL CTQEdit::Create(DWORD flags, const QRect& rect, QWidget* parent, int id, DWORD style)
{
    if (parent != nullptr && parent != parentWidget())
        setParent(parent);
    m_id = id;
    setGeometry(rect);
    setReadOnly((style & ES_READONLY) != 0);
    // The parent's font comes with the parent.
    return SetFlags(flags);
}

BOOL CTQEdit::SetFlags(DWORD flags)
{
    m_flags = flags;
    setFrame((flags & TQEF_NOBORDER) == 0);
    setEnabled((flags & TQEF_DISABLED) == 0);
    setToolTip((flags & TQEF_TOOLTIP) != 0 ? m_toolTipText : QString());
    ApplyColors();
    if (parentWidget() != nullptr)
        setVisible((flags & TQEF_HIDDEN) == 0);
    update();
    return TRUE;
}

void CTQEdit::SetColors(COLORREF text, COLORREF background)
{
    m_textColor = text;
    m_backColor = background;
    ApplyColors();
}

void CTQEdit::ApplyColors() { ApplyEditColors(*this, m_textColor, m_backColor, (m_flags & TQEF_TRANSPARENT) != 0); }

void CTQEdit::SetToolTipText(const QString& text)
{
    m_toolTipText = text;
    if ((m_flags & TQEF_TOOLTIP) != 0)
        setToolTip(text);
}

// ---- The combo box ------------------------------------------------------------------

class CTQComboBox::CComboBoxEdit : public CTQEdit {
 public:
    explicit CComboBoxEdit(CTQComboBox& combo) : CTQEdit(0, &combo), m_combo(combo) {}

 protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        CatchBoundary("CComboBoxEdit::keyPressEvent", [&] {
            if (m_combo.m_readOnly && IsUpOrDown(event))
                return;
            CTQEdit::keyPressEvent(event);
        });
    }

 private:
    CTQComboBox& m_combo;
};

CTQComboBox::CTQComboBox(QWidget* parent) : QComboBox(parent), CTQAutoCompleteEnumerator(true)
{
    tqc::EnsureControlsStarted();
}

CTQComboBox::~CTQComboBox()
{
    if (m_autoComplete)
        m_autoComplete->Detach();
}

BOOL CTQComboBox::Create(DWORD options, const QRect& rect, QWidget* parent, int id, DWORD)
{
    m_options = options;
    m_id = id;
    if (parent != nullptr && parent != parentWidget())
        setParent(parent);
    setGeometry(rect);
    const bool editable = (options & TQCBF_EDITABLE) != 0;
    setEditable(editable);
    m_readOnly = (options & TQCBF_READONLY) != 0;
    setEnabled((options & TQCBF_DISABLED) == 0);
    if (editable) {
        auto* edit = new CComboBoxEdit(*this);
        setLineEdit(edit);
        setCompleter(nullptr);  // the completion is ours
        edit->setReadOnly(m_readOnly);
        if ((options & TQCBF_AUTOCOMPLETE) != 0 && !m_autoComplete) {
            m_autoComplete = std::make_unique<CTQAutoComplete>();
            m_autoComplete->Attach(this, edit, tqc::ACO_APPEND_INLINE | tqc::ACO_LIST_ON_STEP);
        }
        // Typed text is not added to the items.
        setInsertPolicy(QComboBox::NoInsert);
    }
    ApplyColors();
    if (parentWidget() != nullptr)
        setVisible((options & TQCBF_HIDDEN) == 0);
    return TRUE;
}

CTQEdit* CTQComboBox::GetEditPart() const noexcept { return dynamic_cast<CTQEdit*>(lineEdit()); }

void CTQComboBox::SetItems(const std::list<CTQString>& items)
{
    clear();
    for (const CTQString& item : items)
        addItem(QString::fromUtf8(item.GetString()));
    setCurrentIndex(-1);  // adding items chooses none of them
}

CTQString CTQComboBox::GetItemText(int index) const { return CTQString(itemText(index).toUtf8().constData()); }

bool CTQComboBox::Enumerate(const char* text, std::list<CTQString>& proposals)
{
    std::list<CTQString> items;
    for (int i = 0; i < count(); ++i)
        items.push_back(GetItemText(i));
    return Match(text, items, proposals);
}

void CTQComboBox::SetColors(COLORREF text, COLORREF background)
{
    m_textColor = text;
    m_backColor = background;
    ApplyColors();
}

void CTQComboBox::ApplyColors()
{
    ApplyEditColors(*this, m_textColor, m_backColor, (m_options & TQCBF_TRANSPARENT) != 0);
    if (CTQEdit* edit = GetEditPart())
        edit->SetColors(m_textColor, m_backColor);
}

void CTQComboBox::showPopup()
{
    CatchBoundary("CTQComboBox::showPopup", [&] {
        if (m_autoComplete)
            m_autoComplete->Cancel();
        QComboBox::showPopup();
    });
}

bool CTQComboBox::event(QEvent* event)
{
    bool handled = false;
    const bool ok = CatchBoundary("CTQComboBox::event", [&] {
        // A read-only combo box takes the focus but no clicks and no Up or Down.
        if (m_readOnly) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                handled = true;
                return;
            default:
                if (IsUpOrDown(event)) {
                    handled = true;
                    return;
                }
            }
        }
        handled = QComboBox::event(event);
    });
    return ok && handled;
}
