#include "hosts/editor/interaction/hyperlink_errors.h"

#include <gtest/gtest.h>

namespace qev::editor {
namespace hyperlink_errors_test {

TEST(HyperlinkErrors, EachCodeHasItsTextAndOthersTheUnknownOne)
{
    const std::pair<int, const char*> cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {26, "A sharing violation occurred. "},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {4, "Unknown Error (4) occurred."},
        {-7, "Unknown Error (-7) occurred."},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ShellErrorText(code), text) << code;
    EXPECT_EQ(HyperlinkErrorMessage(3), "Unable to open hyperlink:\n\nThe specified path was not found.");
}

}  // namespace hyperlink_errors_test
}  // namespace qev::editor
