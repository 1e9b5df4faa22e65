#pragma once
// The value halves of the property tree's row kinds, without the toolkit: what
// each row holds, what its editor holds while it edits (the window layer keeps
// the two in step), the value data the property control moves in and out, and
// whether a finished edit changed the value. The window layer derives its rows
// from these and adds the editor windows and the painting.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "common/base/export.h"
#include "common/files/accelerators.h"
#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/value.h"
#include "hosts/controls/proptree/prop_tree_item.h"
#include "hosts/controls/proptree/prop_tree_time.h"
#include "qev/types.h"

class CTQPicture;

namespace tqc {

// Every value row: not top-level, 21 pixels high.
class QEV_EXPORT CTQPropTreeValueItem : public CTQPropTreeItem {
 public:
    bool IsTopLevel() const override { return false; }
    // The text the value column shows; empty for no value.
    virtual CTQString GetValueText() const { return CTQString(); }
};

// A text row: plain, multi-line (a browse button opens the text dialog) or
// password (shown as one '*' a character).
class QEV_EXPORT CTQPropTreeItemEditBase : public CTQPropTreeValueItem {
 public:
    enum EStyle { StylePlain = 0, StyleMultiline = 1, StylePassword = 4 };

    const void* GetValueData() const override { return m_stored.GetString(); }
    void SetValueData(const void* data) override;  // a const char*; null changes nothing
    void ClearValue() override { m_stored = ""; }
    void BeginEdit() override { m_editorText = m_stored; }
    bool ApplyEdit() override;
    void AbortEdit() override;
    void ReloadEditor() override { m_editorText = m_stored; }
    CTQString GetValueText() const override;

    const CTQString& GetStoredText() const noexcept { return m_stored; }
    void SetEditStyle(int style) noexcept { m_style = style; }
    int GetEditStyle() const noexcept { return m_style; }
    std::list<CTQString>& GetSuggestions() noexcept { return m_suggestions; }
    // What the editor holds.
    CTQString m_editorText;
    bool m_dialogOpen = false;

 protected:
    CTQString m_stored;
    int m_style = StylePlain;
    std::list<CTQString> m_suggestions;
};

// A path row over the file edit: the flags and texts the file dialog takes.
class QEV_EXPORT CTQPropTreeItemFileEditBase : public CTQPropTreeItemEditBase {
 public:
    CTQString GetValueText() const override { return m_stored; }
    // The file edit's mode (open, save or folder) and dialog settings.
    unsigned m_mode = 0x01;
    bool m_overwritePrompt = true;
    bool m_fileMustExist = true;
    CTQString m_dialogTitle;
    CTQString m_defaultExtension;
    CTQString m_filter;
};

// A font record; the editor holds the font it shows.
class QEV_EXPORT CTQPropTreeItemFontBase : public CTQPropTreeValueItem {
 public:
    CTQPropTreeItemFontBase() noexcept;
    const void* GetValueData() const override { return &m_font; }
    void SetValueData(const void* data) override;  // a const LOGFONTA*
    void ClearValue() override { m_null = true; }
    void BeginEdit() override { m_saved = m_font; }
    bool ApplyEdit() override;
    void AbortEdit() override { FinishEditing(); }
    CTQString GetValueText() const override;
    bool IsNull() const noexcept { return m_null; }

    LOGFONTA m_font;  // the editor's font
    bool m_dialogOpen = false;

 protected:
    LOGFONTA m_saved;
    bool m_null = true;
};

// An accelerator (key and modifiers).
class QEV_EXPORT CTQPropTreeItemAcceleratorBase : public CTQPropTreeValueItem {
 public:
    const void* GetValueData() const override { return &m_accel; }
    void SetValueData(const void* data) override;  // a const ACCEL*
    void ClearValue() override { m_null = true; }
    void BeginEdit() override { m_saved = m_accel; }
    bool ApplyEdit() override;
    void AbortEdit() override { FinishEditing(); }
    CTQString GetValueText() const override;
    bool IsNull() const noexcept { return m_null; }

    ACCEL m_accel{0, 0, 0};  // the editor's accelerator
    bool m_dialogOpen = false;

 protected:
    ACCEL m_saved{0, 0, 0};
    bool m_null = true;
};

// A real or integer matrix with required row and column counts (0: any).
class QEV_EXPORT CTQPropTreeItemMatrixBase : public CTQPropTreeValueItem {
 public:
    explicit CTQPropTreeItemMatrixBase(bool real);
    // Null when the row holds no matrix, else the CTQMatrixT<int> or CTQMatrix.
    const void* GetValueData() const override;
    void SetValueData(const void* data) override;  // a matrix of the row's type
    void ClearValue() override { m_value.SetNull(); }
    void BeginEdit() override;
    bool ApplyEdit() override;
    void AbortEdit() override { FinishEditing(); }
    void ReloadEditor() override;
    CTQString GetValueText() const override;

    bool IsReal() const noexcept { return m_value.GetType() == CTQValue::vtMatrixReal; }
    const CTQValue& GetValue() const noexcept { return m_value; }
    // The matrix the dialog left (taken at the end of the edit while the dialog flag is set).
    void SetDialogValue(const CTQValue& value) { m_value = value; }
    int m_requiredRows = 0;
    int m_requiredColumns = 0;
    bool m_dialogOpen = false;
    CTQString m_editorText;

 protected:
    CTQValue m_value;
    CTQValue m_saved;
};

// A colour; the picker holds the colour it shows.
class QEV_EXPORT CTQPropTreeItemColorBase : public CTQPropTreeValueItem {
 public:
    const void* GetValueData() const override { return &m_color; }
    void SetValueData(const void* data) override;  // a const COLORREF*
    void ClearValue() override { m_null = true; }
    void BeginEdit() override { m_saved = m_color; }
    bool ApplyEdit() override { return m_color != m_saved; }
    void AbortEdit() override { FinishEditing(); }
    bool IsNull() const noexcept { return m_null; }

    COLORREF m_color = 0;
    COLORREF m_defaultColor = 0xFFFFFFFFu;  // -1: the picker shows no default entry

 protected:
    COLORREF m_saved = 0;
    bool m_null = true;
};

// A drop-down list of entries with item data.
class QEV_EXPORT CTQPropTreeItemComboBase : public CTQPropTreeValueItem {
 public:
    static constexpr int kDropDownHeight = 100;
    struct SEntry {
        CTQString text;
        std::intptr_t data;
    };

    const void* GetValueData() const override { return reinterpret_cast<const void*>(m_datum); }
    void SetValueData(const void* data) override;  // the item data, as a pointer-sized datum
    void ClearValue() override { m_datum = -1; }
    void BeginEdit() override { m_lastSelected = m_selected; }
    bool ApplyEdit() override;
    void ReloadEditor() override;
    CTQString GetValueText() const override;

    std::intptr_t GetDatum() const noexcept { return m_datum; }
    void ResetContent() { m_entries.clear(), m_selected = -1; }
    void AddEntry(const char* text, std::intptr_t data) { m_entries.push_back({text, data}); }
    const std::vector<SEntry>& GetEntries() const noexcept { return m_entries; }
    int m_selected = -1;  // the list's selected entry

 protected:
    std::vector<SEntry> m_entries;
    std::intptr_t m_datum = 0;
    int m_lastSelected = -1;
};

// A push button; its press goes to the tree as NotifyButtonClicked.
class QEV_EXPORT CTQPropTreeItemCommandBase : public CTQPropTreeValueItem {
 public:
    CTQString GetValueText() const override { return m_caption; }
    void SetPicture(Qev::HBITMAP bitmap, COLORREF transparent) noexcept { m_bitmap = bitmap, m_transparent = transparent; }
    Qev::HBITMAP GetBitmap() const noexcept { return m_bitmap; }
    COLORREF GetTransparentColor() const noexcept { return m_transparent; }
    // The picture the control keeps for the bitmap (drawn instead of the caption); null for none.
    void SetPictureObject(CTQPicture* picture) noexcept { m_picture = picture; }
    CTQPicture* GetPictureObject() const noexcept { return m_picture; }
    // Tracking a press: the pointer moved (inside the value column or not);
    // released: answers whether the button was still pressed (then the tree is told).
    void BeginEdit() override { m_pressed = true; }
    void TrackPointer(bool inside) noexcept { m_pressed = inside; }
    bool EndTracking();

    CTQString m_caption;
    bool m_pressed = false;

 protected:
    Qev::HBITMAP m_bitmap = nullptr;
    COLORREF m_transparent = 0xFFFFFFFFu;
    CTQPicture* m_picture = nullptr;
};

// Shared by the date-time and span rows: the value in ticks, the null flag and
// the text the editor held when the edit began or was last applied.
class QEV_EXPORT CTQPropTreeItemTicksBase : public CTQPropTreeValueItem {
 public:
    const void* GetValueData() const override { return &m_value; }
    void SetValueData(const void* data) override;  // a const std::int64_t*
    void ClearValue() override { m_null = true; }
    void BeginEdit() override;
    bool ApplyEdit() override;
    void AbortEdit() override;
    void ReloadEditor() override { m_editorText = GetValueText(); }
    CTQString GetValueText() const override;
    bool IsNull() const noexcept { return m_null; }
    std::int64_t GetTicks() const noexcept { return m_value; }

    virtual CTQString TextOf(std::int64_t ticks) const = 0;
    virtual std::optional<std::int64_t> Parse(const char* text) const = 0;

    CTQString m_editorText;
    // The masked edit's separators, put back before a text is read.
    char m_dateSeparator = '/';
    char m_timeSeparator = ':';

 protected:
    std::int64_t m_value = 0;
    bool m_null = false;
    CTQString m_stored;
};

class QEV_EXPORT CTQPropTreeItemDateTimeBase : public CTQPropTreeItemTicksBase {
 public:
    CTQString TextOf(std::int64_t ticks) const override { return DateTimeText(ticks, m_form); }
    std::optional<std::int64_t> Parse(const char* text) const override
    {
        return ParseDateTime(text, m_form, m_dateSeparator, m_timeSeparator);
    }
    CTQDateTimeForm m_form;
};

class QEV_EXPORT CTQPropTreeItemDateTimeSpanBase : public CTQPropTreeItemTicksBase {
 public:
    CTQString TextOf(std::int64_t ticks) const override { return SpanText(ticks, m_form); }
    std::optional<std::int64_t> Parse(const char* text) const override
    {
        return ParseSpan(text, m_form, m_timeSeparator);
    }
    CTQSpanForm m_form;
};

}  // namespace tqc
