#pragma once
// Runs the kernel's own blocks in tests without an engine: blocks are made from
// the block table over the patch-model fakes, "linked" by handing an output's
// datatype object to an input, and driven through their life hooks on a manual
// clock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_engine.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {

class BlockFixture {
public:
    BlockFixture();
    ~BlockFixture();

    // A new block of the kernel class with a fresh signature, attached to the
    // fake engine (the patch is stopped until Prepare).
    IBlockOperations* Make(const std::string& classID);
    // The same with a signature and layout stored before (as a loaded patch
    // gives them), which the block checks instead of declaring its own.
    IBlockOperations* Make(const std::string& classID, IBlockSignature* stored, IBlockLayout* layout);
    // Classes whose signature needs init infos that the fakes cannot make.
    static bool NeedsInitInfos(const std::string& classID)
    {
        return classID == "doublematrix_generator" || classID == "intmatrix_generator";
    }
    // Gives the input the datatype object that an output of another block holds.
    static void Link(IBlockOperations* from, const char* outputID, IBlockOperations* to, const char* inputID);
    // Gives a pin a new datatype of the class, returned.
    IDatatype* Feed(IBlockOperations* block, const char* inputID, const char* classID);
    // An int matrix of the size and values (row by row) on the input.
    IDatatype* FeedIntMatrix(IBlockOperations* block, const char* inputID, int rows, int columns,
                             const std::vector<int>& values);
    IDatatype* GiveOutput(IBlockOperations* block, const char* outputID, const char* classID);

    bool Init(IBlockOperations* block) { return block->Init(&clock, &engineServices, 0, 0); }
    // Marks the patch running, then Init, Check and Start.
    bool Prepare(IBlockOperations* block)
    {
        Scheduling(block).SetRunState(1);
        Scheduling(block).SetActive(true);
        return Init(block) && block->Check() && block->Start();
    }
    // Sets a parameter the way the user does (hooks, then the value).
    bool SetParameter(IBlockOperations* block, const char* id, const std::string& text);

    static IBlockSignatureOperations& Pins(IBlockOperations* block)
    {
        return *dynamic_cast<IBlockSignatureOperations*>(block->GetSignature());
    }
    static IDatatype* Parameter(IBlockOperations* block, const char* id);
    static IDatatype* Output(IBlockOperations* block, const char* id);
    static IDatatype* Input(IBlockOperations* block, const char* id);
    static CBlockSchedulingInfoImpl& Scheduling(IBlockOperations* block);
    static bool HasKernelEvent(IBlockOperations* block, const char* eventID);
    // The texts posted at the level, in order.
    std::vector<std::string> Messages(std::int32_t level) const;
    // Forgets the posted messages and bitmap events.
    void ClearEvents();

    FakePatchServices services;
    FakeEngine engine;
    ManualClock clock;
    ManualEngineServices engineServices{clock};
    // Flags a new value on the input, as the engine does when one arrives.
    static void MarkNewValue(IBlockOperations* block, const char* inputID, bool changed = true);

private:
    // An output in place of the input carries the input's object, as the engine arranges.
    static void ShareInPlace(IBlockOperations* block, const char* inputID);
    std::vector<counted<IBlockOperations>> m_blocks;
    std::vector<counted<IDatatype>> m_datatypes;
    std::map<std::string, std::unique_ptr<FakeBlockClass>> m_classes;
};

}  // namespace Qev::testing
