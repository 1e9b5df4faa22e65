// VST plug-ins that answer the scan's first questions and do their harm one
// call later (testing/test_plugin.cpp, QEV_TP_HARM and the counts), through
// the real query, console and editor processes over a kernel folder of the
// test's own: QevQuery lists the catalog and names each file the scan refused
// with its reason; QevConsole on a patch of the plug-in refuses it at load
// naming the file, or ends with the signal and one line on its standard
// error naming the block, the call and the file; QevraGUI opens each patch
// and stays up, but for the plug-in whose entry crashes in any process but
// the scanner's, which ends it with the same line as the block is made.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sdk/testing/harmful_plugin_rows.h"

namespace vst_harmful_plugins_test {

namespace fs = std::filesystem;
using Qev::testing::HarmRow;
using Qev::testing::PluginScanRuns;

constexpr HarmRow kRows[] = {
    {"huge_params", "the number of its parameters is 2147483647, past the limit of 16384", 0, nullptr},
    {"many_pins", "the number of its inputs is 1000000, past the limit of 256", 0, nullptr},
    {"crash_process", nullptr, SIGSEGV, "Execute"},
    {"abort_process", nullptr, SIGABRT, "Execute"},
    {"long_name", "it crashed in the plug-in scanner (signal 11", 0, nullptr},
    {"outside_scanner", nullptr, SIGSEGV, "Create"},
    // Values read back at Stop past their bounds: forced within them and said.
    {"nan_read_back", nullptr, 0, nullptr, 249,
     "reported an error in Stop: The VST plugin reports for the parameter Gain the out-of-bounds value nan; forcing "
     "it to 0.000000"},
    {"huge_read_back", nullptr, 0, nullptr, 249,
     "reported an error in Stop: The VST plugin reports for the parameter Gain the out-of-bounds value "
     "1000000015047466219876688855040.000000; forcing it to 1.000000"},
};

class VstHarm : public Qev::testing::HarmTable<VstHarm> {
protected:
    static void SetUpTestSuite()
    {
        Prepare("Steinberg", [](PluginScanRuns& runs) {
            for (const HarmRow& row : kRows)
                runs.Copy(std::string(QEV_VST_TEST_PLUGINS) + "/Qev" + row.plugin + ".so",
                          std::string("vst/") + row.plugin + ".so");
            runs.WriteMachineSettings(PluginScanRuns::TextKey("SOFTWARE\\VST", "VSTPluginsPath", runs / "vst"));
        });
    }
};

TEST_P(VstHarm, NoHostGoesDownUnnamed)
{
    const HarmRow& row = GetParam();
    // The gallery's patch with the plug-in's block in place of the gain one.
    const std::string patch = *s_runs / (std::string(row.plugin) + ".qevx");
    fs::rename(s_runs->Patch("vst_demo.qevx", "class-id=\"gain\"", std::string("class-id=\"") + row.plugin + "\""),
               patch);
    Qev::testing::ExpectNoHostGoesDownUnnamed(*s_runs, *s_query, row,
                                              {"Steinberg", row.plugin, "The VST plug-in \"", "gain"},
                                              *s_runs / "vst" + "/" + row.plugin + ".so", patch);
}

INSTANTIATE_TEST_SUITE_P(Table, VstHarm, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.plugin); });

}  // namespace vst_harmful_plugins_test
