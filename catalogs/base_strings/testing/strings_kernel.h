#pragma once
// The strings module in the kernel library, as a host reaches it: one kernel
// for the test program, with QevBaseStrings and the XML patch storage
// registered in a kernel folder of its own; blocks made by class id and driven
// through their life hooks on a clock the test sets, or run in patches by the
// kernel's engine.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/core/counted_ref.h"
#include "qev/IBlockOperations.h"
#include "qev/IEngine.h"
#include "qev/IKernel.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"

namespace Qev::strings::testing {

template <class T>
using Held = counted_ref<T>;

// The kernel of the test program (made on first use, ended at exit).
IKernel& TestKernel();
IKernelServices& Services();
const tqc::testing::TestFolder& KernelFolder();

IBlockSignatureOperations& Pins(IBlock* block);

// One block of catalog "base" made by class id, its inputs fed with datatypes
// the test sets, its outputs given objects as the engine gives them, and its
// messages and signature changes recorded.
class DrivenBlock final : public IKernelEventDispatcher::IMessageCallback,
                          public IKernelEventDispatcher::IBlockSignatureChangedCallback {
public:
    explicit DrivenBlock(const char* classID);
    ~DrivenBlock();
    DrivenBlock(const DrivenBlock&) = delete;
    DrivenBlock& operator=(const DrivenBlock&) = delete;

    IBlock* Block() const { return m_block.get(); }
    IBlockOperations& Operations() const;

    // Inputs: a new datatype of the kernel class on the input (outputs in place share it).
    IDatatype* Feed(const char* inputID, const char* classID);
    void FeedString(const char* inputID, const std::string& text);
    // Parameters, set as a user sets them; the block's answer.
    bool SetString(const char* id, const std::string& text);
    bool SetInt(const char* id, std::int32_t value);
    bool SetBool(const char* id, bool value);
    bool SetDouble(const char* id, double value);
    bool FireTrigger(const char* id);
    std::int32_t GetInt(const char* id);

    // Init, Check and Start (outputs without an object get one first); Init's answer, then the others'.
    bool Start();
    // One activation at a later clock time; Execute's answer.
    bool Execute();
    void Finish();

    IDatatype* Output(const char* id) const;
    std::string OutputString(const char* id = "output_string") const;
    std::vector<std::string> OutputList(const char* id) const;
    // Whether the output got a new value (creation time) since the last call.
    bool Renewed(const char* id);

    std::vector<std::string> messages;  // "<level>: <text>"
    int signatureChanges = 0;

    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override;
    void OnBlockSignatureChanged(const IObject*, const IBlockSignature*) override { ++signatureChanges; }

private:
    bool SetParameter(const char* id, const char* classID, const std::function<void(IDatatype*)>& fill);
    void ShareInPlace(const char* inputID);

    Held<IBlock> m_block;
    std::vector<Held<IDatatype>> m_datatypes;
    Qev::testing::ManualClock m_clock;
    Qev::testing::ManualEngineServices m_engine{m_clock};
    bool m_started = false;
    std::vector<std::pair<std::string, TIME>> m_seen;
};

// A patch run by the kernel's engine: blocks added by (catalog id, class id).
class RunningPatch {
public:
    RunningPatch();
    ~RunningPatch();
    IBlock* Add(const char* catalogID, const char* classID, const char* label);
    void Link(IBlock* from, const char* output, IBlock* to, const char* input);
    IPatch& Patch() const { return *m_patch.get(); }
    bool Start();
    void Stop();
    // Waits up to 20 s for the condition; its last answer.
    static bool WaitFor(const std::function<bool()>& condition);

private:
    Held<IPatch> m_patch;
    Held<IEngine> m_engine;
    bool m_running = false;
};

std::string StringOf(IBlock* block, const char* outputID);

}  // namespace Qev::strings::testing
