#include "kernel/core/block_access.h"

#include <string>

#include <gtest/gtest.h>

#include "kernel/core/testing/fake_objects.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev {
namespace {

using testing::FakeBlock;
using testing::FakeBlockClass;
using testing::FakePatchServices;

class BlockAccessTest : public ::testing::Test {
protected:
    BlockAccessTest() : block(new FakeBlock(services, blockClass))
    {
        block->AddRef();
        block->InitInstance(nullptr, nullptr, nullptr);  // declares the pins
    }
    ~BlockAccessTest() override { block->Release(); }

    const IBlock* ConstBlock() const { return block; }

    FakePatchServices services;
    FakeBlockClass blockClass{"viewer"};
    FakeBlock* block;
};

TEST_F(BlockAccessTest, GetsTheSignatureAndItsCollections)
{
    const auto signature = GetBlockSignature(block);
    ASSERT_TRUE(signature);
    EXPECT_EQ(GetBlockSignature(ConstBlock()).get(), signature.get());
    EXPECT_EQ(GetBlockInputs(block).get(), signature->GetInputs());
    EXPECT_EQ(GetBlockOutputs(ConstBlock()).get(), signature->GetOutputs());
    EXPECT_EQ(GetBlockParameters(block).get(), signature->GetParameters());
    EXPECT_EQ(GetBlockSyncInPinSignature(block).get(), signature->GetSyncInSignature());
    EXPECT_EQ(GetBlockSyncOutPinSignature(ConstBlock()).get(), signature->GetSyncOutSignature());
}

struct PinCase {
    const char* kind;
    const char* id;
    bool exists;
};

class BlockPinAccessTest : public BlockAccessTest, public ::testing::WithParamInterface<PinCase> {
protected:
    // (Get signature, Find signature, Get pin, Find pin) of the case's kind.
    std::array<const void*, 2> FindBoth(const std::string& id)
    {
        const std::string kind = GetParam().kind;
        if (kind == "input")
            return {FindBlockInputSignature(block, id).get(), FindBlockInputPin(ConstBlock(), id).get()};
        if (kind == "output")
            return {FindBlockOutputSignature(ConstBlock(), id).get(), FindBlockOutputPin(block, id).get()};
        return {FindBlockParameterSignature(block, id).get(), FindBlockParameterPin(block, id).get()};
    }
    std::array<const void*, 2> GetBoth(const std::string& id)
    {
        const std::string kind = GetParam().kind;
        if (kind == "input")
            return {GetBlockInputSignature(ConstBlock(), id).get(), GetBlockInputPin(block, id).get()};
        if (kind == "output")
            return {GetBlockOutputSignature(block, id).get(), GetBlockOutputPin(ConstBlock(), id).get()};
        return {GetBlockParameterSignature(block, id).get(), GetBlockParameterPin(block, id).get()};
    }
};

TEST_P(BlockPinAccessTest, GetReportsWhatFindGivesAsNull)
{
    const PinCase& c = GetParam();
    const auto found = FindBoth(c.id);
    if (c.exists) {
        EXPECT_NE(found[0], nullptr);
        EXPECT_NE(found[1], nullptr);
        EXPECT_EQ(GetBoth(c.id), found);
    } else {
        EXPECT_EQ(found[0], nullptr);
        EXPECT_EQ(found[1], nullptr);
        EXPECT_NE(testing::ThrownText([&] { GetBoth(c.id); }).find("not found"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BlockPinAccessTest,
                         ::testing::Values(PinCase{"input", "a", true}, PinCase{"input", "A", false},
                                           PinCase{"output", "out", true}, PinCase{"output", "a", false},
                                           PinCase{"parameter", "gain", true},
                                           PinCase{"parameter", "missing", false}));

TEST_F(BlockAccessTest, InPlaceInputsFollowTheOutputsInPlaceIds)
{
    const auto signature = GetBlockSignature(block);
    // Output "same" reuses the buffer of input "follow".
    EXPECT_TRUE(IsInplaceInput(GetBlockInputSignature(block, "follow").get(), signature.get()));
    EXPECT_FALSE(IsInplaceInput(GetBlockInputSignature(block, "a").get(), signature.get()));
}

TEST_F(BlockAccessTest, ReachesTheKernelsSchedulingInfo)
{
    const auto scheduling = GetBlockSchedulingInfoImpl(block);
    ASSERT_TRUE(scheduling);
    EXPECT_EQ(scheduling.get(), block->GetSchedulingInfo());
    EXPECT_EQ(GetBlockSchedulingInfoImpl(ConstBlock()).get(), scheduling.get());
    testing::FakeObject<IBlock> notABlock;  // no block operations
    notABlock.AddRef();
    EXPECT_FALSE(GetBlockSchedulingInfoImpl(&notABlock));
}

TEST_F(BlockAccessTest, AsyncModeIsZeroUntilSet)
{
    EXPECT_EQ(GetBlockAsyncMode(block), 0);
    SetBlockAsyncMode(block, 2);
    EXPECT_EQ(GetBlockAsyncMode(block), 2);
    EXPECT_EQ(block->GetSchedulingInfo()->GetAsyncMode(), 2);
    // Without the kernel's scheduling info nothing is stored.
    testing::FakeObject<IBlock> notABlock;
    notABlock.AddRef();
    EXPECT_EQ(testing::ThrownText([&] { SetBlockAsyncMode(&notABlock, 1); }), "Invalid type cast.\n");
}

TEST_F(BlockAccessTest, GuardedCastsCheckTheType)
{
    IObject* object = block;
    EXPECT_EQ(GuardedCast<IBlock>(object), static_cast<IBlock*>(block));
    EXPECT_EQ(testing::ThrownText([&] { GuardedCast<ISubpatchBlock>(object); }), "Invalid type cast.\n");
    const IObject* constant = block;
    EXPECT_NE(GuardedCast<IBlockOperations>(constant), nullptr);
}

}  // namespace
}  // namespace Qev
