// The text algorithms of the string blocks, without a kernel.
#include <gtest/gtest.h>

#include "catalogs/base_strings/replace_string.h"

TEST(ReplaceAll, Placeholder) { EXPECT_EQ(Qev::strings::ReplaceAll("aab", "ab", "b").text, "b"); }
