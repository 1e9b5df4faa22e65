#include "hosts/controls/logic/resource_handle.h"

#include <gtest/gtest.h>

namespace resource_handle_test {

const char kFirst = 0;
const char kSecond = 0;

TEST(ResourceHandle, GuardsSwitchTheCurrentModuleAndPutItBack)
{
    EXPECT_EQ(tqc::GetResourceHandle(), nullptr);  // the program's own
    {
        const CTQSetLocalResHandle outer(&kFirst);
        EXPECT_EQ(tqc::GetResourceHandle(), &kFirst);
        {
            const CTQSetLocalResHandle inner(&kSecond);
            EXPECT_EQ(tqc::GetResourceHandle(), &kSecond);
        }
        EXPECT_EQ(tqc::GetResourceHandle(), &kFirst);
    }
    EXPECT_EQ(tqc::GetResourceHandle(), nullptr);
}

}  // namespace resource_handle_test
