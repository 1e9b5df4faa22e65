#include "hosts/controls/model/shared_strings.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace shared_strings_test {

std::vector<unsigned> SharedStringIds()
{
    std::vector<unsigned> ids;
    const std::pair<unsigned, unsigned> ranges[] = {
        {5000, 5039}, {5050, 5051}, {5500, 5501}, {5533, 5533}, {6000, 6007}, {7000, 7039}, {7500, 7509},
    };
    for (const auto& [first, last] : ranges)
        for (unsigned id = first; id <= last; ++id)
            ids.push_back(id);
    return ids;
}

TEST(SharedStrings, EveryIdTheControlsUseHasAText)
{
    for (unsigned id : SharedStringIds()) {
        CTQString text;
        ASSERT_NO_THROW(tqc::LoadSharedString(text, id)) << id;
        EXPECT_FALSE(text.IsEmpty()) << id;
    }
    CTQString format;
    tqc::LoadSharedString(format, 6006);
    CTQString info;
    info.Format(format, "Choice", 3);
    EXPECT_STREQ(info, "Choice\nEntries: 3");
}

TEST(SharedStrings, AMissingIdRaises)
{
    for (unsigned id : {0u, 4999u, 5040u, 5049u, 6008u, 7040u, 7510u}) {
        CTQString text("kept");
        try {
            tqc::LoadSharedString(text, id);
            ADD_FAILURE() << id;
        } catch (const CTQLogicException& e) {
            EXPECT_STREQ(e.GetMessage(), "String resource not found");
        }
        EXPECT_STREQ(text, "kept");
    }
}

TEST(SharedStrings, TheModuleHandleIsOne)
{
    EXPECT_NE(TQShared_GetModuleHINSTANCE(), nullptr);
    EXPECT_EQ(TQShared_GetModuleHINSTANCE(), TQShared_GetModuleHINSTANCE());
}

}  // namespace shared_strings_test
