// LoadMarkers driven through its hooks on label files: the list of starts
// and the text of the markings, the warnings of lines that do not parse, the
// refused encodings (the outputs kept, the file tried again), and a new file
// read when the name changes while the patch runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/aiff_bytes.h"
#include "catalogs/base_audio/testing/file_blocks.h"
#include "common/files/test_folder.h"
#include "sdk/testing/run_state.h"

namespace load_markers_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::testing::aiff::WriteFile;
using Qev::testing::files::ListValues;
using Qev::testing::files::MessagesWith;
using tqc::testing::TestFolder;

struct Loader {
    explicit Loader(const std::string& path) { EXPECT_TRUE(block.SetString("filename", path)); }
    std::vector<std::int64_t> Starts() { return ListValues(block.Output("output_markers")); }
    std::string Text() { return block.OutputString("formatted_markers"); }
    DrivenBlock block{"loadmarkers"};
};

TEST(LoadMarkers, PublishesTheStartsAndTheTextOfTheMarkings)
{
    const TestFolder folder;
    const std::string path = folder / "labels.txt";
    WriteFile(path, "0.429569\t1.277098\tPart 1\r\n3\t4\tc\r\n1\t2\ta\r\n-0.5\t2.5\tneg\r\n");
    Loader loader(path);
    ASSERT_TRUE(loader.block.Start());
    ASSERT_TRUE(loader.block.Execute());
    EXPECT_EQ(loader.Starts(), (std::vector<std::int64_t>{4295690, 30000000, 10000000, -5000000}));
    EXPECT_EQ(loader.Text(), "0.42956899999999998 1.2770980000000001 Part 1;3 4 c;1 2 a;-0.5 2.5 neg");
    EXPECT_TRUE(loader.block.messages.empty());
    // Later activations publish the same markings, the file not read again.
    WriteFile(path, "9 9 gone\n");
    ASSERT_TRUE(loader.block.Execute());
    EXPECT_EQ(loader.Starts().size(), 4u);
    EXPECT_TRUE(loader.block.Renewed("formatted_markers"));
}

TEST(LoadMarkers, APointLabelAloneEndsAtTheLargestDouble)
{
    const TestFolder folder;
    const std::string path = folder / "point.txt";
    WriteFile(path, "\xEF\xBB\xBF" "2.5\t2.5\tp\n");
    Loader loader(path);
    ASSERT_TRUE(loader.block.Start());
    ASSERT_TRUE(loader.block.Execute());
    EXPECT_EQ(loader.Text(), "2.5 1.7976931348623157e+308 p");
    EXPECT_EQ(loader.Starts(), std::vector<std::int64_t>{25000000});
}

TEST(LoadMarkers, LinesThatDoNotParseAreWarnedOfByNumber)
{
    const TestFolder folder;
    const std::string path = folder / "bad.txt";
    WriteFile(path, "1 2 a\n  # not a comment\n# a comment\n0.5\n3 4 caf\xC3\xA9\n5 6 b\n7 8 caf\xE9\n");
    Loader loader(path);
    ASSERT_TRUE(loader.block.Start());
    ASSERT_TRUE(loader.block.Execute());
    EXPECT_EQ(loader.block.messages,
              (std::vector<std::string>{"2: Error parsing file at line 2\n", "2: Error parsing file at line 4\n",
                                        "2: Line 7 of the marker file is not UTF-8 text: it is skipped\n"}));
    EXPECT_EQ(loader.Text(), "1 2 a;3 4 caf\xC3\xA9;5 6 b");
}

TEST(LoadMarkers, AnEncodingItCannotReadIsRefusedAndTriedAgain)
{
    const TestFolder folder;
    const std::string good = folder / "good.txt";
    const std::string wide = folder / "wide.txt";
    WriteFile(good, "1 2 a\n");
    WriteFile(wide, std::string("\xFF\xFE" "1\0 \0" "2\0", 8));
    Loader loader(good);
    ASSERT_TRUE(loader.block.Start());
    ASSERT_TRUE(loader.block.Execute());
    SetRunning(loader.block, true);
    ASSERT_TRUE(loader.block.SetString("filename", wide));
    EXPECT_FALSE(loader.block.Execute());
    EXPECT_EQ(MessagesWith(loader.block, "UTF-16 (LE) encoded files are not supported").size(), 1u);
    EXPECT_EQ(loader.Text(), "1 2 a");
    EXPECT_EQ(loader.Starts(), std::vector<std::int64_t>{10000000});
    // Converted in the meantime: the next activation reads it.
    WriteFile(wide, "7 8 w\n");
    ASSERT_TRUE(loader.block.Execute());
    EXPECT_EQ(loader.Text(), "7 8 w");
    WriteFile(wide, std::string("\x00\x00\xFE\xFF", 4));
    ASSERT_TRUE(loader.block.SetString("filename", wide));
    EXPECT_FALSE(loader.block.Execute());
    EXPECT_EQ(MessagesWith(loader.block, "UTF-32 (BE) encoded files are not supported").size(), 1u);
    SetRunning(loader.block, false);
}

TEST(LoadMarkers, FilesItCannotOpenGiveNothingWithoutAMessage)
{
    const TestFolder folder;
    const std::string directory = folder / "d\xE9\xFF";
    const std::string fifo = folder / "fifo.txt";
    ::mkdir(directory.c_str(), 0700);
    ::mkfifo(fifo.c_str(), 0600);
    for (const std::string& path : {std::string(), folder / "missing.txt", directory, fifo}) {
        Loader loader(path);
        ASSERT_TRUE(loader.block.Start());
        ASSERT_TRUE(loader.block.Execute());
        EXPECT_TRUE(loader.Starts().empty()) << path;
        EXPECT_EQ(loader.Text(), "");
        EXPECT_TRUE(loader.block.messages.empty()) << path;
    }
}

TEST(LoadMarkers, RandomBytesEndTheReading)
{
    const TestFolder folder;
    const std::string path = folder / "random.txt";
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    WriteFile(path, bytes);
    Loader loader(path);
    ASSERT_TRUE(loader.block.Start());
    ASSERT_TRUE(loader.block.Execute());
    EXPECT_TRUE(loader.block.Renewed("output_markers"));
}

}  // namespace load_markers_test
