// The Qualisys TSV writer made by the kernel by class id and driven through
// its hooks: the files it writes, read back byte by byte, by the tests'
// writer and by the 3D TSV reader; its labels modes, AIM label files, names
// it cannot write to, and a stored writer loaded again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "catalogs/varlo/testing/driven_reader.h"
#include "catalogs/varlo/testing/tsv_writer.h"
#include "common/files/test_folder.h"
#include "common/files/testing/file_size_limit.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "sdk/testing/catalog_kernel.h"

namespace tsv_writer_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::varlo::testing::TsvMarkerFile;
using tqc::testing::ReadAll;
using tqc::testing::FileSizeLimit;
using tqc::testing::TestFolder;

constexpr const char* kWriter = "QualisysTSVWriter";
constexpr const char* kInput = "input_labelled_set";
constexpr const char* kDoubleSet = "base_geometric_labelled_set_3d_double";
constexpr const char* kIntSet = "base_geometric_labelled_set_3d_int";

using Frame = std::map<std::string, std::array<double, 3>>;

// A writer of the file, its parameters set by `configure`, fed sets of
// double (or int) points.
class Writer {
public:
    Writer(const std::string& path, const std::function<void(DrivenBlock&)>& configure = nullptr,
           const char* setClass = kDoubleSet)
        : block(kWriter, "Varlo"), m_setClass(setClass)
    {
        EXPECT_TRUE(block.SetString("file_name", path));
        if (configure)
            configure(block);
        m_set = &dynamic_cast<ILabelledSet&>(*block.Feed(kInput, setClass, "base"));
        if (FindInput("m_inputSmptePtr"))
            smpte = &dynamic_cast<ITime&>(*block.Feed("m_inputSmptePtr", "time"));
        started = block.Start();
    }
    bool Write(const Frame& frame, TIME mediaTime = 0)
    {
        m_set->Clear();
        const bool isInt = std::string(m_setClass) == kIntSet;
        for (const auto& [label, xyz] : frame) {
            Held<IDatatype> point(Services().CreateDatatype(
                "base", isInt ? "base_geometric_point_3d_int" : "base_geometric_point_3d_double"));
            if (isInt)
                dynamic_cast<IGeometricPoint3DInt&>(*point.get()).SetPoint(static_cast<std::int32_t>(xyz[0]),
                                                                     static_cast<std::int32_t>(xyz[1]),
                                                                     static_cast<std::int32_t>(xyz[2]));
            else
                dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(xyz[0], xyz[1], xyz[2]);
            Held<ILabelledSet::iterator_type> at(m_set->AddItem(label.c_str(), point.get()));
        }
        m_set->SetMediaTime(mediaTime);
        Renew(m_set);
        return block.Execute();
    }
    bool FindInput(const char* id) const
    {
        const std::vector<std::string> inputs = InputIDs(block.Block());
        return std::find(inputs.begin(), inputs.end(), id) != inputs.end();
    }

    DrivenBlock block;
    bool started = false;
    ITime* smpte = nullptr;

private:
    const char* m_setClass;
    ILabelledSet* m_set = nullptr;
};

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

const Frame kFrame1 = {{"a", {1, 2, 3}}, {"b", {4.5, -5, 6.25}}};
const Frame kFrame2 = {{"a", {7, 8, 9}}, {"b", {10, 11, 12}}};
const Frame kFrame3 = {{"a", {-1, -2, -3}}};

TEST(TsvWriter, WritesTheHeaderTitlesAndFramesFromOneAsTheTestsWriterDoes)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    {
        Writer writer(path);
        ASSERT_TRUE(writer.started);
        for (const Frame& frame : {kFrame1, kFrame2, kFrame3})
            ASSERT_TRUE(writer.Write(frame));
        writer.block.Finish();
    }
    TsvMarkerFile expected;
    expected.header.cameras = 7;
    expected.header.frequency = 100;
    expected.header.description = "Description";
    expected.header.markers = {"a", "b"};
    expected.time = false;
    for (const Frame& frame : {kFrame1, kFrame2, kFrame3}) {
        TsvMarkerFile::Row row;
        for (const std::string& label : expected.header.markers)
            row.markers.push_back(frame.count(label) ? std::optional(frame.at(label)) : std::nullopt);
        expected.rows.push_back(row);
    }
    const std::string text = ReadAll(path);
    EXPECT_EQ(text, expected.Text());
    const std::vector<std::string> lines = LinesOf(text);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "NO_OF_FRAMES\t3         ");
    EXPECT_EQ(lines[10], "Frame\ta X\ta Y\ta Z\tb X\tb Y\tb Z\t");
    EXPECT_EQ(lines[11], "1\t1.000000\t2.000000\t3.000000\t4.500000\t-5.000000\t6.250000\t");
    EXPECT_EQ(lines[13], "3\t-1.000000\t-2.000000\t-3.000000\t\t\t\t");
}

TEST(TsvWriter, CountsFramesFromTheFirstFrameNumber)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(path, [](DrivenBlock& block) { block.SetInt("first_frame_number", 10); });
    for (const Frame& frame : {kFrame1, kFrame2, kFrame3})
        ASSERT_TRUE(writer.Write(frame));
    writer.block.Finish();
    const std::vector<std::string> lines = LinesOf(ReadAll(path));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "NO_OF_FRAMES\t3         ");
    EXPECT_EQ(lines[11].substr(0, 3), "10\t");
    EXPECT_EQ(lines[12].substr(0, 3), "11\t");
    EXPECT_EQ(lines[13].substr(0, 3), "12\t");
}

TEST(TsvWriter, WithoutHeaderTheFileStartsWithItsFirstDataLine)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(path, [](DrivenBlock& block) {
        block.SetBool("write_header", false);
        block.SetBool("write_time", true);
    });
    EXPECT_FALSE(Pins(writer.block.Block()).GetParameters()->Contains("num_of_camera")) << "no header parameters";
    ASSERT_TRUE(writer.Write(kFrame1, 15'000'000));
    writer.block.Finish();
    EXPECT_EQ(ReadAll(path), "1\t1.500000\t1.000000\t2.000000\t3.000000\t4.500000\t-5.000000\t6.250000\t\n");
}

// The kernel's unknown time (a set that carries no time, a C3D reader's
// output) is an empty field, as an unknown SMPTE time is.
TEST(TsvWriter, AnUnknownTimeIsAnEmptyField)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(path, [](DrivenBlock& block) {
        block.SetBool("write_header", false);
        block.SetBool("write_time", true);
    });
    ASSERT_TRUE(writer.Write(kFrame3, TIME_UNKNOWN));
    ASSERT_TRUE(writer.Write(kFrame3, 10'000'000));
    writer.block.Finish();
    EXPECT_EQ(ReadAll(path), "1\t\t-1.000000\t-2.000000\t-3.000000\t\n2\t1.000000\t-1.000000\t-2.000000\t-3.000000\t\n");
}

// The lines go to the file as they come: a write the system refuses (the
// process's file size limit reached) is told at the next execution, with
// the file written and the reason, and the file holds whole lines, counted
// in its header. Over a file of that name, the refused take beside it is
// removed as the take ends (said), and that file is left as it was.
TEST(TsvWriter, ARefusedWriteIsToldAtTheNextExecutionAndTheLinesThatFitStay)
{
    for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over a file" : "a new name");
    TestFolder folder;
    const std::string path = existing ? folder.Write("out.tsv", "an earlier recording\n") : folder / "out.tsv";
    const std::string written = existing ? path + ".partial" : path;
    std::string taken;
    {
        Writer writer(path);
        std::size_t executions = 0;
        {
            const FileSizeLimit limit(300 * 1024);
            while (writer.block.messages.empty() && executions < 100000) {
                ASSERT_TRUE(writer.Write(kFrame1));
                ++executions;
            }
        }
        ASSERT_EQ(writer.block.messages.size(), 1u) << ::testing::PrintToString(writer.block.messages);
        EXPECT_EQ(writer.block.messages[0], "3: Failed to write file " + path + ": File too large\n");
        ASSERT_TRUE(writer.Write(kFrame1));
        taken = ReadAll(written);
        writer.block.Finish();
        EXPECT_EQ(writer.block.messages.size(), existing ? 2u : 1u) << ::testing::PrintToString(writer.block.messages);
    }
    if (existing) {
        EXPECT_EQ(ReadAll(path), "an earlier recording\n");
        EXPECT_FALSE(std::filesystem::exists(written));
    } else {
        EXPECT_EQ(ReadAll(path), taken);
    }
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), '\n');
    const std::vector<std::string> lines = LinesOf(taken);
    ASSERT_GT(lines.size(), 1000u);
    const std::string count = std::to_string(lines.size() - 11);
    EXPECT_EQ(lines[0], "NO_OF_FRAMES\t" + count + std::string(10 - count.size(), ' '));
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 11) + "\t1.000000\t2.000000\t3.000000\t4.500000\t-5.000000\t6.250000\t");
    }
}

TEST(TsvWriter, FirstNonEmptyFrameSkipsTheLeadingEmptySets)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(path, [](DrivenBlock& block) { block.SetInt("labels_mode", 1); });
    ASSERT_TRUE(writer.Write({}));
    ASSERT_TRUE(writer.Write({}));
    ASSERT_TRUE(writer.Write(kFrame3));
    ASSERT_TRUE(writer.Write(kFrame1));
    writer.block.Finish();
    const std::vector<std::string> lines = LinesOf(ReadAll(path));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "NO_OF_FRAMES\t2         ");
    EXPECT_EQ(lines[9], "MARKER_NAMES\ta");
    EXPECT_EQ(lines[11], "1\t-1.000000\t-2.000000\t-3.000000\t");
    EXPECT_EQ(lines[12], "2\t1.000000\t2.000000\t3.000000\t");
}

TEST(TsvWriter, CustomLabelsDropEmptyAndRepeatedOnes)
{
    struct Case {
        std::vector<std::string> custom;
        const char* names;
        const char* line;
    };
    const Case cases[] = {
        {{"a", "", "b", "a"},
         "MARKER_NAMES\ta\tb",
         "1\t1.000000\t2.000000\t3.000000\t4.500000\t-5.000000\t6.250000\t"},
        {{"b", "", "a", "b"},
         "MARKER_NAMES\tb\ta",
         "1\t4.500000\t-5.000000\t6.250000\t1.000000\t2.000000\t3.000000\t"},
        {{"", ""}, "MARKER_NAMES", "1\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        TestFolder folder;
        const std::string path = folder / "out.tsv";
        Writer writer(path, [&c](DrivenBlock& block) {
            ASSERT_TRUE(block.SetInt("labels_mode", 0));
            ASSERT_TRUE(block.SetInt("num_custom_labels", static_cast<std::int32_t>(c.custom.size())));
            for (std::size_t i = 0; i < c.custom.size(); ++i)
                ASSERT_TRUE(block.SetString(("custom_label_" + std::to_string(i)).c_str(), c.custom[i]));
        });
        ASSERT_TRUE(writer.Write(kFrame1));
        writer.block.Finish();
        const std::vector<std::string> lines = LinesOf(ReadAll(path));
        ASSERT_GE(lines.size(), 12u);
        EXPECT_EQ(lines[9], c.names);
        EXPECT_EQ(lines[11], c.line);
    }
}

TEST(TsvWriter, TheCustomLabelsFollowTheirCount)
{
    DrivenBlock block(kWriter, "Varlo");
    ASSERT_TRUE(block.SetInt("labels_mode", 0));
    const auto customLabels = [&block] {
        std::vector<std::string> ids;
        auto* parameters = Pins(block.Block()).GetParameters();
        for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
            if (std::string(parameters->GetAt(i)->GetID()).rfind("custom_label_", 0) == 0)
                ids.push_back(parameters->GetAt(i)->GetID());
        return ids;
    };
    ASSERT_TRUE(block.SetInt("num_custom_labels", 3));
    EXPECT_EQ(customLabels(), (std::vector<std::string>{"custom_label_0", "custom_label_1", "custom_label_2"}));
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("custom_label_2")->GetName(), "Label 2");
    ASSERT_TRUE(block.SetString("custom_label_0", "kept"));
    ASSERT_TRUE(block.SetInt("num_custom_labels", 1));
    EXPECT_EQ(customLabels(), (std::vector<std::string>{"custom_label_0"}));
    EXPECT_EQ(ParameterText(block.Block(), "custom_label_0"), "kept");
    EXPECT_FALSE(block.SetInt("num_custom_labels", -1));
    // Another mode takes the custom labels away.
    ASSERT_TRUE(block.SetInt("labels_mode", 2));
    EXPECT_EQ(customLabels(), std::vector<std::string>());
}

TEST(TsvWriter, EditLabelsTurnsASkeletonModeIntoItsCustomLabels)
{
    DrivenBlock block(kWriter, "Varlo");
    ASSERT_TRUE(block.SetInt("labels_mode", 5));
    ASSERT_TRUE(block.FireTrigger("edit_labels"));
    EXPECT_EQ(block.GetInt("labels_mode"), 0);
    ASSERT_EQ(block.GetInt("num_custom_labels"), 15);
    const char* joints[] = {"head",      "neck",       "left_shoulder", "left_elbow", "left_hand",
                            "right_shoulder", "right_elbow", "right_hand", "torso",     "left_hip",
                            "left_knee", "left_foot",  "right_hip",     "right_knee", "right_foot"};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ParameterText(block.Block(), ("custom_label_" + std::to_string(i)).c_str()), joints[i]);
    // The two Microsoft lists have 20 and 25 joints.
    for (const auto& [mode, count] : {std::pair{3, 20}, std::pair{4, 25}}) {
        ASSERT_TRUE(block.SetInt("labels_mode", mode));
        ASSERT_TRUE(block.FireTrigger("edit_labels"));
        EXPECT_EQ(block.GetInt("num_custom_labels"), count);
    }
    EXPECT_EQ(ParameterText(block.Block(), "custom_label_24"), "right_thumb");
}

TEST(TsvWriter, ADoubleWriterWritesEmptyFieldsForTheLabelsOfAnIntSet)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(
        path,
        [](DrivenBlock& block) {
            ASSERT_TRUE(block.SetInt("labels_mode", 0));
            ASSERT_TRUE(block.SetInt("num_custom_labels", 2));
            ASSERT_TRUE(block.SetString("custom_label_0", "a"));
            ASSERT_TRUE(block.SetString("custom_label_1", "b"));
        },
        kIntSet);
    ASSERT_TRUE(writer.Write(kFrame1));
    writer.block.Finish();
    const std::vector<std::string> lines = LinesOf(ReadAll(path));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[11], "1\t\t\t\t\t\t\t");
}

TEST(TsvWriter, AnIntWriterWritesIntegers)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(path, [](DrivenBlock& block) { ASSERT_TRUE(block.SetInt("input_type", 1)); }, kIntSet);
    EXPECT_STREQ(Pins(writer.block.Block()).GetInputs()->GetItem(kInput)->GetDatatypeClass()->GetID(), kIntSet);
    ASSERT_TRUE(writer.Write(kFrame2));
    writer.block.Finish();
    const std::vector<std::string> lines = LinesOf(ReadAll(path));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[11], "1\t7\t8\t9\t10\t11\t12\t");
}

TEST(TsvWriter, WritesTheSmpteInputAsHoursMinutesSecondsFramesAndHundredths)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    Writer writer(path, [](DrivenBlock& block) { ASSERT_TRUE(block.SetBool("write_smpte", true)); });
    ASSERT_NE(writer.smpte, nullptr);
    writer.smpte->SetValue((3600 + 2 * 60 + 3) * 10'000'000LL + 4'500'000);
    ASSERT_TRUE(writer.Write(kFrame3));
    writer.block.Finish();
    const std::vector<std::string> lines = LinesOf(ReadAll(path));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[10], "Frame\tSMPTE\ta X\ta Y\ta Z\t");
    EXPECT_EQ(lines[11], "1\t01:02:03:11:01\t-1.000000\t-2.000000\t-3.000000\t");
}

// What the writer wrote, read back by the 3D TSV reader line by line.
TEST(TsvWriter, ItsFilesReadBackThroughTheTsvReader)
{
    TestFolder folder;
    const std::string path = folder / "round.tsv";
    std::vector<Frame> frames;
    for (int k = 0; k < 6; ++k)
        frames.push_back({{"left hand", {k * 0.123456, -k * 10.5, 1e3 + k}},
                          {"a\tb", {double(k), 2.0 * k, 3.0 * k}},
                          {"c\r\nd", {-1.0 * k, 0.5, 0.25}},
                          {"z", {0.0000004, 0, 0}}});
    frames[2].erase("z");
    {
        Writer writer(path, [](DrivenBlock& block) {
            block.SetInt("first_frame_number", 7);
            block.SetBool("write_time", true);
        });
        for (int k = 0; k < 6; ++k)
            ASSERT_TRUE(writer.Write(frames[k], k * 100'000));
        writer.block.Finish();
    }
    varlo::testing::DrivenReader reader("QualisysTSVReader", path, 1, 0);
    ASSERT_TRUE(reader.started) << ::testing::PrintToString(reader.block.messages);
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(reader.Step(k));
        Frame expected;
        for (const auto& [label, xyz] : frames[k])
            expected[label == "a\tb" ? "a b" : label == "c\r\nd" ? "c  d" : label] = {std::round(xyz[0] * 1e6) / 1e6,
                                                         std::round(xyz[1] * 1e6) / 1e6,
                                                         std::round(xyz[2] * 1e6) / 1e6};
        EXPECT_EQ(reader.Identified(), expected) << "line " << k;
        EXPECT_EQ(dynamic_cast<IInt&>(*reader.block.Output("output_frame_number")).GetValue(), 7 + k);
        EXPECT_EQ(reader.block.Output("output_labelled_set")->GetMediaTime(), k * 100'000);
    }
}

TEST(TsvWriter, AFileNameItCannotWriteToIsToldAndTriedAgain)
{
    TestFolder folder;
    const std::string path = folder / "later/out.tsv";
    Writer writer(path);
    EXPECT_FALSE(writer.Write(kFrame1));
    EXPECT_EQ(writer.block.messages, (std::vector<std::string>{"3: Failed to open file " + path + ": the folder \"" +
                                                                   folder.Path() + "/later\" does not exist\n",
                                                               "3: Block Varlo::QualisysTSVWriter: error in method "
                                                               "Execute\n"}));
    folder.MakeFolder("later");
    EXPECT_TRUE(writer.Write(kFrame2));
    writer.block.Finish();
    EXPECT_EQ(LinesOf(ReadAll(path)).size(), 12u);
}

// A folder or a FIFO for a file: told at once (a FIFO is not opened, so no
// reader is waited for), and left as it was.
TEST(TsvWriter, AFolderOrAFifoForAFileIsToldAndLeftAsItWas)
{
    TestFolder folder;
    const std::string fifo = folder / "fifo.tsv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder.MakeFolder("folder.tsv"), fifo}) {
        SCOPED_TRACE(path);
        Writer writer(path);
        EXPECT_FALSE(writer.Write(kFrame1));
        ASSERT_FALSE(writer.block.messages.empty());
        EXPECT_EQ(writer.block.messages[0], "3: Failed to open file " + path + ": " + tqc::FileWriteRefusal(path) + "\n");
        writer.block.Finish();
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.tsv"));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(TsvWriter, AFileOfTheNameStaysAsItWasUntilTheRecordingEnds)
{
    TestFolder folder;
    const std::string path = folder.Write("out.tsv", "an earlier recording\n");
    Writer writer(path);
    ASSERT_TRUE(writer.Write(kFrame1));
    EXPECT_EQ(ReadAll(path), "an earlier recording\n");
    writer.block.Finish();
    EXPECT_EQ(LinesOf(ReadAll(path)).size(), 12u);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(TsvWriter, AnEmptyFileNameWritesNothing)
{
    Writer writer("");
    EXPECT_TRUE(writer.Write(kFrame1));
    EXPECT_EQ(writer.block.messages, std::vector<std::string>());
}

// ---- AIM label files ------------------------------------------------------------------

constexpr const char* kAim =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "%s"
    "<QTM_Model>\n"
    "  <Bones/>\n"
    "  <Trajectories>\n"
    "    <Trajectory><Name>Head</Name><Color R=\"1\" G=\"0\" B=\"0\"/></Trajectory>\n"
    "    <Segment><Trajectory><Name>L hand</Name></Trajectory></Segment>\n"
    "    <Trajectory><Name>%s</Name></Trajectory>\n"
    "  </Trajectories>\n"
    "</QTM_Model>\n";

std::string Aim(const std::string& doctype, const std::string& third)
{
    char text[2048];
    std::snprintf(text, sizeof text, kAim, doctype.c_str(), third.c_str());
    return text;
}

// The custom labels that edit_labels made of the label file, or the messages.
std::vector<std::string> EditedLabels(const std::string& labelsFile, std::vector<std::string>* messages = nullptr)
{
    DrivenBlock block(kWriter, "Varlo");
    EXPECT_TRUE(block.SetInt("labels_mode", 6));
    EXPECT_TRUE(block.SetString("labels_filename", labelsFile));
    EXPECT_TRUE(block.FireTrigger("edit_labels"));
    if (messages)
        *messages = block.messages;
    std::vector<std::string> labels;
    if (block.GetInt("labels_mode") != 0)
        return labels;
    for (std::int32_t i = 0; i < block.GetInt("num_custom_labels"); ++i)
        labels.push_back(ParameterText(block.Block(), ("custom_label_" + std::to_string(i)).c_str()));
    return labels;
}

TEST(TsvWriter, AnAimFileGivesTheNamesOfItsTrajectories)
{
    TestFolder folder;
    EXPECT_EQ(EditedLabels(folder.Write("model.qam", Aim("", "Tail"))),
              (std::vector<std::string>{"Head", "L hand", "Tail"}));
    // A DOCTYPE that names a file elsewhere: the file is not looked for.
    EXPECT_EQ(EditedLabels(folder.Write("doctype.qam", Aim("<!DOCTYPE QTM_Model SYSTEM "
                                                           "\"/nonexistent/qualisys/aim_model.dtd\">\n",
                                                           "Tail"))),
              (std::vector<std::string>{"Head", "L hand", "Tail"}));
}

TEST(TsvWriter, AnAimFileNeverBringsInTheTextOfAnotherFile)
{
    TestFolder folder;
    const std::string secret = folder.Write("secret.txt", "not-a-label");
    std::vector<std::string> messages;
    const std::vector<std::string> labels = EditedLabels(
        folder.Write("entity.qam",
                     Aim("<!DOCTYPE QTM_Model [<!ENTITY secret SYSTEM \"file://" + secret + "\">]>\n", "&secret;")),
        &messages);
    for (const std::string& label : labels)
        EXPECT_EQ(label.find("not-a-label"), std::string::npos) << label;
}

struct AimFailureCase {
    const char* name;
    std::string content;  // "<missing>" or the file's text
    const char* reason;
};

TEST(TsvWriter, ALabelFileThatIsNoAimModelIsToldAndChangesNothing)
{
    TestFolder folder;
    const AimFailureCase cases[] = {
        {"missing.qam", "<missing>", "Error accessing file on disk.\n"},
        {"labels.txt", "Head\nL hand\nTail\n", "ILogicException"},
        {"no_trajectories.qam", "<QTM_Model><Bones/></QTM_Model>", "ILogicException"},
        {"markup_name.qam", "<Trajectories><Trajectory><Name><b>x</b></Name></Trajectory></Trajectories>",
         "ILogicException"},
        {"cut.qam", Aim("", "Tail").substr(0, 120), "ILogicException"},
    };
    for (const AimFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.content == "<missing>" ? folder / c.name : folder.Write(c.name, c.content);
        std::vector<std::string> messages;
        EXPECT_EQ(EditedLabels(path, &messages), std::vector<std::string>());
        EXPECT_EQ(messages, std::vector<std::string>{"3: Failed to load labels from file \"" + path +
                                                     "\" due to exception \"" + c.reason + "\"\n"});
    }
}

TEST(TsvWriter, WritesNothingUntilItsLabelFileCanBeRead)
{
    TestFolder folder;
    const std::string path = folder / "out.tsv";
    const std::string labels = folder / "model.qam";
    Writer writer(path, [&](DrivenBlock& block) {
        ASSERT_TRUE(block.SetInt("labels_mode", 6));
        ASSERT_TRUE(block.SetString("labels_filename", labels));
    });
    EXPECT_TRUE(writer.Write(kFrame1));
    EXPECT_EQ(writer.block.messages.size(), 1u);
    folder.Write("model.qam", Aim("", "b"));
    EXPECT_TRUE(writer.Write(kFrame2));
    writer.block.Finish();
    const std::vector<std::string> lines = LinesOf(ReadAll(path));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[9], "MARKER_NAMES\tHead\tL hand\tb");
    EXPECT_EQ(lines[11], "1\t\t\t\t\t\t\t10.000000\t11.000000\t12.000000\t");
}

// ---- Stored writers -------------------------------------------------------------------

TEST(TsvWriter, AStoredWriterIsDeclaredAfreshWithItsValues)
{
    TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("Varlo", kWriter, "writer");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(SetString(block, "file_name", folder / "out.tsv"));
    ASSERT_TRUE(SetInt(block, "input_type", 1));
    ASSERT_TRUE(SetParameter(block, "write_smpte", "bool",
                             [](IDatatype* value) { dynamic_cast<IBool&>(*value).SetValue(true); }));
    ASSERT_TRUE(SetInt(block, "labels_mode", 0));
    ASSERT_TRUE(SetInt(block, "num_custom_labels", 2));
    ASSERT_TRUE(SetString(block, "custom_label_1", "second"));
    ASSERT_TRUE(SetInt(block, "num_of_camera", 12));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "writer.qevx");
    IBlock* back = Labelled(*loaded.get(), "writer");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ParameterText(back, "file_name"), folder / "out.tsv");
    EXPECT_EQ(ParameterInt(back, "input_type"), 1);
    EXPECT_EQ(ParameterInt(back, "labels_mode"), 0);
    EXPECT_EQ(ParameterInt(back, "num_custom_labels"), 2);
    EXPECT_EQ(ParameterText(back, "custom_label_1"), "second");
    EXPECT_EQ(ParameterInt(back, "num_of_camera"), 12);
    EXPECT_EQ(InputIDs(back), (std::vector<std::string>{"input_labelled_set", "m_inputSmptePtr"}));
    EXPECT_STREQ(Pins(back).GetInputs()->GetItem(kInput)->GetDatatypeClass()->GetID(), kIntSet);
}

}  // namespace tsv_writer_test
