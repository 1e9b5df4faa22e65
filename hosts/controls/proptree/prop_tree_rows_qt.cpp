#include "hosts/controls/proptree/prop_tree_rows_qt.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "hosts/controls/auto_complete.h"
#include "hosts/controls/browse_edit.h"
#include "hosts/controls/classic_draw.h"
#include "hosts/controls/color_picker.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/file_edit.h"
#include "hosts/controls/grid/matrix_edit_dlg.h"
#include "hosts/controls/logic/auto_complete.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/logic/color_palette.h"
#include "hosts/controls/logic/mask_engine.h"
#include "hosts/controls/masked_edit.h"
#include "hosts/controls/model/property.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/picture.h"
#include "hosts/controls/proptree/property_linker.h"
#include "hosts/controls/shared_resources.h"

// ---- The multi-line text dialog ------------------------------------------------------------

CMultilineEditDlg::CMultilineEditDlg(const QString& title, const QString& text, const QFont& font, QWidget* parent)
    : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(title);
    tqc::CatchBoundary("CMultilineEditDlg", [&] {
        setWindowIcon(QIcon(QPixmap::fromImage(tqc::LoadResourceImage(TQShared_GetModuleHINSTANCE(), 141, tqc::kIconType))));
    });
    setFont(font);
    m_edit->setObjectName("text");
    m_edit->setFont(font);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The text keeps its margins and the buttons their corner as the dialog is sized.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(360, 240);
}

QString CMultilineEditDlg::GetText() const { return m_edit->toPlainText(); }

namespace tqc {

namespace {

CTQPropTree* TreeOf(const CTQPropTreeItem& row)
{
    return row.GetOwner() ? dynamic_cast<CTQPropTree*>(row.GetOwner()->GetHost()) : nullptr;
}

QString QText(const CTQString& text) { return QString::fromUtf8(text.GetString()); }
CTQString TText(const QString& text) { return CTQString(text.toUtf8().constData()); }

// Passes an editor's keys and focus loss to its row.
class EditorFilter : public QObject {
 public:
    explicit EditorFilter(std::function<bool(QEvent*)> handle) : m_handle(std::move(handle)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        bool taken = false;
        CatchBoundary("property row editor", [&] { taken = m_handle(event); });
        return taken;
    }

 private:
    std::function<bool(QEvent*)> m_handle;
};

// What every row with an editor window does; `Editor` is the editor's class.
template <class Base, class Editor>
class EditorRow : public Base, public CTQPropTreeRowWindow {
 public:
    template <class... Args>
    explicit EditorRow(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    ~EditorRow() override { delete m_editor.data(); }

    void BeginEdit() override
    {
        Base::BeginEdit();
        CTQPropTree* tree = TreeOf(*this);
        if (!tree)
            return;
        if (!m_editor) {
            m_editor = MakeEditor(tree);
            m_editor->setFont(tree->NormalFont());
            m_eventFilter = std::make_unique<EditorFilter>([this](QEvent* e) { return HandleEditorEvent(e); });
            m_editor->installEventFilter(m_eventFilter.get());
        }
        PushToEditor();
        m_editor->setGeometry(ToQRect(this->GetValueRect()));
        m_editor->show();
        m_editor->setFocus();
        SelectAll();
    }
    bool ApplyEdit() override
    {
        if (m_editor) {
            if (!m_aborting)
                PullFromEditor();
            m_editor->hide();
        }
        return Base::ApplyEdit();
    }
    void AbortEdit() override
    {
        if (m_editor)
            PullFromEditor();
        m_aborting = true;
        Base::AbortEdit();
        m_aborting = false;
        if (m_editor)
            PushToEditor();
    }
    void ReloadEditor() override
    {
        Base::ReloadEditor();
        if (m_editor)
            PushToEditor();
    }
    void RepositionEditor() override
    {
        if (m_editor)
            m_editor->setGeometry(ToQRect(this->GetValueRect()));
    }
    void PaintValue(CTQRowPainter& painter, const CTQRect& rect) override
    {
        PaintValueText(painter, rect, *this, this->GetValueText());
    }
    Editor* GetEditor() const noexcept { return m_editor.data(); }

 protected:
    virtual Editor* MakeEditor(CTQPropTree* tree) = 0;
    virtual void PushToEditor() = 0;
    virtual void PullFromEditor() = 0;
    virtual void SelectAll() {}
    virtual bool DialogOpen() const { return false; }
    // Keys of the editor before it sees them; true takes the key.
    virtual bool HandleKey(QKeyEvent* /*key*/) { return false; }
    virtual bool TakesEnterAndEscape() const { return true; }
    virtual bool PopupShown() const { return false; }

    bool HandleEditorEvent(QEvent* event)
    {
        if (event->type() == QEvent::FocusOut) {
            // A drop-down list of the editor's own takes the focus for a while.
            const bool popup = static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason || PopupShown();
            if (this->IsEditing() && !popup && !DialogOpen() && QApplication::activeModalWidget() == nullptr)
                this->FinishEditing();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key))
            return true;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab && !TakesEnterAndEscape())
            return false;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            CTQPropTreeModel* tree = this->GetOwner();
            this->FinishEditing();
            if (tree) {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                if (back ? tree->FocusPreviousItem() : tree->FocusNextItem())
                    tree->GetHost()->FocusList();
            }
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            this->FinishEditing();
            if (this->GetOwner())
                this->GetOwner()->GetHost()->FocusList();
            return true;
        case Qt::Key_Escape:
            this->CancelEditing();
            if (this->GetOwner())
                this->GetOwner()->GetHost()->FocusList();
            return true;
        default: return false;
        }
    }

    QPointer<Editor> m_editor;
    std::unique_ptr<EditorFilter> m_eventFilter;
    bool m_aborting = false;
};

// The browse notifications of the file, font and accelerator editors: a flag
// while the dialog is open, and the end of the edit when it closes.
template <class Row>
void ConnectBrowse(Row* row, CTQBrowseEdit* editor, bool& dialogOpen)
{
    QObject::connect(
        editor, &CTQBrowseEdit::notify, editor,
        [row, editor, &dialogOpen](const NMBROWSEEDIT& record, LRESULT* result) {
            *result = 0;
            if (record.hdr.code == BEN_BEGINBROWSE) {
                dialogOpen = true;
            } else if (record.hdr.code == BEN_ENDBROWSE) {
                if (record.text)
                    editor->setText(QText(*record.text));
                dialogOpen = false;
                CatchBoundary("property row browse end", [&] { row->FinishEditing(); });
                *result = 1;  // the text is set already
            }
        },
        Qt::DirectConnection);
}

// ---- Text -------------------------------------------------------------------------------------

class TextRow : public EditorRow<CTQPropTreeItemEditBase, CTQBrowseEdit> {
 protected:
    CTQBrowseEdit* MakeEditor(CTQPropTree* tree) override
    {
        auto* edit = new CTQBrowseEdit(0, tree->GetListWindow());
        edit->Create(TQEF_NOBORDER, ToQRect(GetValueRect()), tree->GetListWindow(), GetControlId());
        edit->SetButtonWidth(m_style == StyleMultiline ? -1 : 0);
        QObject::connect(
            edit, &CTQBrowseEdit::notify, edit,
            [this](const NMBROWSEEDIT& record, LRESULT* result) {
                *result = 1;  // the row runs its own dialog
                if (record.hdr.code == BEN_BEGINBROWSE)
                    CatchBoundary("text row dialog", [&] { RunDialog(); });
            },
            Qt::DirectConnection);
        return edit;
    }
    void PushToEditor() override
    {
        m_editor->setEchoMode(m_style == StylePassword ? QLineEdit::Password : QLineEdit::Normal);
        m_editor->setText(QText(m_editorText));
        if (!m_suggestions.empty() && !m_completion) {
            m_source = std::make_unique<CTQAutoCompleteEnumerator_StringList>(false);
            m_source->SetStrings(m_suggestions);
            m_completion = std::make_unique<CTQAutoComplete>();
            m_completion->Attach(m_source.get(), m_editor, ACO_LIST_ON_STEP | ACO_APPEND_INLINE);
        }
    }
    void PullFromEditor() override { m_editorText = TText(m_editor->text()); }
    void SelectAll() override { m_editor->selectAll(); }
    bool DialogOpen() const override { return m_dialogOpen; }
    bool ApplyEdit() override
    {
        if (m_completion) {
            m_completion->Detach();
            m_completion.reset();
        }
        return EditorRow::ApplyEdit();
    }
    void RunDialog()
    {
        m_dialogOpen = true;
        CMultilineEditDlg dialog(QText(GetLabel()), QText(m_stored), m_editor->font(), m_editor->window());
        if (dialog.exec() == QDialog::Accepted)
            m_editor->setText(dialog.GetText());
        FinishEditing();
        m_dialogOpen = false;
    }

    std::unique_ptr<CTQAutoCompleteEnumerator_StringList> m_source;
    std::unique_ptr<CTQAutoComplete> m_completion;
};

class FileRow : public EditorRow<CTQPropTreeItemFileEditBase, CTQFileEdit> {
 protected:
    CTQFileEdit* MakeEditor(CTQPropTree* tree) override
    {
        auto* edit = new CTQFileEdit(0, tree->GetListWindow());
        edit->Create(TQEF_NOBORDER | m_mode, ToQRect(GetValueRect()), tree->GetListWindow(), GetControlId());
        ConnectBrowse(this, edit, m_dialogOpen);
        return edit;
    }
    void PushToEditor() override
    {
        m_editor->SetFlags((m_editor->GetFlags() & ~kFileEditModeMask) | TQEF_NOBORDER | m_mode);
        m_editor->SetOverwritePrompt(m_overwritePrompt);
        m_editor->SetFileMustExist(m_fileMustExist);
        m_editor->m_title = m_dialogTitle;
        m_editor->m_filter = m_filter;
        m_editor->m_defaultExtension = m_defaultExtension;
        m_editor->setText(QText(m_editorText));
    }
    void PullFromEditor() override { m_editorText = TText(m_editor->text()); }
    void SelectAll() override { m_editor->selectAll(); }
    bool DialogOpen() const override { return m_dialogOpen; }
};

// ---- Font, accelerator and matrix ---------------------------------------------------------------

class FontRow : public EditorRow<CTQPropTreeItemFontBase, CTQFontEdit> {
 protected:
    CTQFontEdit* MakeEditor(CTQPropTree* tree) override
    {
        auto* edit = new CTQFontEdit(0, tree->GetListWindow());
        edit->Create(TQEF_NOBORDER, ToQRect(GetValueRect()), tree->GetListWindow(), GetControlId());
        ConnectBrowse(this, edit, m_dialogOpen);
        return edit;
    }
    void PushToEditor() override { m_editor->SetFont(&m_font); }
    void PullFromEditor() override { m_font = *m_editor->GetFont(); }
    void SelectAll() override { m_editor->selectAll(); }
    bool DialogOpen() const override { return m_dialogOpen; }
};

class AcceleratorRow : public EditorRow<CTQPropTreeItemAcceleratorBase, CTQAccelEdit> {
 protected:
    CTQAccelEdit* MakeEditor(CTQPropTree* tree) override
    {
        auto* edit = new CTQAccelEdit(0, tree->GetListWindow());
        edit->Create(TQEF_NOBORDER, ToQRect(GetValueRect()), tree->GetListWindow(), GetControlId());
        ConnectBrowse(this, edit, m_dialogOpen);
        return edit;
    }
    void PushToEditor() override { m_editor->SetAccel(&m_accel); }
    void PullFromEditor() override
    {
        if (const TQACCELDATA* data = m_editor->GetAccel(); data && data->valid)
            m_accel = data->accel;
    }
    void SelectAll() override { m_editor->selectAll(); }
    bool DialogOpen() const override { return m_dialogOpen; }
};

class MatrixRow : public EditorRow<CTQPropTreeItemMatrixBase, CTQBrowseEdit> {
 public:
    explicit MatrixRow(bool real) : EditorRow(real) {}

 protected:
    CTQBrowseEdit* MakeEditor(CTQPropTree* tree) override
    {
        auto* edit = new CTQBrowseEdit(0, tree->GetListWindow());
        edit->Create(TQEF_NOBORDER, ToQRect(GetValueRect()), tree->GetListWindow(), GetControlId());
        QObject::connect(
            edit, &CTQBrowseEdit::notify, edit,
            [this](const NMBROWSEEDIT& record, LRESULT* result) {
                *result = 1;
                if (record.hdr.code == BEN_BEGINBROWSE)
                    CatchBoundary("matrix row dialog", [&] { RunDialog(); });
            },
            Qt::DirectConnection);
        return edit;
    }
    void PushToEditor() override { m_editor->setText(QText(m_editorText)); }
    void PullFromEditor() override
    {
        if (!m_dialogOpen)
            m_editorText = TText(m_editor->text());
    }
    void SelectAll() override { m_editor->selectAll(); }
    bool DialogOpen() const override { return m_dialogOpen; }
    void RunDialog()
    {
        m_dialogOpen = true;
        CTQValue start = m_value;
        if (start.IsNull())
            start = IsReal() ? CTQValue(CTQMatrix(1, 1)) : CTQValue(CTQMatrixT<int>(1, 1));
        CTQMatrixEditDlg dialog(start, m_requiredRows != 0, m_requiredColumns != 0, m_editor->window());
        if (dialog.exec() == QDialog::Accepted)
            SetDialogValue(dialog.GetValue());
        FinishEditing();
        m_dialogOpen = false;
    }
};

// ---- Dates and spans ----------------------------------------------------------------------------

template <class Base>
class TicksRow : public EditorRow<Base, CTQMaskedEdit> {
 protected:
    CTQMaskedEdit* MakeEditor(CTQPropTree* tree) override
    {
        auto* edit = new CTQMaskedEdit(nullptr, tree->GetListWindow());
        edit->Create(0, ToQRect(this->GetValueRect()), tree->GetListWindow(), this->GetControlId(), TQEF_NOBORDER);
        SetUp(*edit);
        edit->SetInsertMode(0);
        const MaskSeparators separators = ReadLocaleSeparators();
        this->m_dateSeparator = separators.date;
        this->m_timeSeparator = edit->GetTimeSeparator();
        return edit;
    }
    virtual void SetUp(CTQMaskedEdit& edit) = 0;
    void PushToEditor() override { this->m_editor->SetWindowText(QText(this->m_editorText)); }
    void PullFromEditor() override { this->m_editorText = TText(this->m_editor->text()); }
    void SelectAll() override { this->m_editor->selectAll(); }
    void BeginEdit() override
    {
        EditorRow<Base, CTQMaskedEdit>::BeginEdit();
        if (this->m_editor)  // the stored text as the masked edit shows it
            this->m_stored = TText(this->m_editor->text());
    }
};

class DateTimeRow : public TicksRow<CTQPropTreeItemDateTimeBase> {
 protected:
    void SetUp(CTQMaskedEdit& edit) override
    {
        edit.SetMask(DateTimeMask(m_form));
        edit.SetPromptChar('0');
    }
};

class SpanRow : public TicksRow<CTQPropTreeItemDateTimeSpanBase> {
 protected:
    void SetUp(CTQMaskedEdit& edit) override
    {
        edit.SetSpecialValues({kSpanInfiniteText, kSpanUnknownText});
        edit.SetMask(SpanMask(m_form));
        edit.SetPromptChar(SpanPrompt(m_form));
    }
    bool HandleKey(QKeyEvent* key) override
    {
        const bool infinite = key->key() == Qt::Key_I, unknown = key->key() == Qt::Key_U;
        if (!infinite && !unknown)
            return false;
        m_editor->SetInputText(infinite ? kSpanInfiniteText : kSpanUnknownText, 0, 1);
        FinishEditing();
        return true;
    }
};

// ---- Colour --------------------------------------------------------------------------------------

class ColorRow : public CTQPropTreeItemColorBase, public CTQPropTreeRowWindow {
 public:
    ~ColorRow() override { delete m_picker.data(); }
    void BeginEdit() override
    {
        CTQPropTree* tree = TreeOf(*this);
        if (!tree || !Picker(tree))
            return;
        m_picker->SetColor(m_color);
        CTQPropTreeItemColorBase::BeginEdit();
        m_picker->ShowInPlace(ToQRect(GetValueRect()), tree->GetListWindow(), GetControlId(), &tree->NormalFont());
    }
    bool ApplyEdit() override
    {
        if (m_picker) {
            m_color = m_picker->GetColor();
            m_picker->hide();
        }
        return CTQPropTreeItemColorBase::ApplyEdit();
    }
    void PaintValue(CTQRowPainter& p, const CTQRect& rect) override
    {
        CTQPropTree* tree = TreeOf(*this);
        if (IsNull() || !tree || !Picker(tree))
            return;
        m_picker->SetColor(m_color);
        m_picker->DrawValue(p.painter, ToQRect(rect), IsReadOnly() ? &p.normal : &p.bold,
                            0x80000000 | COLOR_WINDOWTEXT, 0x80000000 | COLOR_WINDOW);
    }
    CTQColorPickerXP* GetPicker() const noexcept { return m_picker.data(); }

 private:
    CTQInPlaceColorPickerXP* Picker(CTQPropTree* tree)
    {
        if (!m_picker) {
            m_picker = new CTQInPlaceColorPickerXP(tree->GetListWindow());
            m_picker->hide();
            m_picker->SetComboLook(1);
            QObject::connect(m_picker.data(), &CTQColorPickerXP::notification, m_picker.data(),
                             [this](unsigned code, unsigned, int) {
                                 if (code == TQCPN_CLOSEUP && IsEditing())
                                     CatchBoundary("colour row close-up", [&] { FinishEditing(); });
                             });
        }
        if (m_defaultColor == 0xFFFFFFFFu) {
            m_picker->ShowDefaultEntry(FALSE);
        } else {
            m_picker->ShowDefaultEntry(TRUE);
            m_picker->SetDefaultColor(m_defaultColor);
        }
        return m_picker.data();
    }
    QPointer<CTQInPlaceColorPickerXP> m_picker;
};

// ---- Combo ---------------------------------------------------------------------------------------

// A drop-down list that tells its row when the edit is done: an item chosen
// from it (activated) or the list closed without a choice. The toolkit closes
// the list before it sets the item chosen and tells it, so the row is told
// once the events in hand are handled, when the list shows the item chosen,
// if any; and never while it shows the list again by then. The row deleted
// meanwhile (with its list) is told nothing.
class RowComboBox : public QComboBox {
 public:
    // Room of an item's text within the list: the style's margins either side.
    static constexpr int kItemMargins = 16;
    RowComboBox(QWidget* parent, std::function<void()> done) : QComboBox(parent), m_done(std::move(done))
    {
        QObject::connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { TellDone(); });
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        TellDone();
    }
    // The list as wide as its widest item, where the row's value column is narrower.
    void showPopup() override
    {
        int widest = 0;
        const QFontMetrics metrics(view()->font());
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
        const int room = 2 * view()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                         kItemMargins;
        view()->setMinimumWidth(widest + room);
        QComboBox::showPopup();
    }

 private:
    void TellDone()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!view()->isVisible())
                    CatchBoundary("combo row choice", [&] { m_done(); });
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_done;
};

class ComboRow : public EditorRow<CTQPropTreeItemComboBase, QComboBox> {
 protected:
    QComboBox* MakeEditor(CTQPropTree* tree) override
    {
        return new RowComboBox(tree->GetListWindow(), [this] {
            if (IsEditing())
                FinishEditing();
        });
    }
    void PushToEditor() override
    {
        m_editor->clear();
        for (const SEntry& entry : m_entries)
            m_editor->addItem(QText(entry.text));
        m_editor->setCurrentIndex(m_selected);
    }
    void PullFromEditor() override { m_selected = m_editor->currentIndex(); }
    void BeginEdit() override
    {
        EditorRow::BeginEdit();
        if (!m_editor)
            return;
        QRect rect = ToQRect(GetValueRect());
        rect.setWidth(rect.width() + 1);
        m_editor->setGeometry(rect);
        if (!m_entries.empty())
            m_editor->showPopup();
    }
    void RepositionEditor() override
    {
        if (m_editor && m_editor->isVisible()) {
            QRect rect = ToQRect(GetValueRect());
            rect.setWidth(rect.width() + 1);
            m_editor->setGeometry(rect);
        }
    }
    // Only Tab is the row's; Enter and Escape are the list's.
    bool TakesEnterAndEscape() const override { return false; }
    bool PopupShown() const override { return m_editor && m_editor->view()->isVisible(); }
};

// ---- Command -------------------------------------------------------------------------------------

class CommandRow : public CTQPropTreeItemCommandBase, public CTQPropTreeRowWindow {
 public:
    void BeginEdit() override
    {
        CTQPropTreeItemCommandBase::BeginEdit();
        if (CTQPropTree* tree = TreeOf(*this))
            tree->SetTrackingRow(this);
        Invalidate();
    }
    void TrackPointer(QPoint point) override
    {
        const CTQRect& r = GetValueRect();
        const bool inside = point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom;
        if (inside != m_pressed) {
            CTQPropTreeItemCommandBase::TrackPointer(inside);
            Invalidate();
        }
    }
    void EndTracking() override
    {
        CTQPropTree* tree = TreeOf(*this);
        if (tree)
            tree->SetTrackingRow(nullptr);
        if (!CTQPropTreeItemCommandBase::EndTracking()) {
            CancelEditing();
            return;
        }
        if (GetOwner())
            GetOwner()->SendTreeNotify(NotifyButtonClicked, this);
        Invalidate();
        FinishEditing();
    }
    void PaintValue(CTQRowPainter& p, const CTQRect& rect) override
    {
        QPainter& painter = p.painter;
        DrawPushButtonFrame(painter, rect, m_pressed);
        QRect content = ToQRect(rect);
        if (m_pressed)
            content.translate(1, 1);
        // A picture at its own size in the middle, transparent, greyed on a read-only row.
        if (m_picture != nullptr && !m_picture->IsEmpty()) {
            const CTQSize size = m_picture->GetSize();
            const int left = content.left() + (content.width() - size.cx) / 2;
            const int top = content.top() + (content.height() - size.cy) / 2;
            m_picture->DrawRect(painter, {0, 0, size.cx, size.cy}, {left, top, left + size.cx, top + size.cy},
                                IsReadOnly() ? TQPICTURE_TRANSPARENT | TQPICTURE_DISABLED : TQPICTURE_TRANSPARENT);
            return;
        }
        painter.setFont(p.normal);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QString caption = QText(m_caption);
        if (IsReadOnly()) {
            painter.setPen(SysColor(COLOR_BTNHIGHLIGHT));
            painter.drawText(content.translated(1, 1), flags, caption);
            painter.setPen(SysColor(COLOR_BTNSHADOW));
        } else {
            painter.setPen(SysColor(COLOR_BTNTEXT));
        }
        painter.drawText(content, flags, caption);
    }
};

}  // namespace

CTQPropTreeItem* CreatePropTreeRow(int kind)
{
    switch (RowKindOf(kind)) {
    case ERowKind::Combo: return new ComboRow;
    case ERowKind::FileEdit: return new FileRow;
    case ERowKind::Command: return new CommandRow;
    case ERowKind::Color: return new ColorRow;
    case ERowKind::DateTime: return new DateTimeRow;
    case ERowKind::Span: return new SpanRow;
    case ERowKind::Accelerator: return new AcceleratorRow;
    case ERowKind::Font: return new FontRow;
    case ERowKind::MatrixReal: return new MatrixRow(true);
    case ERowKind::MatrixInt: return new MatrixRow(false);
    case ERowKind::Edit: break;
    }
    return new TextRow;
}

QWidget* GetRowEditor(CTQPropTreeItem* row)
{
    if (auto* r = dynamic_cast<TextRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<FileRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<FontRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<AcceleratorRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<MatrixRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<DateTimeRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<SpanRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<ComboRow*>(row))
        return r->GetEditor();
    if (auto* r = dynamic_cast<ColorRow*>(row))
        return r->GetPicker();
    return nullptr;
}

}  // namespace tqc
