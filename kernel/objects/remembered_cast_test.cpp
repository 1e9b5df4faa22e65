#include "kernel/objects/remembered_cast.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace remembered_cast_test {

using Qev::remembered_cast;

struct Base {
    virtual ~Base() = default;
    int base = 1;
};
struct Left : Base {
    int left = 2;
};
struct Right : Base {
    int right = 3;
};
// Two Base subobjects: which one the pointer designates decides the cast.
struct Both : Left, Right {
    int both = 4;
};
struct Shared {
    virtual ~Shared() = default;
    int shared = 5;
};
struct Upper : virtual Shared {
    int upper = 6;
};
struct Lower : virtual Shared {
    int lower = 7;
};
struct Diamond : Upper, Lower {
    int diamond = 8;
};
struct Unrelated {
    virtual ~Unrelated() = default;
};

// Each cast is asked several times, so that the remembered answer is the one
// given, and the answers are the runtime's.
TEST(RememberedCast, GivesTheRuntimesAnswerForEveryTypeAndSubobject)
{
    Both both;
    Diamond diamond;
    Left left;
    for (int round = 0; round < 3; ++round) {
        Base* viaLeft = static_cast<Left*>(&both);
        Base* viaRight = static_cast<Right*>(&both);
        EXPECT_EQ(remembered_cast<Left>(viaLeft), dynamic_cast<Left*>(viaLeft));
        EXPECT_EQ(remembered_cast<Right>(viaLeft), dynamic_cast<Right*>(viaLeft));
        EXPECT_EQ(remembered_cast<Right>(viaRight), static_cast<Right*>(&both));
        EXPECT_EQ(remembered_cast<Left>(viaRight), static_cast<Left*>(&both));
        EXPECT_EQ(remembered_cast<Both>(viaRight), &both);
        EXPECT_EQ(remembered_cast<Both>(viaLeft), &both);

        Shared* shared = &diamond;
        EXPECT_EQ(remembered_cast<Lower>(shared), static_cast<Lower*>(&diamond));
        EXPECT_EQ(remembered_cast<Upper>(shared), static_cast<Upper*>(&diamond));
        const Shared* constant = shared;
        EXPECT_EQ(remembered_cast<const Diamond>(constant), &diamond);

        Base* plain = &left;
        EXPECT_EQ(remembered_cast<Left>(plain), &left);
        EXPECT_EQ(remembered_cast<Right>(plain), nullptr);
        EXPECT_EQ(remembered_cast<Both>(plain), nullptr);
        EXPECT_EQ(remembered_cast<Unrelated>(plain), nullptr);
        EXPECT_EQ(remembered_cast<Left>(static_cast<Base*>(nullptr)), nullptr);
        EXPECT_EQ(remembered_cast<Left>(viaLeft)->left, 2);
    }
}

// Many objects of many types through one cast, from several threads at once.
TEST(RememberedCast, ManyTypesFromManyThreadsGetTheirOwnAnswers)
{
    Both both;
    Left left;
    Right right;
    Diamond diamond;
    struct Case {
        Base* from;
        Left* expected;
    };
    const std::vector<Case> cases = {{static_cast<Left*>(&both), &both},
                                     {static_cast<Right*>(&both), &both},
                                     {&left, &left},
                                     {&right, nullptr}};
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                const Case& c = cases[static_cast<std::size_t>(i + t) % cases.size()];
                if (remembered_cast<Left>(c.from) != c.expected)
                    ++wrong[static_cast<std::size_t>(t)];
                if (remembered_cast<Upper>(static_cast<Shared*>(&diamond)) != static_cast<Upper*>(&diamond))
                    ++wrong[static_cast<std::size_t>(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace remembered_cast_test
