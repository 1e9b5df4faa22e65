#include "kernel/core/module_registration.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {
namespace module_registration_test {

std::string TextOf(IError* error)
{
    const std::string text = error ? error->GetDescription() : "<null>";
    if (error)
        error->Release();
    return text;
}

struct Step {
    bool fails;
    const char* failure;
};

struct RegistrationCase {
    const char* what;
    Step description;
    Step factories;
    const char* expected;  // null: success
};

class ModuleRegistrationTest : public ::testing::TestWithParam<RegistrationCase> {
protected:
    ModuleRegistrationTest()
    {
        place.lockFilePath = folder / REGISTRATION_LOCK_FILE;
        place.catalogsFolder = folder / "Catalogs";
        EXPECT_TRUE(EnsureRegistrationLockFile(place.lockFilePath, nullptr));
    }

    static std::function<void()> Behave(const Step& step, std::vector<std::string>& calls, std::string name)
    {
        return [&calls, step, name] {
            calls.push_back(name);
            if (step.fails)
                throw CLogicExceptionImpl("%s", step.failure);
        };
    }

    tqc::testing::TestFolder folder;
    ModuleRegistrationPlace place;
};

TEST_P(ModuleRegistrationTest, SucceedsWhenOneStepDoes)
{
    const RegistrationCase& c = GetParam();
    std::vector<std::string> calls;
    ModuleRegistrationSteps steps;
    steps.catalogDescription = [&](const std::string& catalogs, const std::string& module) {
        EXPECT_EQ(catalogs, place.catalogsFolder);
        EXPECT_EQ(module, "/m/QevBase.so");
        Behave(c.description, calls, "description")();
    };
    steps.catalogFactories = [&](const std::string& module) {
        EXPECT_EQ(module, "/m/QevBase.so");
        Behave(c.factories, calls, "factories")();
    };
    for (auto* operation : {&RegisterModule, &UnregisterModule}) {
        calls.clear();
        IError* error = operation("/m/QevBase.so", place, steps);
        EXPECT_EQ(calls, (std::vector<std::string>{"description", "factories"}));
        if (c.expected)
            EXPECT_EQ(TextOf(error), c.expected);
        else
            EXPECT_EQ(error, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleRegistrationTest,
    ::testing::Values(RegistrationCase{"current kind", {false, ""}, {true, "no factory export"}, nullptr},
                      RegistrationCase{"older kind", {true, "no signature export"}, {false, ""}, nullptr},
                      RegistrationCase{"no module", {true, "first"}, {true, "second"}, "first\nsecond\n"}));

TEST(ModuleRegistrationLockTest, AMissingLockFileIsTheError)
{
    tqc::testing::TestFolder folder;
    ModuleRegistrationPlace place{folder / "absent.lck", folder / "Catalogs"};
    bool ran = false;
    ModuleRegistrationSteps steps{[&](const std::string&, const std::string&) { ran = true; },
                                  [&](const std::string&) { ran = true; }};
    const std::string text = TextOf(RegisterModule("m.so", place, steps));
    EXPECT_FALSE(ran);
    EXPECT_NE(text.find("absent.lck"), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

TEST(ModuleRegistrationLockTest, WaitsForTheHolderAndTimesOut)
{
    tqc::testing::TestFolder folder;
    ModuleRegistrationPlace place{folder / REGISTRATION_LOCK_FILE, folder / "Catalogs",
                                  std::chrono::milliseconds(200)};
    ASSERT_TRUE(EnsureRegistrationLockFile(place.lockFilePath, nullptr));

    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    const ModuleRegistrationSteps holder{[&](const std::string&, const std::string&) {
                                             std::unique_lock guard(lock);
                                             holding = true;
                                             changed.notify_all();
                                             changed.wait(guard, [&] { return release; });
                                         },
                                         [](const std::string&) {}};
    std::thread first([&] { EXPECT_EQ(RegisterModule("first.so", place, holder), nullptr); });
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return holding; });
    }
    bool ran = false;
    const ModuleRegistrationSteps second{[&](const std::string&, const std::string&) { ran = true; },
                                         [&](const std::string&) { ran = true; }};
    try {
        UnregisterModule("second.so", place, second);
        ADD_FAILURE() << "no time-out";
    } catch (const ILogicException& e) {
        EXPECT_EQ(std::string(e.GetDescription()),
                  "Failed to unregister module \"second.so\": timeout expired while trying to get exclusive access "
                  "to lock file \"" +
                      place.lockFilePath + "\".");
    }
    EXPECT_FALSE(ran);
    {
        std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    first.join();
    // Released: the next registration gets the lock at once.
    place.lockWait = std::chrono::seconds(30);
    EXPECT_EQ(RegisterModule("second.so", place, second), nullptr);
    EXPECT_TRUE(ran);
}

TEST(ModuleRegistrationLockTest, LockFileIsCreatedOnceAndCutsLongErrors)
{
    tqc::testing::TestFolder folder;
    std::string error;
    EXPECT_TRUE(EnsureRegistrationLockFile(folder / "x.lck", &error));
    EXPECT_TRUE(std::filesystem::exists(folder / "x.lck"));
    EXPECT_FALSE(EnsureRegistrationLockFile(folder / "no/such/x.lck", &error));
    EXPECT_FALSE(error.empty());
    CErrorImplBase long_error(std::string(600, 'e'));
    EXPECT_EQ(std::string(long_error.GetDescription()).size(), 511u);
}

}  // namespace module_registration_test
}  // namespace Qev
