#include "kernel/blocks/special_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/patch_storage_class_impl.h"
#include "kernel/patch/testing/fake_patch_storage.h"

namespace Qev::testing {
namespace special_folder_test {

TEST(WideToString, AsciiNonAsciiAndInvalidCodePoints)
{
    EXPECT_EQ(WideToString(L""), "");
    EXPECT_EQ(WideToString(L"/patches/demo.qevx"), "/patches/demo.qevx");
    EXPECT_EQ(WideToString(L"caf\u00e9 \u20ac \U0001F600"), "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
    EXPECT_EQ(WideToString(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
}

TEST(FolderOfPathname, IsTheParentOfThePath)
{
    EXPECT_EQ(FolderOfPathname("/patches/demo.qevx"), "/patches");
    EXPECT_EQ(FolderOfPathname("demo.qevx"), "");
    EXPECT_EQ(FolderOfPathname(""), "");
    EXPECT_EQ(FolderOfPathname("/patches/./demo.qevx"), "/patches");
    EXPECT_EQ(FolderOfPathname("/patches/sub/../demo.qevx"), "/patches");
    EXPECT_EQ(FolderOfPathname("/demo.qevx"), "/");
}

// The kernel folder as the block outputs it: no "." step, no separator at
// the end.
TEST(PlainFolder, DropsDotStepsAndTheSeparatorAtTheEnd)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/qevra/bin/.", "/opt/qevra/bin"}, {"/opt/qevra/bin/", "/opt/qevra/bin"},
        {"/opt/./qevra//bin", "/opt/qevra/bin"}, {"/", "/"}, {"", ""}, {"bin/.", "bin"},
    };
    for (const auto& [folder, plain] : cases)
        EXPECT_EQ(PlainFolder(folder), plain) << folder;
}

class SpecialFolderTest : public ::testing::Test {
protected:
    SpecialFolderTest()
    {
        FakePatchServices::StorageEntry entry;
        entry.catalogID = "base";
        entry.classID = "qevx";
        entry.storageClass.reset(new CPatchStorageClassImpl(nullptr, "qevx", "qevx", "", ".qevx", true, true, true));
        auto files = std::make_shared<FakePatchStorage::Files>();
        entry.create = [files](const OBJECT_CREATIONCTX* context) -> IPatchStorage* {
            return new FakePatchStorage(context, files, "QEVX");
        };
        fixture.services.storages.push_back(std::move(entry));
    }
    static IKernel* Kernel()
    {
        static int kernel = 0;
        return reinterpret_cast<IKernel*>(&kernel);
    }
    BlockFixture fixture;
    counted<CPatchImpl> patch{new CPatchImpl(&fixture.services, Kernel())};
};

TEST_F(SpecialFolderTest, PatchFolderOfASavedAndOfAnUnsavedPatch)
{
    IBlockOperations* block = fixture.Make("get_special_folder");
    EXPECT_TRUE(BlockFixture::HasKernelEvent(block, "patch-start"));
    ASSERT_TRUE(fixture.SetParameter(block, "folder_type", "1"));
    patch->AddBlock(block, "folder");
    ASSERT_TRUE(fixture.Prepare(block));
    ASSERT_TRUE(block->Execute());
    EXPECT_STREQ(dynamic_cast<IString*>(BlockFixture::Output(block, "folder"))->GetValue(), "");
    block->Stop();
    block->Done();

    patch->SavePatch("/patches/demo.qevx", nullptr, nullptr);
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.clock.now = 12;
    ASSERT_TRUE(block->Execute());
    IDatatype* folder = BlockFixture::Output(block, "folder");
    EXPECT_EQ(ValueText(folder), "/patches");
    EXPECT_EQ(folder->GetCreationTime(), 12);
}

TEST_F(SpecialFolderTest, ContinuousOutputRunsAtEveryTick)
{
    IBlockOperations* block = fixture.Make("get_special_folder");
    ASSERT_TRUE(fixture.SetParameter(block, "continuous_output", "1"));
    EXPECT_TRUE(BlockFixture::HasKernelEvent(block, "clock-tick"));
    EXPECT_FALSE(BlockFixture::HasKernelEvent(block, "patch-start"));
}

TEST_F(SpecialFolderTest, ABlockOutsideAPatchFailsItsInit)
{
    IBlockOperations* block = fixture.Make("get_special_folder");
    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(block));
    EXPECT_EQ(fixture.Messages(MESSAGE_LEVEL_ERROR).front(), "Invalid type cast.\n");
}

}  // namespace special_folder_test
}  // namespace Qev::testing
