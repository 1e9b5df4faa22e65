#pragma once
// What a test plug-in records of the host's calls, read by the tests
// through the plug-in's exported "qev_test_plugin_log".
#include <atomic>
#include <cstdint>

namespace Qev::steinberg::testing {

struct DispatcherCall {
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    float opt;
};

struct TestPluginLog {
    static constexpr int kMaxCalls = 4096;
    std::atomic<int> count{0};
    DispatcherCall calls[kMaxCalls];
    const char* entry = nullptr;          // the entry the host called
    std::intptr_t entryVersionAnswer = 0; // audioMasterVersion asked from inside the entry
    char vendor[80] = {};                 // audioMasterGetVendorString, as filled
    char product[80] = {};
    std::atomic<int> idles{0};
    std::atomic<int> idlesAfterClose{0};
    std::atomic<bool> editorOpen{false};
    std::atomic<int> midiEvents{0};       // events received through effProcessEvents
    std::int32_t deltaFrames[16] = {};    // of the first events received
    unsigned char midiBytes[16][3] = {};
    unsigned long parentWindow = 0;
    unsigned long editorWindow = 0;       // the plug-in's own child window
};

using LogAccess = TestPluginLog* (*)();
inline constexpr const char* kLogAccessName = "qev_test_plugin_log";

// The editor rectangle of the test plug-in with an editor.
inline constexpr int kEditorLeft = 0, kEditorTop = 0, kEditorWidth = 240, kEditorHeight = 130;

}  // namespace Qev::steinberg::testing
