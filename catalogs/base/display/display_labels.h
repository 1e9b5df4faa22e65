#pragma once
// What the scalar display shows of a value, and the model of its label
// dialog: a private copy of the rows' labels that the user walks through
// with "<" and ">" (cyclically) and edits one at a time, merged back into the
// rows when the dialog closes. The model is free of any toolkit; the dialog
// that shows it is the editor's.
#include <cstddef>
#include <string>
#include <vector>

namespace Qev::base {

// The longest label, in bytes (its field held 63 characters and the terminator).
inline constexpr std::size_t kMaxLabelBytes = 63;
// The most decimal digits a value shows.
inline constexpr int kMaxDecimals = 20;

// The value with 20 decimal digits, cut (not rounded) to `decimals` digits
// behind the point: 0 cuts at the point, a negative count keeps them all.
std::string DisplayedValue(double value, int decimals);

// The text cut to what a label holds, at a character boundary.
std::string LabelText(const std::string& text);

class CDisplayLabelEditor {
public:
    explicit CDisplayLabelEditor(std::vector<std::string> labels) : m_labels(std::move(labels)) {}

    std::size_t RowCount() const { return m_labels.size(); }
    std::size_t Selected() const { return m_selected; }
    // The group box's text: "Label <selected + 1>/<row count>".
    std::string Caption() const;
    // The selected row's label, as the edit box shows it.
    const std::string& Text() const;
    // The edit box's text changed: the selected label becomes it (cut).
    void SetText(const std::string& text);
    void Next();
    void Previous();
    const std::vector<std::string>& Labels() const { return m_labels; }

private:
    std::vector<std::string> m_labels;
    std::size_t m_selected = 0;
};

}  // namespace Qev::base
