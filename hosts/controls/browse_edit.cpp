#include "hosts/controls/browse_edit.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstring>

#include "common/base/exceptions.h"
#include "hosts/controls/classic_draw.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/model/value.h"
#include "hosts/controls/picture.h"

namespace {

using tqc::CatchBoundary;

constexpr unsigned kBrowseTipString = 6007;  // the button's default tool tip
constexpr int kPictureDisabled = 4;

QRect ToQRect(const CTQRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

CTQRect Shrunk(const CTQRect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }
CTQRect Moved(const CTQRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The three dots of a button without a picture.
void DrawDots(QPainter& painter, COLORREF color, const CTQRect& rect, int buttonHeight, int offset)
{
    const tqc::DotsPlan plan = tqc::PlanDots(rect, buttonHeight, offset);
    const QColor c = tqc::ToQColor(color);
    for (int i = 0; i < 3; ++i) {
        const int x = plan.x + i * plan.step;
        if (plan.diameter <= 1) {
            painter.fillRect(x, plan.y, 1, 1, c);
        } else {
            painter.setPen(c);
            painter.setBrush(c);
            painter.drawEllipse(x, plan.y, plan.diameter - 1, plan.diameter - 1);
        }
    }
}

// The value conversions between a text and a value of a kind; throws as they do.
CTQValue Converted(CTQValue::EValueType type, const CTQValue& from)
{
    CTQValue to(type);
    to.ConvertFrom(from);
    return to;
}

}  // namespace

// ---- The browse edit ---------------------------------------------------------------

CTQBrowseEdit::CTQBrowseEdit(int autoDelete, QWidget* parent) : CTQEdit(autoDelete, parent)
{
    setMouseTracking(true);
    RecalcFrame();
}

CTQBrowseEdit::~CTQBrowseEdit() = default;

BOOL CTQBrowseEdit::SetFlags(DWORD flags)
{
    const BOOL result = CTQEdit::SetFlags(flags);
    const int side = static_cast<int>(flags & tqc::kBrowseButtonLeft);
    if (side != m_buttonSide) {
        m_buttonSide = side;
        RecalcFrame();
    }
    return result;
}

int CTQBrowseEdit::SetButtonWidth(int width)
{
    const int before = GetButtonWidth();
    m_buttonWidth = width;
    RecalcFrame();
    return before;
}

int CTQBrowseEdit::GetButtonWidth() const noexcept { return m_button.right - m_button.left; }

void CTQBrowseEdit::SetButtonPicture(CTQPicture* picture, int flags)
{
    m_picture = picture;
    m_pictureFlags = flags;
    update();
}

QRect CTQBrowseEdit::GetButtonRect() const { return ToQRect(m_button); }

void CTQBrowseEdit::RecalcFrame()
{
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const CTQRect inside{frame, frame, width() - frame, height() - frame};
    const bool left = m_buttonSide == static_cast<int>(tqc::kBrowseButtonLeft);
    m_button = tqc::CalcBrowseFrame(inside, m_buttonWidth, left).button;
    const int w = GetButtonWidth();
    setTextMargins(left ? w : 0, 0, left ? 0 : w, 0);
    update();
}

bool CTQBrowseEdit::IsOnButton(const QPoint& point) const { return GetButtonRect().contains(point); }

bool CTQBrowseEdit::IsButtonDisabled() const { return !isEnabled() || isReadOnly(); }

LRESULT CTQBrowseEdit::Notify(UINT code, const CTQString* text)
{
    if (parentWidget() == nullptr)
        return 0;
    const NMBROWSEEDIT record{{this, GetDlgCtrlID(), code}, this, text};
    LRESULT result = 0;
    emit notify(record, &result);
    return result;
}

void CTQBrowseEdit::Browse()
{
    if (Notify(BEN_BEGINBROWSE, nullptr) != 0)
        return;
    OnBrowse();
    Notify(BEN_ENDBROWSE, nullptr);
}

void CTQBrowseEdit::OnBrowse() {}

void CTQBrowseEdit::DrawButton(QPainter& painter) const
{
    if (!tqc::IsButtonDrawn(m_button))
        return;
    const int state = tqc::EffectiveButtonState(m_tracker.GetState(), IsButtonDisabled());
    const int height = m_button.bottom - m_button.top;
    tqc::FillSolidRect(painter, m_button, tqc::GetSysColor(COLOR_BTNFACE));
    const CTQRect face = Shrunk(m_button, 3);
    if (state == tqc::kBrowsePressed) {
        tqc::FrameRect(painter, m_button, tqc::GetSysColor(COLOR_BTNSHADOW));
        if (m_picture != nullptr)
            m_picture->Draw(painter, Moved(face, 1, 1), static_cast<std::uint32_t>(m_pictureFlags));
        else
            DrawDots(painter, tqc::GetSysColor(COLOR_BTNTEXT), m_button, height, 1);
        return;
    }
    tqc::DrawEdge(painter, m_button, (m_flags & TQEF_STATICEDGE) != 0 ? tqc::Edge::Etched : tqc::Edge::Raised);
    if (state == tqc::kBrowseDisabled) {
        if (m_picture != nullptr) {
            m_picture->Draw(painter, face, static_cast<std::uint32_t>(m_pictureFlags | kPictureDisabled));
        } else {
            DrawDots(painter, tqc::GetSysColor(COLOR_BTNHIGHLIGHT), m_button, height, 1);
            DrawDots(painter, tqc::GetSysColor(COLOR_BTNSHADOW), m_button, height, 0);
        }
    } else if (m_picture != nullptr) {
        m_picture->Draw(painter, face, static_cast<std::uint32_t>(m_pictureFlags));
    } else {
        DrawDots(painter, tqc::GetSysColor(COLOR_BTNTEXT), m_button, height, 0);
    }
}

bool CTQBrowseEdit::event(QEvent* event)
{
    bool handled = false;
    const bool ok = CatchBoundary("CTQBrowseEdit::event", [&] {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (IsOnButton(help->pos())) {
                if ((GetFlags() & tqc::kBrowseButtonTip) != 0) {
                    CTQString text;
                    if (m_buttonTip.isEmpty())
                        tqc::LoadSharedString(text, kBrowseTipString);
                    QToolTip::showText(help->globalPos(),
                                       m_buttonTip.isEmpty() ? QString::fromUtf8(text.GetString()) : m_buttonTip, this,
                                       GetButtonRect());
                } else {
                    QToolTip::hideText();
                }
                handled = true;
                return;
            }
        }
        handled = CTQEdit::event(event);
    });
    return ok && handled;
}

void CTQBrowseEdit::paintEvent(QPaintEvent* event)
{
    CatchBoundary("CTQBrowseEdit::paintEvent", [&] {
        CTQEdit::paintEvent(event);
        QPainter painter(this);
        DrawButton(painter);
    });
}

void CTQBrowseEdit::resizeEvent(QResizeEvent* event)
{
    CatchBoundary("CTQBrowseEdit::resizeEvent", [&] {
        CTQEdit::resizeEvent(event);
        RecalcFrame();
    });
}

void CTQBrowseEdit::mousePressEvent(QMouseEvent* event)
{
    CatchBoundary("CTQBrowseEdit::mousePressEvent", [&] {
        const QPoint point = event->position().toPoint();
        if (IsOnButton(point)) {
            if (event->button() == Qt::LeftButton && m_tracker.Press(true, IsButtonDisabled())) {
                setFocus(Qt::MouseFocusReason);
                update();
            }
            return;  // the button is no part of the text
        }
        CTQEdit::mousePressEvent(event);
    });
}

void CTQBrowseEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (IsOnButton(event->position().toPoint())) {
        mousePressEvent(event);
        return;
    }
    CatchBoundary("CTQBrowseEdit::mouseDoubleClickEvent", [&] { CTQEdit::mouseDoubleClickEvent(event); });
}

void CTQBrowseEdit::mouseMoveEvent(QMouseEvent* event)
{
    CatchBoundary("CTQBrowseEdit::mouseMoveEvent", [&] {
        const bool on = IsOnButton(event->position().toPoint());
        setCursor(on ? Qt::ArrowCursor : Qt::IBeamCursor);
        if (m_tracker.IsTracking()) {
            if (m_tracker.Move(on) != 0)
                update();
            return;
        }
        CTQEdit::mouseMoveEvent(event);
    });
}

void CTQBrowseEdit::mouseReleaseEvent(QMouseEvent* event)
{
    CatchBoundary("CTQBrowseEdit::mouseReleaseEvent", [&] {
        if (!m_tracker.IsTracking()) {
            CTQEdit::mouseReleaseEvent(event);
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        const bool browse = m_tracker.Release(IsOnButton(event->position().toPoint()));
        update();
        if (browse)
            Browse();
    });
}

void CTQBrowseEdit::keyPressEvent(QKeyEvent* event)
{
    CatchBoundary("CTQBrowseEdit::keyPressEvent", [&] {
        // Ctrl with the full stop, of the main keys or the keypad.
        if ((event->modifiers() & Qt::ControlModifier) != 0 &&
            (event->key() == Qt::Key_Period ||
             (event->key() == Qt::Key_Comma && (event->modifiers() & Qt::KeypadModifier) != 0))) {
            Browse();
            return;
        }
        CTQEdit::keyPressEvent(event);
    });
}

void CTQBrowseEdit::focusInEvent(QFocusEvent* event)
{
    CatchBoundary("CTQBrowseEdit::focusInEvent", [&] {
        CTQEdit::focusInEvent(event);
        if (!m_tracker.IsTracking())
            selectAll();
    });
}

void CTQBrowseEdit::focusOutEvent(QFocusEvent* event)
{
    CatchBoundary("CTQBrowseEdit::focusOutEvent", [&] {
        if (m_tracker.IsTracking()) {
            m_tracker.Cancel();
            update();
        }
        CTQEdit::focusOutEvent(event);
    });
}

void CTQBrowseEdit::changeEvent(QEvent* event)
{
    CatchBoundary("CTQBrowseEdit::changeEvent", [&] {
        CTQEdit::changeEvent(event);
        if (event->type() == QEvent::EnabledChange) {
            m_tracker.SetState(tqc::kBrowseNormal);
            update();
        } else if (event->type() == QEvent::StyleChange) {
            RecalcFrame();
        }
    });
}

// ---- The font edit -----------------------------------------------------------------

namespace tqc {

LOGFONTA DefaultEditFont()
{
    LOGFONTA font{};
    font.lfHeight = PointsToHeight(10.0);
    font.lfWeight = 400;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(font.lfFaceName, "Arial", LF_FACESIZE - 1);
    return font;
}

QFont ToQFont(const LOGFONTA& font)
{
    QFont qfont(QString::fromUtf8(font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE))));
    const double points = font.lfHeight != 0 ? HeightToPoints(font.lfHeight) : 10.0;
    qfont.setPointSizeF(points > 0 ? points : 10.0);
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.lfWeight != 0 ? font.lfWeight : 400, 1, 1000)));
    qfont.setItalic(font.lfItalic != 0);
    qfont.setUnderline(font.lfUnderline != 0);
    qfont.setStrikeOut(font.lfStrikeOut != 0);
    return qfont;
}

void TakeDialogFont(LOGFONTA& font, const QFont& chosen)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    const QByteArray face = chosen.family().toUtf8();
    std::memcpy(font.lfFaceName, face.constData(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    font.lfHeight = PointsToHeight(chosen.pointSizeF());
    font.lfWeight = chosen.weight();
    font.lfItalic = chosen.italic() ? 1 : 0;
}

}  // namespace tqc

CTQFontEdit::CTQFontEdit(int autoDelete, QWidget* parent)
    : CTQBrowseEdit(autoDelete, parent), m_font(tqc::DefaultEditFont())
{
    connect(this, &QLineEdit::textChanged, this, [this] { m_changed = true; });
    SetFont(&m_font);
}

CTQFontEdit::~CTQFontEdit() = default;

void CTQFontEdit::ParseText()
{
    if (!m_changed)
        return;
    try {
        const CTQValue font = Converted(CTQValue::vtFont, CTQValue(text().toUtf8().constData()));
        m_font = *font.GetFont();
    } catch (const CTQLogicException&) {
        m_font = LOGFONTA{};
    }
    m_changed = false;
}

const LOGFONTA* CTQFontEdit::GetFont()
{
    ParseText();
    return &m_font;
}

void CTQFontEdit::SetFont(const LOGFONTA* font)
{
    const LOGFONTA record = font != nullptr ? *font : LOGFONTA{};
    m_font = record;
    m_changed = false;
    QString shown;
    try {
        CTQValue value(CTQValue::vtFont);
        value.SetFont(&record);
        shown = QString::fromUtf8(Converted(CTQValue::vtString, value).GetString());
    } catch (const CTQLogicException&) {
        shown.clear();
    }
    setText(shown);  // the next read takes the text back
}

void CTQFontEdit::OnBrowse()
{
    // The dialog starts on the family the record's face is drawn with here.
    QFont start = tqc::ToQFont(m_font);
    start.setFamily(QFontInfo(start).family());
    QFontDialog dialog(start, this);
    dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
    if (dialog.exec() != QDialog::Accepted)
        return;
    LOGFONTA chosen = m_font;
    tqc::TakeDialogFont(chosen, dialog.selectedFont());
    SetFont(&chosen);
}

// ---- The accelerator edit ----------------------------------------------------------

CTQAccelEdit::CTQAccelEdit(int autoDelete, QWidget* parent) : CTQBrowseEdit(autoDelete, parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { m_changed = true; });
    SetAccel(&m_data.accel);
}

CTQAccelEdit::~CTQAccelEdit() = default;

void CTQAccelEdit::ParseText()
{
    if (!m_changed)
        return;
    try {
        const CTQValue accel = Converted(CTQValue::vtAccelerator, CTQValue(text().toUtf8().constData()));
        m_data.accel = accel.GetAccelerator();
        m_data.valid = 1;
    } catch (const CTQLogicException&) {
        m_data = TQACCELDATA{};
    }
    m_changed = false;
}

const TQACCELDATA* CTQAccelEdit::GetAccel()
{
    ParseText();
    return &m_data;
}

void CTQAccelEdit::SetAccel(const ACCEL* accel)
{
    m_data.accel = accel != nullptr ? *accel : ACCEL{};
    m_changed = false;
    QString shown;
    try {
        CTQValue value(CTQValue::vtAccelerator);
        value.SetAccelerator(m_data.accel);
        shown = QString::fromUtf8(Converted(CTQValue::vtString, value).GetString());
        m_data.valid = 1;
    } catch (const CTQLogicException&) {
        m_data.valid = 0;
    }
    setText(shown);
}

void CTQAccelEdit::OnBrowse()
{
    CSetAccelDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        SetAccel(&dialog.GetAccel());
}

// ---- The key dialog ----------------------------------------------------------------

namespace tqc {

namespace {

struct KeyRow {
    int key;
    WORD vk;
    bool shifted;  // a symbol typed with Shift
};

// Keys whose virtual key is not their own code. Shifted symbols as on the US layout.
constexpr KeyRow kKeyRows[] = {
    {Qt::Key_Escape, VK_ESCAPE, false},     {Qt::Key_Tab, VK_TAB, false},
    {Qt::Key_Backtab, VK_TAB, true},        {Qt::Key_Backspace, VK_BACK, false},
    {Qt::Key_Return, VK_RETURN, false},     {Qt::Key_Enter, VK_RETURN, false},
    {Qt::Key_Insert, VK_INSERT, false},     {Qt::Key_Delete, VK_DELETE, false},
    {Qt::Key_Pause, VK_PAUSE, false},       {Qt::Key_Print, VK_SNAPSHOT, false},
    {Qt::Key_Home, VK_HOME, false},         {Qt::Key_End, VK_END, false},
    {Qt::Key_Left, VK_LEFT, false},         {Qt::Key_Up, VK_UP, false},
    {Qt::Key_Right, VK_RIGHT, false},       {Qt::Key_Down, VK_DOWN, false},
    {Qt::Key_PageUp, VK_PRIOR, false},      {Qt::Key_PageDown, VK_NEXT, false},
    {Qt::Key_CapsLock, VK_CAPITAL, false},  {Qt::Key_NumLock, VK_NUMLOCK, false},
    {Qt::Key_ScrollLock, VK_SCROLL, false}, {Qt::Key_Space, VK_SPACE, false},
    {Qt::Key_Menu, VK_APPS, false},         {Qt::Key_Sleep, VK_SLEEP, false},
    {Qt::Key_Super_L, VK_LWIN, false},      {Qt::Key_Super_R, VK_RWIN, false},
    {Qt::Key_Semicolon, VK_OEM_1, false},   {Qt::Key_Colon, VK_OEM_1, true},
    {Qt::Key_Equal, VK_OEM_PLUS, false},    {Qt::Key_Plus, VK_OEM_PLUS, true},
    {Qt::Key_Comma, VK_OEM_COMMA, false},   {Qt::Key_Less, VK_OEM_COMMA, true},
    {Qt::Key_Minus, VK_OEM_MINUS, false},   {Qt::Key_Underscore, VK_OEM_MINUS, true},
    {Qt::Key_Period, VK_OEM_PERIOD, false}, {Qt::Key_Greater, VK_OEM_PERIOD, true},
    {Qt::Key_Slash, VK_OEM_2, false},       {Qt::Key_Question, VK_OEM_2, true},
    {Qt::Key_QuoteLeft, VK_OEM_3, false},   {Qt::Key_AsciiTilde, VK_OEM_3, true},
    {Qt::Key_BracketLeft, VK_OEM_4, false}, {Qt::Key_BraceLeft, VK_OEM_4, true},
    {Qt::Key_Backslash, VK_OEM_5, false},   {Qt::Key_Bar, VK_OEM_5, true},
    {Qt::Key_BracketRight, VK_OEM_6, false}, {Qt::Key_BraceRight, VK_OEM_6, true},
    {Qt::Key_Apostrophe, VK_OEM_7, false},  {Qt::Key_QuoteDbl, VK_OEM_7, true},
    {Qt::Key_Exclam, '1', true},            {Qt::Key_At, '2', true},
    {Qt::Key_NumberSign, '3', true},        {Qt::Key_Dollar, '4', true},
    {Qt::Key_Percent, '5', true},           {Qt::Key_AsciiCircum, '6', true},
    {Qt::Key_Ampersand, '7', true},         {Qt::Key_Asterisk, '8', true},
    {Qt::Key_ParenLeft, '9', true},         {Qt::Key_ParenRight, '0', true},
};

// The keypad's keys.
bool KeypadKey(int key, WORD& vk)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        vk = static_cast<WORD>(VK_NUMPAD0 + (key - Qt::Key_0));
        return true;
    }
    switch (key) {
    case Qt::Key_Asterisk: vk = VK_MULTIPLY; return true;
    case Qt::Key_Plus: vk = VK_ADD; return true;
    case Qt::Key_Minus: vk = VK_SUBTRACT; return true;
    case Qt::Key_Period:
    case Qt::Key_Comma: vk = VK_DECIMAL; return true;
    case Qt::Key_Slash: vk = VK_DIVIDE; return true;
    case Qt::Key_Enter: vk = VK_RETURN; return true;
    default: return false;
    }
}

}  // namespace

bool AccelFromKey(int key, Qt::KeyboardModifiers modifiers, ACCEL& accel)
{
    WORD vk = 0;
    bool shifted = false;
    if ((modifiers & Qt::KeypadModifier) != 0 && KeypadKey(key, vk)) {
    } else if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        vk = static_cast<WORD>(key);
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        vk = static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    } else {
        bool found = false;
        for (const KeyRow& row : kKeyRows)
            if (row.key == key) {
                vk = row.vk;
                shifted = row.shifted;
                found = true;
                break;
            }
        if (!found)
            return false;  // the modifiers alone, and keys without a virtual key
    }
    BYTE flags = FVIRTKEY;
    if ((modifiers & Qt::AltModifier) != 0)
        flags |= FALT;
    if ((modifiers & Qt::ControlModifier) != 0)
        flags |= FCONTROL;
    if ((modifiers & Qt::ShiftModifier) != 0 || shifted)
        flags |= FSHIFT;
    accel = ACCEL{flags, vk, 0};
    return true;
}

}  // namespace tqc

CSetAccelDlg::CSetAccelDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Accelerator"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Press the key combination."), this));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QString::number(IDC_ACCEL_CANCEL));
    cancel->setFocusPolicy(Qt::NoFocus);  // every key goes to the dialog
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
    setFocusPolicy(Qt::StrongFocus);
}

CSetAccelDlg::~CSetAccelDlg() = default;

bool CSetAccelDlg::event(QEvent* event)
{
    bool handled = false;
    const bool ok = CatchBoundary("CSetAccelDlg::event", [&] {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Alt with a letter is a key here, not a mnemonic or shortcut.
            event->accept();
            handled = true;
            return;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            ACCEL accel{};
            if (tqc::AccelFromKey(key->key(), key->modifiers(), accel)) {
                m_accel = accel;
                accept();
            }
            handled = true;  // no key reaches the dialog's own handling
            return;
        }
        default: handled = QDialog::event(event);
        }
    });
    return ok && handled;
}
