#pragma once
// The mixers of the test program: the scripted mixer layer of the module's
// implementation part, installed with the mixers a test describes, and the
// virtual names that the kernel's device map gives them.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/system/devices/mixer_layer.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system::testing {

inline constexpr const char* kMixerClass = "mixer_device";

// Installs the mixers in place of the machine's; what the test asks of them.
inline IScriptedMixers& ScriptMixers(const std::vector<ScriptedMixer>& mixers)
{
    static const ScriptMixersFunction script = [] {
        // A device of another class loads the implementation part without
        // enumerating the mixers.
        Qev::testing::Services().CreateDevice("system", "serial_device", "");
        void* part = ::dlopen(QEV_SYSTEM_IMPLEMENTATION, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(part, nullptr) << ::dlerror();
        return part ? reinterpret_cast<ScriptMixersFunction>(::dlsym(part, kScriptMixersExport)) : nullptr;
    }();
    EXPECT_NE(script, nullptr);
    return *script(mixers);
}

// The virtual name stands for the mixer of the physical id.
inline void MapMixer(const char* virtualID, const char* physicalID)
{
    Qev::testing::TestKernel().GetDeviceMapper()->MapVirtualDevice("system", kMixerClass, physicalID, virtualID);
}

inline ScriptedMixerControl Fader(const char* name, const char* shortName = "")
{
    return {MixerControlKind::kFader, name, shortName};
}
inline ScriptedMixerControl Switch(const char* name, const char* shortName = "")
{
    return {MixerControlKind::kSwitch, name, shortName};
}
inline ScriptedMixerControl Other(const char* name) { return {MixerControlKind::kOther, name}; }

}  // namespace Qev::system::testing
