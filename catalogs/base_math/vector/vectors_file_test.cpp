// The vectors file alone: rows and their offsets beyond 2 GiB, long lines,
// and the row numbers of the three out-of-bounds modes.
#include "catalogs/base_math/vector/vectors_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "catalogs/base_math/vector/vectors_from_file.h"
#include "common/files/test_folder.h"

namespace vectors_file_test {

using Qev::math::VectorsFile;
using ::testing::ElementsAre;
using tqc::testing::TestFolder;

// A sparse file: a first row, a hole of zero bytes (one row without a line
// end until the next one), and rows that start beyond 2 GiB.
TEST(VectorsFile, RowsBeyondTwoGibibytesAreReadAtTheirOffsets)
{
    const TestFolder folder;
    const std::string path = folder / "large.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string first = "1 2 3\n";
    const std::string beyond2 = "\n7 8 9\n";
    const std::string last = "-4 -5 -6";
    ASSERT_EQ(::pwrite(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(::pwrite(fd, beyond2.data(), beyond2.size(), 0x90000000LL), static_cast<ssize_t>(beyond2.size()));
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), 0x90000007LL), static_cast<ssize_t>(last.size()));
    ::close(fd);
    VectorsFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.ColumnCount(), 3);
    // "1 2 3", the hole up to the line feed, "7 8 9", and the last row
    // without a line end.
    ASSERT_EQ(file.RowCount(), 4);
    int values[3] = {};
    ASSERT_TRUE(file.ReadRow(2, values, 3));
    EXPECT_THAT(values, ElementsAre(7, 8, 9));
    ASSERT_TRUE(file.ReadRow(3, values, 3));
    EXPECT_THAT(values, ElementsAre(-4, -5, -6));
    ASSERT_TRUE(file.ReadRow(0, values, 3));
    EXPECT_THAT(values, ElementsAre(1, 2, 3));
    EXPECT_FALSE(file.ReadRow(4, values, 3));
    EXPECT_FALSE(file.ReadRow(-1, values, 3));
}

TEST(VectorsFile, LinesOfAnyLengthAreReadWhole)
{
    const TestFolder folder;
    for (std::size_t length : {1023u, 1024u, 1025u, 1024u + 8192u + 1u, 100000u}) {
        SCOPED_TRACE(length);
        const std::string line = std::string(length - 3, ' ') + "42\n";
        VectorsFile file;
        ASSERT_TRUE(file.Open(folder.Write("long.txt", line + "5 6\n" + line)));
        EXPECT_EQ(file.RowCount(), 3);
        int value = 0;
        ASSERT_TRUE(file.ReadRow(2, &value, 1));
        EXPECT_EQ(value, 42);
        ASSERT_TRUE(file.ReadRow(1, &value, 1));
        EXPECT_EQ(value, 5);
    }
}

TEST(VectorsFile, RowNumbersOutsideTheFile)
{
    using Block = Qev::CVectorsFromFileImpl<int, Qev::IIntMatrix, Qev::IIntMatrixInitInfo>;
    struct Case {
        std::int64_t row;
        std::int32_t mode;
        std::int64_t expected;
    };
    const Case cases[] = {{5, 0, 1}, {-1, 0, 3}, {-4, 0, 0}, {-9, 0, 3}, {4, 0, 0}, {9, 1, 3}, {-9, 1, 0},
                          {4, 2, -1}, {-1, 2, -1}, {2, 2, 2}, {7, 5, -1}, {1, 5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Block::RowFor(c.row, 4, c.mode), c.expected) << c.row << " " << c.mode;
}

}  // namespace vectors_file_test
