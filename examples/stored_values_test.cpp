// Stored values that a block does not keep, run by QevConsole as a user runs
// a patch: gallery examples with one stored value changed to one that the
// block refuses, replaces or falls back from (and a patch written by hand
// with its parameters only), each run for a moment with the kernel log on
// the console. Each gives the block's one warning naming the parameter, the
// stored value and the value used instead, and the run still ends with 0.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "examples/device_map_kernel.h"

namespace stored_values_test {

using tqc::testing::TestFolder;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The document with the <tag> of the parameter `id` of the first block of
// class `classID` replaced by `text` (the element written afresh when the
// parameter has it empty, "<tag/>").
std::string WithParameterElement(std::string document, const std::string& classID, const std::string& id,
                                 const std::string& tag, const std::string& text)
{
    const std::size_t block = document.find("class-id=\"" + classID + "\"");
    EXPECT_NE(block, std::string::npos) << classID;
    const std::size_t parameter = document.find("id=\"" + id + "\"", block);
    EXPECT_NE(parameter, std::string::npos) << id;
    if (block == std::string::npos || parameter == std::string::npos)
        return document;
    const std::size_t end = document.find("</Parameter>", parameter);
    const std::size_t open = document.find("<" + tag, parameter);
    EXPECT_LT(open, end) << id << " has no " << tag;
    const std::size_t empty = document.find("<" + tag + "/>", parameter);
    const std::string element = "<" + tag + ">" + text + "</" + tag + ">";
    if (empty == open)
        return document.replace(open, tag.size() + 3, element);
    const std::size_t close = document.find("</" + tag + ">", open) + tag.size() + 3;
    return document.replace(open, close - open, element);
}

std::string WithValue(std::string document, const std::string& classID, const std::string& id,
                      const std::string& value)
{
    return WithParameterElement(std::move(document), classID, id, "Value", value);
}

std::string Example(const std::string& name) { return ReadAll(std::string(QEV_EXAMPLES) + "/" + name); }

// A wave file of the header alone: no sample.
void WriteEmptyWave(const std::string& path)
{
    SF_INFO format{};
    format.samplerate = 44100;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
}

// The AM patch of the README's way of writing a patch: the converter's
// parameters alone, no pins.
constexpr const char* kHandWrittenAm = R"(<?xml version="1.0" encoding="UTF-8"?>
<MainPatch version="6">
  <Patch>
    <Blocks>
      <Block id="1" catalog="kernel" class-id="double_generator" label="level">
        <Parameters>
          <Parameter catalog="kernel" class-id="double" id="value"><Value>0.5</Value></Parameter>
        </Parameters>
      </Block>
      <Block id="2" catalog="base" class-id="scalar_to_audio_conversion" label="am">
        <Parameters>
          <Parameter catalog="kernel" class-id="int" id="Modulation_type"><Value>1</Value></Parameter>
          <Parameter catalog="kernel" class-id="double" id="Carrier_freq"><Value>880</Value></Parameter>
          <Parameter catalog="kernel" class-id="double" id="Carrier_frequency"><Value>440</Value></Parameter>
        </Parameters>
      </Block>
    </Blocks>
    <Links>
      <Link>
        <Pin type="source" block="1" id="output"/>
        <Pin type="target" block="2" id="input_scalar" target_type="input"/>
      </Link>
    </Links>
  </Patch>
</MainPatch>
)";

struct Case {
    const char* name;
    // The patch's document, given the test's folder.
    std::function<std::string(const TestFolder&)> document;
    // The text of the one warning (a part of it), and the environment.
    std::string warning;
    std::vector<std::pair<const char*, const char*>> environment;
    // The devices the console's kernel folder maps (none: the build's folder).
    std::vector<examples::MappedDevice> devices = {};
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string CustomFilter(const std::string& shape, const std::string& items)
{
    std::string document = WithValue(Example("auditory_demo.qevx"), "filter_bank", "filter", "0");
    document = WithParameterElement(document, "filter_bank", "custom_filter", "InitInfo", shape);
    return WithValue(document, "filter_bank", "custom_filter", items);
}

constexpr const char* kCustomRefused =
    "of parameter \"custom_filter\" is not kept (the custom filter must be a matrix of 10 columns and at least one "
    "row of finite numbers, B0 (the seventh) not 0); \"";

const Case kCases[] = {
    // (Its parameters alone, all the block's, say nothing: readme_commands_test.cpp.)
    {"a block written by hand that names a parameter the block lacks is declared afresh with its values",
     [](const TestFolder&) { return std::string(kHandWrittenAm); },
     "Block base::scalar_to_audio_conversion: the stored signature, refused in method InitInstance, is declared "
     "afresh with its values: the block has no parameter \"Carrier_frequency\"", {}},
    {"a custom filter with a NaN gives way to the built-in bank",
     [](const TestFolder&) { return CustomFilter("1x10", "1 2 3 4 5 6 1 nan 0.5 0"); }, kCustomRefused, {}},
    {"a custom filter of 0 rows gives way to the built-in bank",
     [](const TestFolder&) { return CustomFilter("0x10", ""); }, kCustomRefused, {}},
    {"a custom filter of 11 columns gives way to the built-in bank",
     [](const TestFolder&) { return CustomFilter("1x11", "1 2 3 4 5 6 1 2 0.5 0 9"); }, kCustomRefused, {}},
    {"a near plane of 0 gives way to its default",
     [](const TestFolder&) { return WithValue(Example("3d_demo.qevx"), "glDraw", "ZNear", "0"); },
     "the stored value \"0\" of parameter \"ZNear\" is not kept (Near clipping plane coordinate must be greater "
     "than zero); \"1\" is used instead", {}},
    {"a graph range bound that is not a number gives way to its default",
     [](const TestFolder&) {
         return WithValue(Example("graphs_demo.qevx"), "scalar_value_vs_sample_graph_overlay", "y_axis_range_min", "nan");
     },
     "the stored value \"nan\" of parameter \"y_axis_range_min\" is not kept (a range bound must be a finite "
     "number); \"0\" is used instead", {}},
    {"an infinite graph range bound gives way to its default",
     [](const TestFolder&) {
         return WithValue(Example("graphs_demo.qevx"), "scalar_value_vs_sample_graph_overlay", "y_axis_range_max", "inf");
     },
     "the stored value \"inf\" of parameter \"y_axis_range_max\" is not kept (a range bound must be a finite "
     "number); \"1\" is used instead", {}},
    {"a frame rate that is not a number gives way to the default",
     [](const TestFolder&) { return WithValue(Example("ids_demo.qevx"), "IDSGberrab", "fps", "nan"); },
     "The stored value of parameter \"fps\" of block \"camera\" lies outside its domain and is not kept: \"nan\"; "
     "\"25\" is used instead.",
     {{"QEV_IDS_SIMULATED", "1"}},
     {{"IDS", "ids_grabber", "1", "camera"}}},
    {"JPEG colour frames give way to 24-bit RGB",
     [](const TestFolder&) {
         return WithValue(Example("openni2_demo.qevx"), "OpenNI20Extractor", "Image_Format", "3");
     },
     "the stored value \"3\" of parameter \"Image_Format\" is not kept (JPEG frames are not decoded); \"4\" is "
     "used instead",
     {{"QEV_RGBD_SIMULATED", "1"}, {"QEV_OPENNI2_EXTRA_URIS", "Dummy"}}},
    {"an impulse response of no sample gives silence, said",
     [](const TestFolder& folder) {
         const std::string response = folder / "empty_ir.wav";
         WriteEmptyWave(response);
         return WithValue(Example("convolution_demo.qevx"), "block_convolution", "IR_filename", response);
     },
     "of parameter \"IR_filename\" is not kept (the impulse response file holds no sample); a response of no "
     "sample, which gives silence is used instead", {}},
};

class StoredValueNotKept : public ::testing::TestWithParam<Case> {};

TEST_P(StoredValueNotKept, TheConsoleRunLogsOneWarningWithBothValues)
{
    const Case& c = GetParam();
    const TestFolder folder;
    std::vector<std::unique_ptr<tqc::testing::ScopedEnv>> environment;
    for (const auto& [name, value] : c.environment)
        environment.push_back(std::make_unique<tqc::testing::ScopedEnv>(name, value));
    const std::string patch = folder / "patch.qevx";
    std::ofstream(patch, std::ios::binary) << c.document(folder);
    std::vector<std::string> command = {QEV_CONSOLE, patch, "--nowindow", "--console-log", "--max-execution-time", "3"};
    if (!c.devices.empty())
        command.push_back("--kernel=" + examples::KernelWithDeviceMap(folder / "kernel", QEV_KERNEL_LIBRARY, c.devices));
    tqc::testing::TestProcess run(command, folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    const std::string out = run.Out();
    std::size_t found = 0;
    for (std::size_t at = out.find(c.warning); at != std::string::npos; at = out.find(c.warning, at + 1))
        ++found;
    EXPECT_EQ(found, 1u) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredValueNotKept, ::testing::ValuesIn(kCases));

}  // namespace stored_values_test
