// Stored and read values, run by QevConsole as a user runs a patch: gallery
// examples with one stored value changed to one that the block, the patch
// reader or a file reader refuses, replaces or falls back from (and a patch
// written by hand with its parameters only), and kernel properties files
// with one value changed, each run for a moment with the kernel log on the
// console. Each value the run does not keep gives one warning naming the
// parameter (and its block) or the property, the stored value and the value
// used instead; a value kept gives none, and is what the run took.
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
    // The console's options after the run's own, given the test's folder.
    std::function<std::vector<std::string>(const TestFolder&)> options = {};
    // What the run kept, checked given the test's folder once it ended.
    std::function<void(const TestFolder&)> kept = {};
    // The console's status: a block that failed a call ends the run with 249.
    int status = 0;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string CustomFilter(const std::string& shape, const std::string& items)
{
    std::string document = WithValue(Example("auditory_demo.qevx"), "filter_bank", "filter", "0");
    document = WithParameterElement(document, "filter_bank", "custom_filter", "InitInfo", shape);
    return WithValue(document, "filter_bank", "custom_filter", items);
}

// The kernel properties file that the console saves, with the bool property
// "patch_consistency_check" (saved as 1) stored as the text given.
std::string PropertiesWithConsistencyCheck(const TestFolder& folder, const std::string& text)
{
    const std::string saved = folder / "saved.qevl";
    tqc::testing::TestProcess save({QEV_CONSOLE, "--nowindow", "--num-repetitions", "0", "--save-properties", saved},
                                   folder / "save.out", folder / "save.err");
    EXPECT_TRUE(save.Started());
    EXPECT_EQ(save.Started() ? save.Wait() : -1, 0) << save.Err();
    std::string properties = ReadAll(saved);
    const std::string stored = "<name>patch_consistency_check</name>\n\t<value>1</value>";
    const std::size_t at = properties.find(stored);
    EXPECT_NE(at, std::string::npos) << properties;
    if (at != std::string::npos)
        properties.replace(at, stored.size(), "<name>patch_consistency_check</name>\n\t<value>" + text + "</value>");
    const std::string path = folder / "stored.qevl";
    std::ofstream(path, std::ios::binary) << properties;
    return path;
}

// A bool property stored as `text`: the run loads it and saves what it took.
Case BoolProperty(const char* text, const char* taken)
{
    const std::string refused = std::string("The stored value \"") + text +
                                "\" of kernel property \"patch_consistency_check\" is not kept (its type does not "
                                "read it); \"1\" is used instead";
    const bool isKept = std::string(text) == "1" || std::string(text) == "0" || std::string(text) == "+1" ||
                        std::string(text) == "+0" || std::string(text) == "-0";
    return {text,
            [](const TestFolder&) { return Example("math_demo.qevx"); },
            isKept ? std::string() : refused,
            {},
            {},
            [text = std::string(text)](const TestFolder& folder) {
                return std::vector<std::string>{"--load-properties", PropertiesWithConsistencyCheck(folder, text),
                                                "--save-properties", folder / "taken.qevl"};
            },
            [taken = std::string(taken)](const TestFolder& folder) {
                EXPECT_NE(ReadAll(folder / "taken.qevl")
                              .find("<name>patch_consistency_check</name>\n\t<value>" + taken + "</value>"),
                          std::string::npos);
            }};
}

// The blobs example with its mask read from a file holding the text.
std::string MaskFile(const TestFolder& folder, const std::string& text)
{
    const std::string mask = folder / "mask.txt";
    std::ofstream(mask, std::ios::binary) << text;
    return WithValue(Example("blobs_demo.qevx"), "doublematrix_from_file", "filename", mask);
}

// The classifier example with its histogram's sequence length as stored.
std::string HistogramLength(const std::string& value, const std::string& domain)
{
    const std::string document =
        WithParameterElement(Example("classifier_tools_demo.qevx"), "HistGenerator", "MaximumDimension", "Domain", domain);
    return WithValue(document, "HistGenerator", "MaximumDimension", value);
}

std::string CanvasColour(const std::string& value)
{
    return WithValue(Example("graphs_demo.qevx"), "scalar_value_vs_sample_graph_overlay", "canvas_fill_color", value);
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
    // The patch reader: a matrix's stored shape, its colours, a number that a
    // class declares the bound of.
    {"a matrix shape that its class does not read gives way to the class's own",
     [](const TestFolder&) { return CustomFilter("three by ten", "1 2 3 4 5 6 1 2 0.5 0"); },
     "The stored init info of parameter \"custom_filter\" of block \"bank\" is not kept: \"three by ten\" (its class "
     "does not read it); the class's own is used instead.", {}},
    {"an empty matrix shape gives way to the class's own",
     [](const TestFolder&) { return CustomFilter("", "1 2 3 4 5 6 1 2 0.5 0"); },
     "The stored init info of parameter \"custom_filter\" of block \"bank\" is not kept: \"\" (it is empty); the "
     "class's own is used instead.", {}},
    {"a matrix of 0 x 0 does not take the values stored with it",
     [](const TestFolder&) { return CustomFilter("0x0", "1 2 3 4 5 6 1 2 0.5 0"); },
     "The stored value of parameter \"custom_filter\" of block \"bank\" was refused and is not kept: \"1 2 3 4 5 6 1 "
     "2 0.5 0\"; \"\" is used instead.", {}},
    {"a colour channel above 1 is 1",
     [](const TestFolder&) { return CanvasColour("rgb: 1.2;0.5;0"); },
     "The stored value of parameter \"canvas_fill_color\" of block \"scalar_graph\" is not kept: \"rgb: 1.2;0.5;0\" "
     "(each channel of a colour lies in 0 to 1); \"rgb: 1;0.5;0\" is used instead.", {}},
    {"a colour channel below 0 is 0",
     [](const TestFolder&) { return CanvasColour("rgb: 0.5;-0.2;1"); },
     "The stored value of parameter \"canvas_fill_color\" of block \"scalar_graph\" is not kept: \"rgb: 0.5;-0.2;1\" "
     "(each channel of a colour lies in 0 to 1); \"rgb: 0.5;0;1\" is used instead.", {}},
    {"a length past the bound its class declares is refused, as from a file written before the bound",
     [](const TestFolder&) { return HistogramLength("2000000", "-1;1;0;0"); },
     "The stored value of parameter \"MaximumDimension\" of block \"histogram\" lies outside its domain and is not "
     "kept: \"2000000\"; \"1048576\" is used instead.", {}},
    {"a no limit of a length whose class declares its bound is the bound's finite value",
     [](const TestFolder&) { return HistogramLength("-1", "-1;1;1048576;1"); },
     "The stored value of parameter \"MaximumDimension\" of block \"histogram\" is not kept: \"-1\" (0 or less "
     "means no limit, and the history it sizes is bounded); \"1048576\" is used instead.", {}},
    // A file that a block reads while running.
    {"a matrix file holding 1e400 keeps the matrix's values and fails the call",
     [](const TestFolder& folder) { return MaskFile(folder, "1x2\n1e400 0\n"); },
     "the item \"1e400\" of row 1, column 1 is no double (past its range, or no number); the matrix keeps its "
     "earlier values", {}, {}, {}, {}, 249},
    // The kernel properties file: a bool is one digit, signed or not.
    BoolProperty("01", "1"),
    BoolProperty("+01", "1"),
    BoolProperty("00", "1"),
    BoolProperty("-00", "1"),
    BoolProperty("1", "1"),
    BoolProperty("0", "0"),
    BoolProperty("+1", "1"),
    BoolProperty("+0", "0"),
    BoolProperty("-0", "0"),
};

class StoredOrReadValue : public ::testing::TestWithParam<Case> {};

TEST_P(StoredOrReadValue, TheConsoleRunKeepsItOrLogsOneWarningWithBothValues)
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
    if (c.options)
        for (const std::string& option : c.options(folder))
            command.push_back(option);
    tqc::testing::TestProcess run(command, folder / "run.out", folder / "run.err");
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), c.status) << run.Err();
    const std::string out = run.Out();
    if (c.warning.empty()) {
        EXPECT_EQ(out.find("is not kept"), std::string::npos) << out;
    } else {
        std::size_t found = 0;
        for (std::size_t at = out.find(c.warning); at != std::string::npos; at = out.find(c.warning, at + 1))
            ++found;
        EXPECT_EQ(found, 1u) << out;
    }
    if (c.kept)
        c.kept(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredOrReadValue, ::testing::ValuesIn(kCases));

}  // namespace stored_values_test
