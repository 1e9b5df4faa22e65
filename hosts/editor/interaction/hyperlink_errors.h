#pragma once
// What the hyperlink control says when its target cannot be opened: the text
// for the shell's error code.
#include <string>

namespace qev::editor {

inline constexpr const char* kHyperlinkErrorHead = "Unable to open hyperlink:\n\n";

// The explanation of a shell error code ("Unknown Error (%d) occurred." for a
// code without one of its own).
std::string ShellErrorText(int code);
// The warning box's whole text: the head, then the explanation.
std::string HyperlinkErrorMessage(int code);

}  // namespace qev::editor
