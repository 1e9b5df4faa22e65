#pragma once
// The scripted playback layer of the module's implementation part, for the
// test programs that link the kernel library: the scripted outputs "0" ..
// "3", mapped as "output 0" .. "output 3", and the layer installed in place
// of PortAudio's by the first wave output device made.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "catalogs/system/devices/scripted_playback.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::system::testing {

inline constexpr const char* kWaveOutputDevice = "wave_output_device";

inline std::string OutputName(int index) { return "output " + std::to_string(index); }

inline IScriptedPlayback& ScriptedPlayback()
{
    static IScriptedPlayback* playback = [] {
        for (int index = 0; index < 4; ++index)
            Qev::testing::TestKernel().GetDeviceMapper()->MapVirtualDevice(
                "system", kWaveOutputDevice, std::to_string(index).c_str(), OutputName(index).c_str());
        // The first device made loads the implementation part.
        Qev::testing::Held<IDevice> first(
            Qev::testing::Services().CreateDevice("system", kWaveOutputDevice, OutputName(0).c_str()));
        void* part = ::dlopen(QEV_SYSTEM_IMPLEMENTATION, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(part, nullptr) << ::dlerror();
        auto script = part ? reinterpret_cast<ScriptPlaybackFunction>(::dlsym(part, kScriptPlaybackExport)) : nullptr;
        EXPECT_NE(script, nullptr);
        return script ? script() : nullptr;
    }();
    return *playback;
}

}  // namespace Qev::system::testing
