#include "common/files/wide_file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace wide_file_names_test {

TEST(WideFileNames, EveryNameComesBackByteForByte)
{
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    const std::string names[] = {
        "plain.wav", "My Projects/it's \"a\";$(b).wav", "jos\xC3\xA9/qevra", "\xFF\xFE", "caf\xC3", "\xED\xB2\x80",
        "\xF0\x9F\x98\x80 emoji", "\xC0\xAF overlong", everyByte, ""};
    for (const std::string& name : names)
        EXPECT_EQ(tqc::FileNameBytes(tqc::WideFileName(name)), name) << name;
}

TEST(WideFileNames, UnicodeNamesBecomeTheirCodePoints)
{
    EXPECT_EQ(tqc::WideFileName("jos\xC3\xA9"), L"jos\u00E9");
    EXPECT_EQ(tqc::WideFileName("\xF0\x9F\x98\x80"), L"\U0001F600");
    EXPECT_EQ(tqc::FileNameBytes(L"jos\u00E9"), "jos\xC3\xA9");
    // A byte of no sequence stands apart from every character.
    EXPECT_EQ(tqc::WideFileName("a\xFF"), std::wstring(L"a") + static_cast<wchar_t>(0xDCFF));
}

}  // namespace wide_file_names_test
