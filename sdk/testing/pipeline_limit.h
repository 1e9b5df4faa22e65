#pragma once
// The bound of a transfer block's "pipeline_length", for the tests of the
// blocks that keep frames in flight (the GPU and CUDA transfers): a length
// past the shared limit is refused by the parameter's domain; stored without
// it (a patch file of before the bound), Init fails at once naming the
// parameter and the limit, so that no frame is made or held for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// The block with its inputs fed, not started.
inline void ExpectPipelinePastTheLimitRefused(DrivenBlock& block)
{
    ASSERT_TRUE(block.SetBool("pipelined_mode", true));
    EXPECT_FALSE(block.SetInt("pipeline_length", 2147483647));
    EXPECT_FALSE(block.SetInt("pipeline_length", limits::kMaxPipelineStages + 1));
    EXPECT_TRUE(block.SetInt("pipeline_length", limits::kMaxPipelineStages));
    dynamic_cast<IInt*>(Pins(block.Block()).GetParameters()->GetItem("pipeline_length")->GetDatatype())
        ->SetValue(2147483647);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(block.Start());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.back().find("The parameter \"pipeline_length\" is 2147483647, past the limit of " +
                                         std::to_string(limits::kMaxPipelineStages)),
              std::string::npos)
        << block.messages.back();
    block.Finish();
}

}  // namespace Qev::testing
