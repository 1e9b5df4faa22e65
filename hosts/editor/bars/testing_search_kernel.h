#pragma once
// SearchKernelTest: the real kernel for the search bar's tests.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "kernel/core/counted_ref.h"
#include "qev/IBlockOperations.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"

namespace qev::editor::testing {

// The real kernel in a kernel folder where the patch storage and the base
// catalogs are registered, with a patch to put blocks in.
class SearchKernelTest : public EditorKernelTest {
 protected:
    CEditorKernel kernel{console};
    Qev::counted_ref<Qev::IPatch> patch;
    std::vector<Qev::counted_ref<Qev::IBlock>> blocks;

    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_BASE_MATH_MODULE})
            s_folder->Register(module);
    }
    void SetUp() override
    {
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        patch = Qev::counted_ref<Qev::IPatch>(kernel.GetKernel()->CreatePatch());
    }
    void TearDown() override
    {
        blocks.clear();
        patch = {};
        kernel.Shutdown();
    }
    Qev::IBlock* Add(const char* catalogID, const char* classID, const char* label)
    {
        Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock(catalogID, classID));
        dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), label);
        blocks.push_back(block);
        return block.get();
    }
};

}  // namespace qev::editor::testing
