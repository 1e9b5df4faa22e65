#include "catalogs/patch_storage_qevx/relative_paths.h"

#include <gtest/gtest.h>

namespace Qev::qevx {
namespace relative_paths_test {

TEST(RelativePathsTest, NamesAreWrittenRelativeToThePatchFolder)
{
    struct Case {
        const char* value;
        const char* folder;
        const char* written;
    };
    const Case cases[] = {
        {"/a/b/c.wav", "/a/x", "../b/c.wav"},                                // a sibling folder
        {"/patches/media/clip.avi", "/patches/demo", "../media/clip.avi"},   //
        {"/work/p/clip.avi", "/work/p", "clip.avi"},                         // the patch folder itself
        {"/work/p", "/work/p", "."},                                         // the folder: "."
        {"/work/p/./sub/x", "/work/./p", "sub/x"},                           // "." components ignored
        {"/other/x.wav", "/work/p/q", "../../../other/x.wav"},               // far away
        {"clip.avi", "/work/p", "clip.avi"},                                 // no root: unchanged
        {"../media/clip.avi", "/work/p", "../media/clip.avi"},               //
        {"/Work/P/clip.avi", "/work/p", "../../Work/P/clip.avi"},            // names compare case-sensitively
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRelativeName(c.value, c.folder), c.written) << c.value << " in " << c.folder;
}

TEST(RelativePathsTest, StoredNamesBecomeAbsoluteAgainstThePatchFolder)
{
    struct Case {
        const char* stored;
        const char* folder;
        const char* read;
    };
    const Case cases[] = {
        {"../media/clip.avi", "/work/patches", "/work/media/clip.avi"},
        {"clip.avi", "/work/patches", "/work/patches/clip.avi"},
        {"./sub/../clip.avi", "/work/patches", "/work/patches/clip.avi"},
        {"/abs/clip.avi", "/work/patches", "/abs/clip.avi"},  // a root stays
        {".", "/work/patches", "/work/patches"},
        {"..", "/work/patches", "/work"},
        {"../..", "/work", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeAbsoluteName(c.stored, c.folder), c.read) << c.stored;
}

TEST(RelativePathsTest, ParentFolder)
{
    EXPECT_EQ(ParentFolder("/work/p/x.qevx"), "/work/p");
    EXPECT_EQ(ParentFolder("x.qevx"), "");
    EXPECT_EQ(ParentFolder(""), "");
}

}  // namespace relative_paths_test
}  // namespace Qev::qevx
