// The texts read from the test plug-ins: parameter names trimmed, labels,
// and program names longer than the interface's 24 characters read whole,
// by selection before version 2 and by index from version 2.
#include "catalogs/steinberg/vst/vst_plugin_texts.h"

#include <gtest/gtest.h>

#include "catalogs/steinberg/testing/held_plugin.h"

namespace vst_plugin_texts_test {

using namespace Qev::steinberg::vst;
using Qev::steinberg::testing::HeldPlugin;
using Qev::steinberg::testing::OwnerForTest;
using Ops = std::vector<std::int32_t>;

TEST(VstPluginTexts, ParameterNamesTrimmedAndLabels)
{
    HeldPlugin held("gain");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    const char* names[] = {"Gain", "Tone", "Mix"};
    const char* labels[] = {"dB", "", "%"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadTrimmedPluginText(plugin, effGetParamName, i), names[i]);
        EXPECT_EQ(ReadTrimmedPluginText(plugin, effGetParamLabel, i), labels[i]);
    }
    EXPECT_EQ(ReadTrimmedPluginText(plugin, effGetParamName, 7), "");
    // A text that fills the whole buffer is cut before its last byte.
    EXPECT_EQ(ReadPluginText(plugin, effGetParamDisplay, 0), std::string(kPluginTextBuffer - 1, 'x'));
}

TEST(VstPluginTexts, ProgramNamesByVersion)
{
    const struct {
        const char* variant;
        Ops calls;
    } rows[] = {
        {"vst1", {effSetProgram, effGetProgramName, effSetProgram, effGetProgramName, effSetProgram}},
        {"gain", {effGetProgramNameIndexed, effGetProgramNameIndexed}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        HeldPlugin held(row.variant);
        OwnerForTest owner;
        VstPlugin plugin(held.path, owner);
        const int mark = held.Mark();
        EXPECT_EQ(ReadProgramNames(plugin),
                  (std::vector<std::string>{"Unity", "Half gain for the quieter second program"}));
        EXPECT_EQ(held.OpcodesSince(mark), row.calls);
        EXPECT_EQ(plugin.Dispatch(effGetProgram), 0);
    }
}

}  // namespace vst_plugin_texts_test
