#include "common/text/guid.h"

#include <cstring>

#include <gtest/gtest.h>

namespace guid_test {

const GUID kSample = {0x0F3C2A9E, 0x71B8, 0x4D0F, {0xA6, 0xE2, 0x91, 0xF7, 0xC0, 0x3B, 0x58, 0xD4}};

bool SameGuid(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

TEST(GuidText, WritesTheRegistryForm)
{
    EXPECT_STREQ(tqc::GuidToString(kSample), "{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}");
    EXPECT_STREQ(tqc::GuidToString(GUID{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidText, ReadsTheRegistryFormInEitherCase)
{
    for (const char* text : {"{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}", "{0f3c2a9e-71b8-4d0f-a6e2-91f7c03b58d4}"}) {
        GUID guid{};
        ASSERT_TRUE(tqc::StringToGuid(text, guid)) << text;
        EXPECT_TRUE(SameGuid(guid, kSample)) << text;
    }
}

TEST(GuidText, RefusesOtherTextsAndKeepsTheGuid)
{
    const char* const texts[] = {
        nullptr,
        "",
        "0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4",     // no braces
        "{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4} ",  // something after
        " {0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}",  // something before
        "{0F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D}",    // a digit short
        "{0F3C2A9E-71B84D0F--A6E2-91F7C03B58D4}",   // a dash out of place
        "{0F3C2A9G-71B8-4D0F-A6E2-91F7C03B58D4}",   // not a hexadecimal digit
        "{+F3C2A9E-71B8-4D0F-A6E2-91F7C03B58D4}",
    };
    for (const char* text : texts) {
        GUID guid = kSample;
        EXPECT_FALSE(tqc::StringToGuid(text, guid)) << (text ? text : "(null)");
        EXPECT_TRUE(SameGuid(guid, kSample));
    }
}

TEST(GuidText, EveryGuidReadsBack)
{
    GUID guid{};
    for (int i = 0; i < 256; ++i) {
        guid.Data1 = 0x01000193u * static_cast<unsigned>(i) ^ 0xDEADBEEFu;
        guid.Data2 = static_cast<std::uint16_t>(i * 257);
        guid.Data3 = static_cast<std::uint16_t>(~i);
        for (int j = 0; j < 8; ++j)
            guid.Data4[j] = static_cast<std::uint8_t>(i * 31 + j * 17);
        GUID back{};
        ASSERT_TRUE(tqc::StringToGuid(tqc::GuidToString(guid), back));
        EXPECT_TRUE(SameGuid(back, guid)) << tqc::GuidToString(guid).GetString();
    }
}

}  // namespace guid_test
