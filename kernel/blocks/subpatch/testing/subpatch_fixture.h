#pragma once
// Runs patches with subpatches in tests: kernel blocks and the blocks of this
// folder made over the patch-model fakes, a kernel that makes the kernel's
// engines, and an outer engine that runs on the test's thread, one pass per
// call, on a clock whose time the test sets.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/blocks/testing/probe_block.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/testing/fake_kernel.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IEngine.h"
#include "qev/IEngineNesting.h"
#include "qev/IKernel.h"

namespace Qev::testing {

// The kernel as far as blocks and engines ask: it also makes the kernel's engines.
class EngineKernel final : public FakeKernel {
public:
    using FakeKernel::FakeKernel;
    IEngine* CreateEngine() override;
};

class SubpatchFixture {
public:
    SubpatchFixture();
    ~SubpatchFixture();

    // A new patch (the outer one, or one to put in a subpatch).
    CPatchImpl* NewPatch();
    // A block of a kernel class (or "probe") added to the patch under the label.
    IBlockOperations* Add(CPatchImpl* patch, const std::string& classID, const std::string& label);
    template <class T>
    T* AddAs(CPatchImpl* patch, const std::string& classID, const std::string& label)
    {
        return dynamic_cast<T*>(Add(patch, classID, label));
    }
    void Link(CPatchImpl* patch, IBlockOperations* from, const char* outputID, IBlockOperations* to,
              const char* inputID);
    // Sets a parameter from its text form through the patch.
    bool SetParameter(CPatchImpl* patch, IBlockOperations* block, const char* id, const std::string& text);

    // Initialise, check and start the patch on an engine that runs each pass
    // when asked; Stop and de-initialise.
    bool StartPatch(CPatchImpl* patch);
    bool Pass(std::int32_t kind);
    void StopPatch();
    // The engine that StartPatch made, until StopPatch.
    IEngine* Engine() const { return m_engine.get(); }

    // The value's text form; a string parameter's own text.
    static std::string ParameterText(IBlockOperations* block, const char* id);
    std::vector<std::string> Messages(std::int32_t level) const;

    // The kernel blocks' string table and datatypes.
    BlockFixture blocks;
    FakePatchServices& services = blocks.services;
    EngineKernel kernel{&services};
    ManualClock& clock = blocks.clock;

private:
    std::map<std::string, std::unique_ptr<FakeBlockClass>> m_classes;
    std::vector<counted<CPatchImpl>> m_patches;
    std::vector<counted<IBlockOperations>> m_blocks;
    counted<IEngine> m_engine;
};

}  // namespace Qev::testing
