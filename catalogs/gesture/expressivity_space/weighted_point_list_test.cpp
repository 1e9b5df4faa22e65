// The weighted point list through the gesture segmenter made by the kernel:
// the sorted list and default weights of each preset after InitSignature,
// adding, deleting and the names refused, and the point-list file written
// byte for byte and read back (also from a CR LF copy and under an Italian
// locale), with the short file and the duplicate label that empty the list.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/files/files.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace weighted_point_list_test {

using namespace Qev;
using namespace Qev::testing;

using Weights = std::vector<std::pair<std::string, double>>;

std::vector<std::string> ComboItems(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    auto& combo = dynamic_cast<IComboDatatypeLayout&>(*layout->GetParameterLayout(id));
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < combo.GetItemCount(); ++i)
        items.emplace_back(combo.GetItem(i));
    return items;
}

std::vector<std::string> ComboItems(DrivenBlock& block, const char* id) { return ComboItems(block.Block(), id); }

double Weight(IBlock* block, const std::string& label)
{
    auto* parameters = Pins(block).GetParameters();
    if (!parameters->Contains(label.c_str()))
        return -999.0;
    return dynamic_cast<IDouble&>(*parameters->GetItem(label.c_str())->GetDatatype()).GetValue();
}

double Weight(DrivenBlock& block, const std::string& label) { return Weight(block.Block(), label); }

// The listed labels with the weights of their parameters.
Weights ListedWeights(IBlock* block)
{
    Weights weights;
    for (const std::string& label : ComboItems(block, "PointsList"))
        if (label != "none")
            weights.emplace_back(label, Weight(block, label));
    return weights;
}

Weights ListedWeights(DrivenBlock& block) { return ListedWeights(block.Block()); }

void ExpectWeights(const Weights& actual, const Weights& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_DOUBLE_EQ(actual[i].second, expected[i].second) << expected[i].first;
    }
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Posted(const DrivenBlock& block, const std::string& text)
{
    for (const std::string& message : block.messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

const Weights kOpenNi{{"head", 0.081},          {"left_elbow", 0.028},   {"left_foot", 0.0145},
                      {"left_hand", 0.006},     {"left_hip", 0.1},       {"left_knee", 0.1},
                      {"left_shoulder", 0.0158}, {"neck", 0.081},        {"right_elbow", 0.028},
                      {"right_foot", 0.0145},   {"right_hand", 0.006},   {"right_hip", 0.1},
                      {"right_knee", 0.1},      {"right_shoulder", 0.0158}, {"torso", 0.216}};
const Weights kMicrosoftSdk{
    {"head", 0.081},        {"hip_center", 0.139},    {"left_ankle", 0.0465},     {"left_elbow", 0.028},
    {"left_foot", 0.0145},  {"left_hand", 0.006},     {"left_hip", 0.1},          {"left_knee", 0.1},
    {"left_shoulder", 0.0158}, {"left_wrist", 0.016}, {"right_ankle", 0.0465},    {"right_elbow", 0.028},
    {"right_foot", 0.0145}, {"right_hand", 0.006},    {"right_hip", 0.1},         {"right_knee", 0.1},
    {"right_shoulder", 0.0158}, {"right_wrist", 0.016}, {"shoulder_center", 0.081}, {"spine", 0.216}};

TEST(WeightedPointList, EachPresetGivesItsSortedLabelsWithTheirDefaultWeights)
{
    const struct {
        std::int32_t preset;
        const Weights* expected;
    } cases[] = {{0, &kOpenNi}, {1, &kMicrosoftSdk}, {0, &kOpenNi}, {2, nullptr}};
    DrivenBlock block("GestureSegmenter", "QevGP");
    // A new block lists the OpenNI joints.
    ExpectWeights(ListedWeights(block), kOpenNi);
    EXPECT_EQ(block.GetInt("PointNumber"), 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        ASSERT_TRUE(block.SetInt("Skeleton_Mode", c.preset));
        if (c.expected) {
            ExpectWeights(ListedWeights(block), *c.expected);
            EXPECT_EQ(block.GetInt("PointNumber"), static_cast<std::int32_t>(c.expected->size()));
        } else {
            EXPECT_EQ(ComboItems(block, "PointsList"), std::vector<std::string>{"none"});
            EXPECT_EQ(block.GetInt("PointNumber"), 0);
            EXPECT_EQ(Weight(block, "head"), -999.0);
        }
    }
}

TEST(WeightedPointList, AddsDeletesAndRefusesNames)
{
    DrivenBlock block("GestureSegmenter", "QevGP");
    ASSERT_TRUE(block.SetDouble("right_hip", 0.5));
    // Adding keeps every weight; the new label starts at 0.0.
    ASSERT_TRUE(block.SetString("PointName", "left_wrist"));
    ASSERT_TRUE(block.FireTrigger("PointAdd"));
    EXPECT_TRUE(Posted(block, "Label left_wrist added to the set\n"));
    EXPECT_EQ(block.GetInt("PointNumber"), 16);
    EXPECT_EQ(block.GetInt("Skeleton_Mode"), 2);
    EXPECT_DOUBLE_EQ(Weight(block, "left_wrist"), 0.0);
    EXPECT_DOUBLE_EQ(Weight(block, "right_hip"), 0.5);
    EXPECT_DOUBLE_EQ(Weight(block, "torso"), 0.216);
    EXPECT_EQ(ComboItems(block, "PointsList")[7], "left_wrist");

    const struct {
        const char* name;
        const char* message;  // null: refused silently
    } refused[] = {
        {"", nullptr},
        {"head", "Error: the label head already exists, please pick another one\n"},
        {"FileName", "Error: the label FileName is the id of a parameter of the block, please pick another one\n"},
        {"Firing_Threshold", "is the id of a parameter of the block"},
        {"PointsList", "is the id of a parameter of the block"},
        {"kernel::log_level", "is the id of a parameter of the block"},
        {"tab\there", "Error: a label must not hold control characters\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        block.messages.clear();
        block.SetString("PointName", r.name);
        ASSERT_TRUE(block.FireTrigger("PointAdd"));
        EXPECT_EQ(block.GetInt("PointNumber"), 16);
        EXPECT_EQ(ComboItems(block, "PointsList").size(), 16u);
        if (r.message)
            EXPECT_TRUE(Posted(block, r.message));
        else
            EXPECT_TRUE(block.messages.empty());
    }
    // The parameters those names would have replaced are still the block's.
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem("Firing_Threshold")
                                                 ->GetDatatype()).GetValue(),
                     0.1);
    // A name with a blank is refused as it is typed.
    block.messages.clear();
    block.SetString("PointName", "left hand");
    EXPECT_TRUE(Posted(block, "The name must not contain spaces\n"));

    // Deleting the selected label (index 0: "head"), then all the others.
    ASSERT_TRUE(block.SetInt("PointsList", 0));
    ASSERT_TRUE(block.FireTrigger("PointDelete"));
    EXPECT_EQ(block.GetInt("PointNumber"), 15);
    EXPECT_EQ(Weight(block, "head"), -999.0);
    EXPECT_EQ(ComboItems(block, "PointsList").front(), "left_elbow");
    for (int left = 15; left > 0; --left)
        ASSERT_TRUE(block.FireTrigger("PointDelete"));
    EXPECT_EQ(block.GetInt("PointNumber"), 0);
    EXPECT_EQ(ComboItems(block, "PointsList"), std::vector<std::string>{"none"});
    EXPECT_EQ(block.GetInt("Skeleton_Mode"), 2);
}

// Each point declares its weight: past as many as a block declares, a point
// is refused, said, and the list stays as it was (as a file of more is).
TEST(WeightedPointList, APointPastTheMostABlockDeclaresIsRefused)
{
    DrivenBlock block("KineticEnergyIndex", "QevGP");
    const std::int32_t preset = block.GetInt("KineticEnergyIndexPointNumber");
    for (std::int32_t k = preset; k < 256; ++k) {
        ASSERT_TRUE(block.SetString("PointName", "point_" + std::to_string(k)));
        ASSERT_TRUE(block.FireTrigger("PointAdd"));
    }
    ASSERT_EQ(block.GetInt("KineticEnergyIndexPointNumber"), 256);
    block.messages.clear();
    ASSERT_TRUE(block.SetString("PointName", "one_more"));
    ASSERT_TRUE(block.FireTrigger("PointAdd"));
    EXPECT_TRUE(Posted(block, "the number of points is 257, past the limit of 256.\n")) << block.messages.size();
    EXPECT_EQ(block.GetInt("KineticEnergyIndexPointNumber"), 256);
    EXPECT_EQ(ComboItems(block, "PointsList").size(), 256u);
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("one_more"));
}

// A list of head, neck and torso with their OpenNI weights.
void ThreeLabels(DrivenBlock& block)
{
    ASSERT_TRUE(block.SetInt("Skeleton_Mode", 2));
    for (const char* name : {"torso", "head", "neck"}) {
        ASSERT_TRUE(block.SetString("PointName", name));
        ASSERT_TRUE(block.FireTrigger("PointAdd"));
    }
    ASSERT_TRUE(block.SetDouble("head", 0.081));
    ASSERT_TRUE(block.SetDouble("neck", 0.081));
    ASSERT_TRUE(block.SetDouble("torso", 0.216));
}

constexpr const char* kThreeLabelsFile = "3\nhead    0.08100\nneck    0.08100\ntorso    0.21600\n";

class ItalianLocale {
public:
    explicit ItalianLocale(bool on) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        if (on)
            m_on = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    }
    ~ItalianLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool On() const { return m_on; }

private:
    std::string m_previous;
    bool m_on = false;
};

TEST(WeightedPointList, WritesTheFileByteForByteAndReadsItBackInAnyLocale)
{
    const tqc::testing::TestFolder folder;
    for (const bool italian : {false, true}) {
        SCOPED_TRACE(italian ? "it_IT.UTF-8" : "C");
        const ItalianLocale locale(italian);
        if (italian) {
            ASSERT_TRUE(locale.On());
        }
        DrivenBlock block("GestureSegmenter", "QevGP");
        ThreeLabels(block);
        const std::string file = folder / (italian ? "italian.txt" : "plain.txt");
        ASSERT_TRUE(block.SetString("FileName", file));
        ASSERT_TRUE(block.FireTrigger("SaveToFile"));
        EXPECT_EQ(Read(file), kThreeLabelsFile);
        EXPECT_TRUE(Posted(block, "Data saved to: " + file + " \n "));

        // Read into a block that lists the OpenNI preset, from the file and
        // from a copy with CR LF line ends.
        const std::string windows =
            folder.Write(italian ? "italian_crlf.txt" : "crlf.txt",
                         "3\r\nhead    0.08100\r\nneck    0.08100\r\ntorso    0.21600\r\n");
        for (const std::string& source : {file, windows}) {
            DrivenBlock reader("GestureSegmenter", "QevGP");
            ASSERT_TRUE(reader.SetString("FileName", source));
            ASSERT_TRUE(reader.FireTrigger("LoadFromFile"));
            ExpectWeights(ListedWeights(reader), {{"head", 0.081}, {"neck", 0.081}, {"torso", 0.216}});
            EXPECT_EQ(reader.GetInt("PointNumber"), 3);
            EXPECT_EQ(reader.GetInt("Skeleton_Mode"), 2);
        }
    }
}

TEST(WeightedPointList, FilesThatEmptyTheListOrLeaveItAsItWas)
{
    const tqc::testing::TestFolder folder;
    const struct {
        const char* name;
        const char* content;
        const char* message;  // null: none
        std::size_t listed;   // after loading into the OpenNI preset
        std::int32_t preset;
    } cases[] = {
        // The last line is read twice.
        {"short", "3\nhead 0.5\nneck 0.25\n", "Error While loading data from file: duplicate name found \n", 0, 2},
        {"duplicate", "3\nhead 0.5\nhead 0.25\nneck 0.1\n", "Error While loading data from file: duplicate name found \n",
         0, 2},
        {"zero", "0\nhead 0.5\n", nullptr, 15, 0},
        {"no number", "many\nhead 0.5\n", nullptr, 15, 0},
        {"empty", "", nullptr, 15, 0},
        // Labels that would take the place of the block's own parameters.
        {"parameter id", "2\nhead 0.5\nFileName 0.25\n",
         "Error While loading data from file: the label FileName is the id of a parameter of the block \n", 15, 0},
        {"no blank", "1\nhead\n", "Error While loading data from file: a label holds a control character \n", 15, 0},
        // A weight beyond the range of a number is refused with its line, not read as 0.
        {"1e400", "2\nhead 0.5\nneck 1e400\n",
         "Error While loading data from file: the weight 1e400 of neck on line 3 is beyond the range of a number: the "
         "file is not loaded.\n",
         15, 0},
        {"-1e999", "2\nhead -1e999\r\nneck 0.5\n",
         "Error While loading data from file: the weight -1e999 of head on line 2 is beyond the range of a number: the "
         "file is not loaded.\n",
         15, 0},
        {"+1E+400", "1\nhead +1E+400\n",
         "Error While loading data from file: the weight +1E+400 of head on line 2 is beyond the range of a number: the "
         "file is not loaded.\n",
         15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("GestureSegmenter", "QevGP");
        ASSERT_TRUE(block.SetDouble("right_hip", 0.5));
        ASSERT_TRUE(block.SetString("FileName", folder.Write(std::string(c.name) + ".txt", c.content)));
        ASSERT_TRUE(block.FireTrigger("LoadFromFile"));
        if (c.message) {
            EXPECT_TRUE(Posted(block, c.message));
        }
        EXPECT_EQ(ListedWeights(block).size(), c.listed);
        EXPECT_EQ(block.GetInt("PointNumber"), static_cast<std::int32_t>(c.listed));
        EXPECT_EQ(block.GetInt("Skeleton_Mode"), c.preset);
        if (c.listed) {
            EXPECT_DOUBLE_EQ(Weight(block, "right_hip"), 0.5);
        }
        // The block's own parameters are untouched.
        EXPECT_EQ(Pins(block.Block()).GetParameters()->GetItem("FileName")->GetDatatypeClass()->GetID(),
                  std::string("string"));
    }
    // A file that cannot be opened applies the preset anew.
    DrivenBlock block("GestureSegmenter", "QevGP");
    ASSERT_TRUE(block.SetDouble("right_hip", 0.5));
    ASSERT_TRUE(block.SetString("FileName", folder / "missing.txt"));
    ASSERT_TRUE(block.FireTrigger("LoadFromFile"));
    EXPECT_TRUE(Posted(block, "Failed to open destination file: " + tqc::FileNamedForUser(folder / "missing.txt") +
                                  ": No such file or directory\n"));
    ExpectWeights(ListedWeights(block), kOpenNi);
}

TEST(WeightedPointList, ASavedPatchRestoresItsListAndAListThatDoesNotMatchIsDeclaredAnew)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* custom = patch.Add("QevGP", "GestureSegmenter", "custom");
    IBlock* empty = patch.Add("QevGP", "GestureSegmenter", "empty");
    const auto fire = [](IBlock* block, const char* id) {
        return SetParameter(block, id, "trigger", [](IDatatype*) {});
    };
    ASSERT_TRUE(SetString(custom, "PointName", "left_wrist"));
    ASSERT_TRUE(fire(custom, "PointAdd"));
    ASSERT_TRUE(SetParameter(custom, "left_wrist", "double",
                             [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(0.75); }));
    ASSERT_TRUE(SetInt(empty, "Skeleton_Mode", 2));

    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "lists.qevx");
    IBlock* restored = Labelled(*loaded.get(), "custom");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(ParameterInt(restored, "PointNumber"), 16);
    EXPECT_EQ(ParameterInt(restored, "Skeleton_Mode"), 2);
    EXPECT_EQ(ListedWeights(restored).size(), 16u);
    EXPECT_DOUBLE_EQ(Weight(restored, "left_wrist"), 0.75);
    EXPECT_DOUBLE_EQ(Weight(restored, "torso"), 0.216);

    // An empty list does not match the combo's single item: the signature is
    // declared anew and the stored preset, the custom one, applied again.
    IBlock* reset = Labelled(*loaded.get(), "empty");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(ParameterInt(reset, "PointNumber"), 0);
    EXPECT_EQ(ComboItems(reset, "PointsList"), std::vector<std::string>{"none"});

    // A document that lost a weight parameter: the count follows the list
    // the block declares instead of the stored 16.
    const Held<IPatch> edited = SavedAndLoaded(patch.Patch(), folder / "edited.qevx", [](std::string document) {
        return WithoutParameter(document, "left_wrist");
    });
    IBlock* broken = Labelled(*edited.get(), "custom");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(ParameterInt(broken, "PointNumber"), static_cast<std::int32_t>(ListedWeights(broken).size()));
    EXPECT_EQ(Weight(broken, "left_wrist"), -999.0);
}

}  // namespace weighted_point_list_test
