#include "common/text/shared_text.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tqc {
namespace {

TEST(SharedText, EqualTextsAreStoredOnceUntilTheirLastHolderGoes)
{
    const std::size_t before = shared_text::distinct_count();
    {
        shared_text a("Operation type");
        shared_text b(std::string("Operation ") + "type");
        shared_text other("Scalar value");
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.c_str(), b.c_str());
        EXPECT_FALSE(a == other);
        EXPECT_STREQ(b.c_str(), "Operation type");
        EXPECT_EQ(shared_text::distinct_count(), before + 2);
        {
            shared_text copy = a;
            shared_text moved = std::move(b);
            EXPECT_TRUE(b.empty());
            EXPECT_EQ(moved.view(), "Operation type");
        }
        EXPECT_EQ(shared_text::distinct_count(), before + 2);  // a still holds it
        a = other;
        EXPECT_EQ(shared_text::distinct_count(), before + 1);
        EXPECT_EQ(a.str(), "Scalar value");
    }
    EXPECT_EQ(shared_text::distinct_count(), before);
}

TEST(SharedText, EmptyAndNullAreTheEmptyText)
{
    const std::size_t before = shared_text::distinct_count();
    for (const shared_text& text : {shared_text(), shared_text(""), shared_text(static_cast<const char*>(nullptr))}) {
        EXPECT_TRUE(text.empty());
        EXPECT_STREQ(text.c_str(), "");
        EXPECT_EQ(text, shared_text());
    }
    EXPECT_EQ(shared_text::distinct_count(), before);
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(shared_text(withZero).view(), withZero);
}

// Holders made, copied and dropped on many threads at once, some texts taken
// again just as their last holder lets go: every text reads as made, and the
// table ends empty.
TEST(SharedText, ThreadsTakeAndReleaseTheSameTextsAtOnce)
{
    const std::size_t before = shared_text::distinct_count();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 20000; ++i) {
                const std::string text = "pin_" + std::to_string((i + t) % 5);
                shared_text held(text);
                shared_text copy = held;
                if (copy.view() != text)
                    ADD_FAILURE() << copy.view() << " read as " << text;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared_text::distinct_count(), before);
}

}  // namespace
}  // namespace tqc
