#include "hosts/editor/interaction/hyperlink_errors.h"

#include <array>
#include <utility>

#include "common/text/tq_string.h"

namespace qev::editor {

namespace {

constexpr std::array<std::pair<int, const char*>, 13> kShellErrors{{
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
}};

}  // namespace

std::string ShellErrorText(int code)
{
    for (const auto& [known, text] : kShellErrors)
        if (known == code) return text;
    CTQString text;
    text.Format("Unknown Error (%d) occurred.", code);
    return text.GetString();
}

std::string HyperlinkErrorMessage(int code) { return kHyperlinkErrorHead + ShellErrorText(code); }

}  // namespace qev::editor
