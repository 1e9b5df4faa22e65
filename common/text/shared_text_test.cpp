#include "common/text/shared_text.h"

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tqc {
namespace shared_text_test {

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

// A module's table goes with the module: the table of texts it made and let
// go is freed when it is unloaded, and a text it made that is held beyond it
// stays readable and takes the table with it when it goes (the sanitizer build
// reports the leak or the use after free otherwise).
TEST(SharedText, AModuleTakesItsTableWithItAndItsTextsOutliveIt)
{
    void* module = dlopen(QEV_SHARED_TEXT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using make_fn = shared_text* (*)(const char*);
    using drop_fn = void (*)(const char*);
    const auto make = reinterpret_cast<make_fn>(dlsym(module, "qev_shared_text_make"));
    const auto makeAndDrop = reinterpret_cast<drop_fn>(dlsym(module, "qev_shared_text_make_and_drop"));
    ASSERT_TRUE(make && makeAndDrop);
    const std::size_t before = shared_text::distinct_count();
    makeAndDrop("let go in the module");
    shared_text* held = make("held beyond the module");
    shared_text copy = *held;
    ASSERT_EQ(dlclose(module), 0);
    EXPECT_EQ(dlopen(QEV_SHARED_TEXT_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
    EXPECT_EQ(held->view(), "held beyond the module");
    delete held;
    EXPECT_STREQ(copy.c_str(), "held beyond the module");
    copy = shared_text("made here");
    EXPECT_EQ(shared_text::distinct_count(), before + 1);  // this program's table only
}

}  // namespace shared_text_test
}  // namespace tqc
