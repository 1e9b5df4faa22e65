#pragma once
// A test plug-in held open by the test for the whole case, so that its log
// outlives the host's own opening and closing of the library, with the log
// emptied at the start, and a block of the test that owns the plug-in.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/steinberg/testing/test_plugin_log.h"
#include "catalogs/steinberg/vst/vst_plugin.h"

namespace Qev::steinberg::testing {

inline std::string TestPluginPath(const std::string& variant)
{
    return std::string(QEV_VST_TEST_PLUGINS) + "/Qev" + variant + ".so";
}

class HeldPlugin {
public:
    explicit HeldPlugin(const std::string& variant) : path(TestPluginPath(variant))
    {
        m_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_library, nullptr) << ::dlerror();
        if (!m_library)
            return;
        log = reinterpret_cast<LogAccess>(::dlsym(m_library, kLogAccessName))();
        log->count = 0;
        log->entry = nullptr;
        log->entryVersionAnswer = 0;
        log->idles = 0;
        log->idlesAfterClose = 0;
        log->midiEvents = 0;
    }
    ~HeldPlugin()
    {
        if (m_library)
            ::dlclose(m_library);
    }
    HeldPlugin(const HeldPlugin&) = delete;
    HeldPlugin& operator=(const HeldPlugin&) = delete;

    // The opcodes of the calls logged since the mark.
    std::vector<std::int32_t> OpcodesSince(int mark) const
    {
        std::vector<std::int32_t> opcodes;
        for (int i = mark; i < std::min(log->count.load(), TestPluginLog::kMaxCalls); ++i)
            opcodes.push_back(log->calls[i].opcode);
        return opcodes;
    }
    int Mark() const { return log->count.load(); }

    const std::string path;
    TestPluginLog* log = nullptr;

private:
    void* m_library = nullptr;
};

class OwnerForTest : public vst::VstPluginOwner {
public:
    float HostSampleRate() const override { return sampleRate; }
    std::int32_t HostBlockSize() const override { return blockSize; }
    void OnAutomate(std::int32_t index, float value) override { automated.emplace_back(index, value); }

    float sampleRate = 48000.0f;
    std::int32_t blockSize = 512;
    std::vector<std::pair<std::int32_t, float>> automated;
};

}  // namespace Qev::steinberg::testing
