#include "sdk/guid_text.h"

#include <gtest/gtest.h>

namespace Qev {
namespace {

const GUID kSystem{0xA29D68D1, 0x957B, 0x4A10, {0x98, 0x97, 0xD4, 0x67, 0x09, 0xCB, 0xE8, 0x0D}};

TEST(GuidText, WrittenInUpperCaseAndReadInEitherCase)
{
    EXPECT_EQ(GuidToString(kSystem), "{A29D68D1-957B-4A10-9897-D46709CBE80D}");
    EXPECT_EQ(GuidToString(GUID{}), "{00000000-0000-0000-0000-000000000000}");
    for (const char* text : {"{A29D68D1-957B-4A10-9897-D46709CBE80D}", "{a29d68d1-957b-4a10-9897-d46709cbe80d}"}) {
        GUID read;
        ASSERT_TRUE(GuidFromString(text, read)) << text;
        EXPECT_EQ(read, kSystem);
    }
}

TEST(GuidText, AnyOtherTextIsRefusedAndLeavesTheGuid)
{
    for (const char* text : {"", "A29D68D1-957B-4A10-9897-D46709CBE80D", "{A29D68D1-957B-4A10-9897-D46709CBE80D",
                             "{A29D68D1-957B-4A10-9897-D46709CBE80G}", "{A29D68D1+957B-4A10-9897-D46709CBE80D}",
                             "{A29D68D1-957B-4A10-9897-D46709CBE80D0}"}) {
        GUID guid = kSystem;
        EXPECT_FALSE(GuidFromString(text, guid)) << text;
        EXPECT_EQ(guid, kSystem);
    }
}

}  // namespace
}  // namespace Qev
