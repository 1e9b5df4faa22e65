#include "hosts/controls/proptree/prop_tree_rows.h"

#include <cstring>

#include "common/base/exceptions.h"

namespace tqc {

namespace {

// The text form of a value, or an empty text when it has none.
CTQString TextFormOf(const CTQValue& value)
{
    try {
        CTQValue text(CTQValue::vtString);
        text.ConvertFrom(value);
        return text.GetString();
    } catch (const CTQLogicException&) {
        return CTQString();
    }
}

}  // namespace

// ---- Text ------------------------------------------------------------------------------

void CTQPropTreeItemEditBase::SetValueData(const void* data)
{
    if (data)
        m_stored = static_cast<const char*>(data);
}

bool CTQPropTreeItemEditBase::ApplyEdit()
{
    if (std::strcmp(m_editorText, m_stored) == 0)
        return false;
    m_stored = m_editorText;
    return true;
}

void CTQPropTreeItemEditBase::AbortEdit()
{
    m_editorText = m_stored;
    FinishEditing();
}

CTQString CTQPropTreeItemEditBase::GetValueText() const
{
    if (m_style != StylePassword)
        return m_stored;
    // One '*' for each character (a UTF-8 sequence counts once).
    CTQString stars;
    for (const char* p = m_stored; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
            stars += '*';
    return stars;
}

// ---- Font and accelerator --------------------------------------------------------------

CTQPropTreeItemFontBase::CTQPropTreeItemFontBase() noexcept
{
    std::memset(&m_font, 0, sizeof m_font);
    std::memset(&m_saved, 0, sizeof m_saved);
}

void CTQPropTreeItemFontBase::SetValueData(const void* data)
{
    m_null = false;
    if (data)
        m_font = *static_cast<const LOGFONTA*>(data);
}

bool CTQPropTreeItemFontBase::ApplyEdit()
{
    if (std::memcmp(&m_font, &m_saved, sizeof m_font) == 0)
        return false;
    m_saved = m_font;
    return true;
}

CTQString CTQPropTreeItemFontBase::GetValueText() const
{
    return m_null ? CTQString() : TextFormOf(CTQValue(&m_font));
}

void CTQPropTreeItemAcceleratorBase::SetValueData(const void* data)
{
    m_null = false;
    if (data)
        m_accel = *static_cast<const ACCEL*>(data);
}

bool CTQPropTreeItemAcceleratorBase::ApplyEdit()
{
    if (m_accel.key == m_saved.key && m_accel.fVirt == m_saved.fVirt)
        return false;
    m_saved = m_accel;
    return true;
}

CTQString CTQPropTreeItemAcceleratorBase::GetValueText() const
{
    return m_null ? CTQString() : TextFormOf(CTQValue(m_accel));
}

// ---- Matrix ------------------------------------------------------------------------------

CTQPropTreeItemMatrixBase::CTQPropTreeItemMatrixBase(bool real)
    : m_value(real ? CTQValue::vtMatrixReal : CTQValue::vtMatrixInt),
      m_saved(real ? CTQValue::vtMatrixReal : CTQValue::vtMatrixInt)
{
}

const void* CTQPropTreeItemMatrixBase::GetValueData() const
{
    if (m_value.IsNull())
        return nullptr;
    return IsReal() ? static_cast<const void*>(&m_value.GetMatrixReal())
                    : static_cast<const void*>(&m_value.GetMatrixInt());
}

void CTQPropTreeItemMatrixBase::SetValueData(const void* data)
{
    if (!data) {
        ClearValue();
        return;
    }
    int rows = 0, columns = 0;
    if (IsReal()) {
        const auto& m = *static_cast<const CTQMatrix*>(data);
        rows = m.GetRows(), columns = m.GetColumns();
    } else {
        const auto& m = *static_cast<const CTQMatrixT<int>*>(data);
        rows = m.GetRows(), columns = m.GetColumns();
    }
    if ((m_requiredRows != 0 && rows != m_requiredRows) || (m_requiredColumns != 0 && columns != m_requiredColumns)) {
        ClearValue();
        return;
    }
    if (IsReal())
        m_value.SetMatrixReal(*static_cast<const CTQMatrix*>(data));
    else
        m_value.SetMatrixInt(*static_cast<const CTQMatrixT<int>*>(data));
}

void CTQPropTreeItemMatrixBase::BeginEdit()
{
    m_saved = m_value;
    ReloadEditor();
}

void CTQPropTreeItemMatrixBase::ReloadEditor()
{
    if (!m_value.IsNull())
        m_editorText = TextFormOf(m_value);
}

bool CTQPropTreeItemMatrixBase::ApplyEdit()
{
    CTQValue candidate(m_saved.GetType());
    if (m_dialogOpen) {
        candidate = m_value;
    } else {
        // A text that makes no matrix (a row of another length, a word) is
        // refused with the text, for the control to say why.
        try {
            candidate.ConvertFrom(CTQValue(m_editorText.GetString()));
        } catch (const CTQLogicException&) {
            SetRefusedText(m_editorText);
            return false;
        }
        if (candidate.IsNull()) {
            SetRefusedText(m_editorText);
            return false;
        }
    }
    const bool equal = candidate.IsNull() == m_saved.IsNull() && (candidate.IsNull() || candidate == m_saved);
    if (equal)
        return false;
    if (!candidate.IsNull()) {
        const int rows = IsReal() ? candidate.GetMatrixReal().GetRows() : candidate.GetMatrixInt().GetRows();
        const int columns =
            IsReal() ? candidate.GetMatrixReal().GetColumns() : candidate.GetMatrixInt().GetColumns();
        if ((m_requiredRows != 0 && rows != m_requiredRows) ||
            (m_requiredColumns != 0 && columns != m_requiredColumns)) {
            SetRefusedText(m_dialogOpen ? TextFormOf(candidate) : m_editorText);
            m_value = m_saved;  // the dialog's matrix is not taken either
            return false;
        }
    }
    m_saved = m_value;
    m_value = candidate;
    return true;
}

CTQString CTQPropTreeItemMatrixBase::GetValueText() const
{
    return m_value.IsNull() ? CTQString() : TextFormOf(m_value);
}

// ---- Colour and combo ----------------------------------------------------------------------

void CTQPropTreeItemColorBase::SetValueData(const void* data)
{
    m_null = false;
    if (data)
        m_color = *static_cast<const COLORREF*>(data);
}

void CTQPropTreeItemComboBase::SetValueData(const void* data)
{
    m_datum = reinterpret_cast<std::intptr_t>(data);
    ReloadEditor();
}

void CTQPropTreeItemComboBase::ReloadEditor()
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].data == m_datum) {
            m_selected = static_cast<int>(i);
            return;
        }
}

bool CTQPropTreeItemComboBase::ApplyEdit()
{
    if (m_selected == m_lastSelected)
        return false;
    m_lastSelected = m_selected;
    m_datum = m_selected >= 0 && m_selected < static_cast<int>(m_entries.size()) ? m_entries[m_selected].data : 0;
    return true;
}

CTQString CTQPropTreeItemComboBase::GetValueText() const
{
    if (m_datum == -1 || m_selected < 0 || m_selected >= static_cast<int>(m_entries.size()))
        return CTQString();
    return m_entries[m_selected].text;
}

bool CTQPropTreeItemCommandBase::EndTracking()
{
    const bool pressed = m_pressed;
    m_pressed = false;
    return pressed;
}

// ---- Dates and spans ------------------------------------------------------------------------

void CTQPropTreeItemTicksBase::SetValueData(const void* data)
{
    if (data)
        m_value = *static_cast<const std::int64_t*>(data);
    m_null = false;
}

void CTQPropTreeItemTicksBase::BeginEdit()
{
    m_editorText = TextOf(m_value);
    m_stored = m_editorText;
}

bool CTQPropTreeItemTicksBase::ApplyEdit()
{
    if (std::strcmp(m_editorText, m_stored) == 0)
        return false;
    const auto ticks = Parse(m_editorText);
    if (!ticks)
        return false;
    m_stored = m_editorText;
    m_value = *ticks;
    m_null = false;
    return true;
}

void CTQPropTreeItemTicksBase::AbortEdit()
{
    m_editorText = TextOf(m_value);
    FinishEditing();
}

CTQString CTQPropTreeItemTicksBase::GetValueText() const { return m_null ? CTQString() : TextOf(m_value); }

}  // namespace tqc
