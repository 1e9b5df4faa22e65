#include "common/system/part_on_first_use.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace part_on_first_use_test {

using ::testing::HasSubstr;

// The part's file, as the test names it at the moment of a load.
std::string g_file;
std::atomic<int> g_asked{0};
std::string FileOfTheTest()
{
    ++g_asked;
    return g_file;
}

// Threads that all need the part at once load it once, and get its exports
// in the order asked for.
TEST(PartOnFirstUse, ThreadsThatNeedThePartAtOnceLoadItOnce)
{
    g_file = QEV_TEST_FIXTURE_PART;
    g_asked = 0;
    tqc::PartOnFirstUse part(&FileOfTheTest, {"QevFixture_Increment", "QevFixture_RegistryAddress"});
    EXPECT_FALSE(part.IsLoaded());
    EXPECT_EQ(part.LoadCount(), 0);
    std::vector<std::thread> threads;
    std::vector<int> counts(8, 0);
    for (std::size_t i = 0; i < counts.size(); ++i)
        threads.emplace_back([&, i] { counts[i] = reinterpret_cast<int (*)()>(part.Exports()[0])(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(part.IsLoaded());
    EXPECT_EQ(part.LoadCount(), 1);
    EXPECT_EQ(g_asked.load(), 1);
    // One module: its counter went up once a call (this test is its first user).
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts.front(), 1);
    EXPECT_EQ(counts.back(), 8);
    EXPECT_NE(reinterpret_cast<const void* (*)()>(part.Exports()[1])(), nullptr);
}

// A part that is missing, or lacks an export, is refused with the file and
// the reason, and is tried again the next time: a file put back is loaded.
TEST(PartOnFirstUse, AMissingPartOrExportIsRefusedWithItsFileAndTriedAgain)
{
    g_file = "/nonexistent/qev_missing_part.so";
    g_asked = 0;
    tqc::PartOnFirstUse part(&FileOfTheTest, {"QevFixture_Increment"});
    try {
        part.Exports();
        ADD_FAILURE() << "a missing part was loaded";
    } catch (const tqc::PartLoadError& e) {
        EXPECT_EQ(e.file, g_file);
        EXPECT_THAT(e.reason, HasSubstr("cannot open shared object file"));
        EXPECT_EQ(e.missingExport, "");
        EXPECT_THAT(e.what(), HasSubstr("\"/nonexistent/qev_missing_part.so\" cannot be loaded: "));
    }
    EXPECT_FALSE(part.IsLoaded());

    g_file = QEV_TEST_FIXTURE_PART;
    tqc::PartOnFirstUse lacking(&FileOfTheTest, {"QevFixture_Increment", "QevFixture_NoSuchExport"});
    try {
        lacking.Exports();
        ADD_FAILURE() << "a part without the export was taken";
    } catch (const tqc::PartLoadError& e) {
        EXPECT_EQ(e.missingExport, "QevFixture_NoSuchExport");
        EXPECT_EQ(std::string(e.what()), "\"" + g_file + "\" exports no QevFixture_NoSuchExport");
    }
    EXPECT_FALSE(lacking.IsLoaded());

    // Put back: the next need loads it.
    EXPECT_NO_THROW(part.Exports());
    EXPECT_TRUE(part.IsLoaded());
    EXPECT_EQ(part.LoadCount(), 1);
    EXPECT_EQ(g_asked.load(), 3);
}

}  // namespace part_on_first_use_test
