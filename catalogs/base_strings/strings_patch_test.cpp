// The string blocks in patches run by the kernel's engine: parameter changes
// while the patch runs, signatures stored in patch files and read back, and
// the example patch in QevConsole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "sdk/testing/catalog_kernel.h"
#include "common/files/test_process.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace strings_patch_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::HasSubstr;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A stored output that lost its in-place id would have the block write into
// its input and every reader of the output get nothing: the block is declared
// afresh, in place again.
TEST(StoredInPlaceBlocks, AnOutputThatLostItsInPlaceIdIsDeclaredAgain)
{
    const TestFolder folder;
    ExpectInPlaceIdRestored("base", "extract_substring", "output_string", "input_string", folder);
    ExpectInPlaceIdRestored("base", "concatenate_strings_to_multiple_lines", "output_string", "input_string", folder);
}

TEST(ReadStringFromFileRunning, ReadsAtStartAndAgainOnEveryChange)
{
    const TestFolder folder;
    WriteFile(folder / "one.txt", "one");
    WriteFile(folder / "two.txt", "two\r\n");
    RunningPatch patch;
    IBlock* reader = patch.Add("base", "read_string_from_file", "reader");
    ASSERT_TRUE(SetString(reader, "par_file_name", folder / "one.txt"));
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(reader, "output_string") == "one\n"; }));
    // A new name is read at once.
    ASSERT_TRUE(SetString(reader, "par_file_name", folder / "two.txt"));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(reader, "output_string") == "two\n"; }));
    // The reload trigger picks up the edited file.
    WriteFile(folder / "two.txt", "edited");
    ASSERT_TRUE(SetParameter(reader, "par_reload", "trigger", [](IDatatype* d) { d->SetCreationTime(1); }));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(reader, "output_string") == "edited\n"; }));
    patch.Stop();
    // Stopped: a change takes effect at the next start.
    ASSERT_TRUE(SetString(reader, "par_file_name", folder / "one.txt"));
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(reader, "output_string") == "one\n"; }));
}

TEST(ReplaceStringRunning, OutputsOnceAtStartAndFollowsParameterEdits)
{
    RunningPatch patch;
    IBlock* text = patch.Add("kernel", "string_generator", "text");
    IBlock* replace = patch.Add("base", "replace_string", "replace");
    ASSERT_TRUE(SetString(text, "value", "hello world"));
    ASSERT_TRUE(SetString(replace, "find", "o"));
    ASSERT_TRUE(SetString(replace, "replace_with", "0"));
    patch.Link(text, "output", replace, "input_string");
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(replace, "output_string") == "hell0 w0rld"; }));
    ASSERT_TRUE(SetString(replace, "find", "l"));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(replace, "output_string") == "he00o wor0d"; }))
        << StringOf(replace, "output_string");
    ASSERT_TRUE(SetInt(replace, "replace_mode", 1));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(replace, "output_string") == "he0lo world"; }));
}

TEST(StringSelectorRunning, AnEditedStringReachesTheOutputAtOnce)
{
    RunningPatch patch;
    IBlock* index = patch.Add("kernel", "int_generator", "index");
    IBlock* selector = patch.Add("base", "string_selector", "selector");
    ASSERT_TRUE(SetInt(index, "value", 1));
    ASSERT_TRUE(SetString(selector, "string_00", "first"));
    ASSERT_TRUE(SetString(selector, "string_01", "second"));
    patch.Link(index, "output", selector, "select");
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(selector, "output_string") == "second"; }));
    ASSERT_TRUE(SetString(selector, "string_01", "edited"));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(selector, "output_string") == "edited"; }));
    // The count is for design time only.
    EXPECT_FALSE(SetInt(selector, "num_string", 3));
}

// Saved in the XML patch format and loaded again.
class StoredPatch : public ::testing::Test {
protected:
    Held<IPatch> SaveAndLoad(IPatch& patch, const std::function<std::string(std::string)>& edit = nullptr)
    {
        return SavedAndLoaded(patch, m_folder / "stored.qevx", edit);
    }
    static IBlock* Only(IPatch& patch) { return patch.GetBlocks()->GetAt(0); }

    TestFolder m_folder;
};

TEST_F(StoredPatch, ASelectorKeepsItsStringParameters)
{
    RunningPatch patch;
    IBlock* selector = patch.Add("base", "string_selector", "selector");
    ASSERT_TRUE(SetInt(selector, "num_string", 3));
    ASSERT_TRUE(SetString(selector, "string_02", "third"));
    const Held<IPatch> loaded = SaveAndLoad(patch.Patch());
    IBlock* copy = Only(*loaded.get());
    EXPECT_EQ(ParameterInt(copy, "num_string"), 3);
    EXPECT_EQ(ParameterText(copy, "string_02"), "third");
    EXPECT_FALSE(Pins(copy).GetParameters()->Contains("string_03"));
}

TEST_F(StoredPatch, AConcatenationKeepsItsInputs)
{
    RunningPatch patch;
    IBlock* concatenation = patch.Add("base", "concatenate_strings", "join");
    ASSERT_TRUE(SetInt(concatenation, "num_inputs", 5));
    const Held<IPatch> loaded = SaveAndLoad(patch.Patch());
    EXPECT_EQ(Pins(Only(*loaded.get())).GetInputs()->GetCount(), 5);
}

TEST_F(StoredPatch, ADateFormatterStoredWithoutFormatModeKeepsTheBoostSyntax)
{
    RunningPatch patch;
    IBlock* date = patch.Add("base", "format_date_as_string", "date");
    ASSERT_TRUE(SetInt(date, "format", 0));
    ASSERT_TRUE(SetString(date, "custom_string", "%Y/%m/%d"));
    const Held<IPatch> loaded =
        SaveAndLoad(patch.Patch(), [](std::string text) { return WithoutParameter(text, "format_mode"); });
    IBlock* copy = Only(*loaded.get());
    EXPECT_EQ(ParameterInt(copy, "format_mode"), 0);
    EXPECT_EQ(ParameterInt(copy, "format"), 0);
    EXPECT_EQ(ParameterText(copy, "custom_string"), "%Y/%m/%d");
}

TEST_F(StoredPatch, ATimeFormatterOfSixItemsTurnsItsCustomItemInto9)
{
    RunningPatch patch;
    IBlock* time = patch.Add("base", "format_time_as_string", "time");
    ASSERT_TRUE(SetInt(time, "string_format", 5));
    ASSERT_TRUE(SetString(time, "custom_format_string", "%_S"));
    const Held<IPatch> loaded = SaveAndLoad(patch.Patch(), [](std::string text) {
        // The older combo: six items, the last one custom.
        const std::regex items("hh:mm:ss/pal_frames;[^<]*;Custom");
        std::string edited = std::regex_replace(text, items, "Custom");
        EXPECT_NE(edited, text);
        return edited;
    });
    IBlock* copy = Only(*loaded.get());
    EXPECT_EQ(ParameterInt(copy, "string_format"), 9);
    EXPECT_EQ(ParameterText(copy, "custom_format_string"), "%_S");
}

}  // namespace strings_patch_test

namespace strings_patch_test {

// The final string of the example patch, as the kernel runs it: the list's
// text through the any-to-string converter, then the number with two digits.
std::string FinalStringOf(const std::string& path)
{
    RunningPatch run;
    run.Patch().LoadPatch(path.c_str(), "base", "qevx");
    IBlock* join = Labelled(run.Patch(), "join");
    EXPECT_NE(join, nullptr);
    if (!join || !run.Start())
        return "(not started)";
    std::string text;
    RunningPatch::WaitFor([&] {
        text = StringOf(join, "output");
        return text.find("21.50") != std::string::npos;
    });
    return text;
}

TEST(StringsExample, ThePatchWrittenThroughTheKernelJoinsTheTokensAndTheNumber)
{
    const TestFolder folder;
    const std::string example = std::string(QEV_EXAMPLES) + "/strings_demo.qevx";
    const std::string written = WrittenLikeExample(QEV_MAKE_STRINGS_DEMO, example, folder);
    for (const std::string& path : {written, example})
        EXPECT_EQ(FinalStringOf(path), "alpha;beta;gamma21.50") << path;
}

TEST(StringsExample, TheWriterReportsAPatchItCannotSave)
{
    // The output names a folder: the kernel's exception is reported and the writer ends with 1
    // (the patch it could not save is kept beside the folder).
    const TestFolder folder;
    TestProcess make({QEV_MAKE_STRINGS_DEMO, QEV_KERNEL_LIBRARY, folder.MakeFolder("taken.qevx")},
                     folder / "make.out", folder / "make.err");
    ASSERT_TRUE(make.Started());
    EXPECT_EQ(make.Wait(), 1);
    EXPECT_NE(make.Err(), "");
}

TEST(StringsExample, RunsInQevConsole)
{
    const TestFolder folder;
    ExpectRunsInConsole(QEV_CONSOLE, std::string(QEV_EXAMPLES) + "/strings_demo.qevx", folder);
}

}  // namespace strings_patch_test
