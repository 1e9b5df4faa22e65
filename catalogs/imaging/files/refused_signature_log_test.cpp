// What a load logs when a block refuses its stored signature and declares its
// own with the stored values: the refusal as what it is, with the
// block's reason, and never an "unhandled exception", which stays for what
// nothing handled. Patches saved, edited as a file can be and loaded by the
// kernel and the patch storage, the kernel's log read after each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;
using ::testing::HasSubstr;
using ::testing::Not;
using tqc::testing::TestFolder;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct Row {
    const char* name;
    const char* catalogID;
    const char* classID;
    // The stored patch as the user's file holds it.
    std::function<std::string(std::string)> edit;
    // The line the load logs, and how often.
    const char* logged;
    std::size_t times;
};

TEST(RefusedStoredSignature, IsLoggedAsWhatItIsAndNotAsAnUnhandledException)
{
    const Row rows[] = {
        {"an in-place output that lost its id", "kernel", "scalar_arith_op_double",
         [](std::string text) {
             const std::string attribute = "inplace-id=\"input\"";
             const std::size_t at = text.find(attribute);
             EXPECT_NE(at, std::string::npos);
             return at == std::string::npos ? text : text.replace(at, attribute.size(), "inplace-id=\"\"");
         },
         "Block kernel::scalar_arith_op_double: the stored signature, refused in method InitInstance, is declared "
         "afresh with its values: The stored output \"output\" is in place of \"\" instead of the input \"input\"\n",
         1},
        // Read Image takes the form it saves as it is: nothing to refuse.
        {"a Read Image as it was saved", "base", "read_image", nullptr, "the stored signature, refused", 0},
    };
    const TestFolder folder;
    const std::filesystem::path log = std::filesystem::path(KernelFolder().Path()) / "log";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunningPatch patch;
        ASSERT_NE(patch.Add(row.catalogID, row.classID, "refused"), nullptr);
        const auto before = tqc::testing::ReadLogFiles(log);
        const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / (std::string(row.classID) + ".qevx"), row.edit);
        ASSERT_NE(Labelled(*loaded.get(), "refused"), nullptr);
        const std::string logged = tqc::testing::LoggedSince(log, before);
        EXPECT_EQ(Occurrences(logged, row.logged), row.times) << logged;
        EXPECT_THAT(logged, Not(HasSubstr("unhandled exception")));
    }
}

}  // namespace
