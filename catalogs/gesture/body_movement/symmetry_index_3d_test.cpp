// The 3D symmetry index made by the kernel and driven through its hooks, on
// skeletons built by the test: mirrored, raised-hand, shifted and partial
// skeletons through every algorithm, index and output type; the couple list
// edited through its parameters; the couple-list file written byte for byte
// and read back (also with CR LF), short, empty-count and corrupt files; a
// patch with a barycentre reference saved and loaded again through the kernel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/gesture/testing/skeletons.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace symmetry_index_3d_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "SymmetryIndex-3D";
constexpr const char* kInput = "Input3DLabelledSet";
constexpr const char* kOutput = "SymmetryIndex";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<std::string> kOpenNiCouples = {"left_shoulder/right_shoulder", "left_elbow/right_elbow",
                                                 "left_hand/right_hand",         "left_hip/right_hip",
                                                 "left_knee/right_knee",         "left_foot/right_foot"};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> ComboItems(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
    std::vector<std::string> items;
    for (int i = 0; combo && i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    return items;
}

// A skeleton mirrored about the plane x = torso's x: each right joint at the
// opposite x offset and the same y and z offsets as its left joint.
Joints Mirrored(const std::array<double, 3>& torso = {0.5, 1.0, 2.0})
{
    Joints joints{{"torso", torso}, {"head", {torso[0], torso[1] + 3.0, torso[2] + 0.2}}};
    double k = 1.0;
    for (const char* limb : {"shoulder", "elbow", "hand", "hip", "knee", "foot"}) {
        const std::array<double, 3> offset{0.4 * k, 1.5 - 0.55 * k, 0.1 + 0.05 * k};
        joints[std::string("left_") + limb] = {torso[0] + offset[0], torso[1] + offset[1], torso[2] + offset[2]};
        joints[std::string("right_") + limb] = {torso[0] - offset[0], torso[1] + offset[1], torso[2] + offset[2]};
        k += 1.0;
    }
    return joints;
}

struct Setup {
    std::int32_t index = 0, output = 0, algorithm = 0;
    bool normalize = true;
    std::int32_t reference = 0;
};

void Apply(DrivenBlock& block, const Setup& s)
{
    ASSERT_TRUE(block.SetInt("IndexType", s.index));
    if (s.output != 0) {
        ASSERT_TRUE(block.SetInt("OutputType", s.output));
    }
    ASSERT_TRUE(block.SetInt("AlgorithmType", s.algorithm));
    ASSERT_TRUE(block.SetBool("NormalizeSkeleton", s.normalize));
    if (s.reference != 0) {
        ASSERT_TRUE(block.SetInt("ReferenceType", s.reference));
    }
}

// The output after one execution on the skeleton: (index, index, index) for
// the overall index.
std::array<double, 3> Executed(DrivenBlock& block, const Joints& joints)
{
    FeedSkeleton(block, kInput, joints);
    EXPECT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    IDatatype* out = block.Output(kOutput);
    if (auto* index = dynamic_cast<IDouble*>(out))
        return {index->GetValue(), index->GetValue(), index->GetValue()};
    return PointOf(out);
}

void ExpectSame(double actual, double expected)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-12);
}

TEST(SymmetryIndex3D, ANewBlockGivesTheMeanRatioOfTheOpenNiCouplesRelativeToTheTorso)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"), kOpenNiCouples);
    EXPECT_EQ(block.GetInt("PointsNumber"), 6);
    EXPECT_EQ(ParameterText(block.Block(), "ReferencePoint"), "torso");
    // Offsets from the torso of length 3: after normalisation the hands give
    // the ratios 0.5, 1, 0.5 and the knees 0.5, 0.5, 1; the feet lack a right
    // joint and count nothing.
    const Joints joints{{"torso", {1, 1, 1}},      {"head", {1, 5, 1}},          {"left_hand", {3, 3, 2}},
                        {"right_hand", {0, 3, 3}}, {"left_knee", {2, -1, 3}},    {"right_knee", {-1, 0, 3}},
                        {"left_foot", {2, -5, 2}}};
    const auto out = Executed(block, joints);
    EXPECT_NEAR(out[0], 4.0 / 6.0, 1e-12);
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(), "double");
}

TEST(SymmetryIndex3D, AMirroredSkeletonGivesOneForEveryAlgorithmIndexAndOutput)
{
    for (std::int32_t index : {0, 1})
        for (std::int32_t output : {0, 1})
            for (std::int32_t algorithm : {0, 1, 2, 3})
                for (bool normalize : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << "index " << index << " output " << output << " algorithm "
                                                    << algorithm << " normalize " << normalize);
                    DrivenBlock block(kClass, kCatalog);
                    Apply(block, {index, output, algorithm, normalize, 0});
                    const auto out = Executed(block, Mirrored());
                    for (double v : out)
                        EXPECT_NEAR(v, 1.0, 1e-12);
                }
}

struct ComputeCase {
    const char* name;
    Setup setup;
    Joints joints;
    std::array<double, 3> expected;
};

Joints RaisedHand()
{
    Joints joints = Mirrored({0, 0, 0});
    joints["left_hand"] = {2.0, -3.0, 1.0};
    joints["right_hand"] = {-2.0, 1.5, 1.0};
    return joints;
}

Joints ShiftedTorso(bool withTorso)
{
    // Mirrored about x = 0 of the input, while the torso lies at x = 5.
    Joints joints{{"left_hand", {3, 1, 1}}, {"right_hand", {-3, 1, 1}}};
    if (withTorso)
        joints["torso"] = {5, 0, 0};
    return joints;
}

TEST(SymmetryIndex3D, RatiosSideTestsReferencesAndAggregations)
{
    const Joints handsOnly{{"torso", {0, 0, 0}}, {"left_hand", {2, -3, 1}}, {"right_hand", {-2, 1.5, 1}}};
    // A hand at the reference joint: its coordinates are not numbers after
    // normalisation; the knees stay mirrored.
    const Joints handAtTorso{{"torso", {1, 1, 1}},
                             {"left_hand", {1, 1, 1}},
                             {"right_hand", {0, 2, 3}},
                             {"left_knee", {2, -1, 2}},
                             {"right_knee", {0, -1, 2}}};
    const ComputeCase cases[] = {
        {"raised hand, symmetry: its y ratio is 0", {0, 1, 0, false, 0}, handsOnly, {1.0, 0.0, 1.0}},
        {"raised hand, symmetry/asymmetry: the ratio of the two |y|", {1, 1, 0, false, 0}, handsOnly, {1.0, 0.5, 1.0}},
        {"raised hand weighted: the weight of a failed side test stays", {0, 1, 3, false, 0}, handsOnly,
         {1.0, 0.0, 1.0}},
        {"raised hand in a whole skeleton, overall mean", {0, 0, 0, false, 0}, RaisedHand(),
         {17.0 / 18, 17.0 / 18, 17.0 / 18}},
        {"raised hand in a whole skeleton, y components", {1, 1, 0, false, 0}, RaisedHand(),
         {1.0, 5.5 / 6, 1.0}},
        {"no torso: relative to the origin", {0, 0, 0, true, 0}, ShiftedTorso(false), {1, 1, 1}},
        {"the torso at x = 5 moves the hands to one side", {0, 1, 0, false, 0}, ShiftedTorso(true), {0, 1, 1}},
        {"barycenter: no translation", {0, 1, 0, true, 1}, ShiftedTorso(true), {1, 1, 1}},
        {"point: no translation", {0, 1, 0, true, 2}, ShiftedTorso(true), {1, 1, 1}},
        {"a missing right joint counts nothing", {0, 0, 0, true, 0}, {{"torso", {0, 0, 0}}, {"left_hand", {1, 1, 1}}},
         {0, 0, 0}},
        {"no couple compared, Min on components is 0 not 2^32 - 1", {0, 1, 1, true, 0}, {{"torso", {1, 2, 3}}},
         {0, 0, 0}},
        {"no couple compared, Min overall", {0, 0, 1, true, 0}, {}, {0, 0, 0}},
        {"a joint at the reference: Min passes over it", {1, 0, 1, true, 0}, handAtTorso, {1, 1, 1}},
        {"a joint at the reference: Max passes over it", {1, 0, 2, true, 0}, handAtTorso, {1, 1, 1}},
        {"a joint at the reference: Mean is not a number", {1, 0, 0, true, 0}, handAtTorso, {kNaN, kNaN, kNaN}},
        {"a joint at the reference: Weighted Mean is not a number", {1, 0, 3, true, 0}, handAtTorso,
         {kNaN, kNaN, kNaN}},
    };
    for (const ComputeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        Apply(block, c.setup);
        const auto out = Executed(block, c.joints);
        for (int axis = 0; axis < 3; ++axis)
            ExpectSame(out[axis], c.expected[axis]);
    }
}

bool AddCouple(DrivenBlock& block, const char* left, const char* right)
{
    return block.SetString("NewNameLeft", left) && block.SetString("NewNameRight", right) &&
           block.FireTrigger("AddPoint");
}

bool HasMessage(DrivenBlock& block, const std::string& message)
{
    for (const std::string& m : block.messages)
        if (m == message)
            return true;
    return false;
}

TEST(SymmetryIndex3D, TheCustomPresetStartsEmptyAndCouplesAreAddedOnceAndDeleted)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("InputType", 2));
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"), std::vector<std::string>{"none"});
    EXPECT_EQ(block.GetInt("PointsNumber"), 0);
    EXPECT_EQ(ParameterText(block.Block(), "ReferencePoint"), "torso");
    FeedSkeleton(block, kInput, Mirrored());
    EXPECT_FALSE(block.Start());
    block.Finish();

    // Delete on an empty list: nothing, no message.
    block.messages.clear();
    const int changes = block.signatureChanges;
    block.FireTrigger("DeletePoint");
    EXPECT_TRUE(block.messages.empty());
    EXPECT_EQ(block.signatureChanges, changes);

    AddCouple(block, "left_hand", "right_hand");
    EXPECT_TRUE(HasMessage(block, "0: Label left_hand/right_hand added to the set\n"));
    EXPECT_EQ(ParameterText(block.Block(), "NewNameLeft"), "");
    EXPECT_EQ(ParameterText(block.Block(), "NewNameRight"), "");
    block.messages.clear();
    AddCouple(block, "left_hand", "right_hand");
    EXPECT_TRUE(HasMessage(block, "2: Warning: the labels couple left_hand/right_hand already exists\n"));
    EXPECT_EQ(ParameterText(block.Block(), "NewNameLeft"), "");
    EXPECT_EQ(ParameterText(block.Block(), "NewNameRight"), "");
    EXPECT_EQ(block.GetInt("PointsNumber"), 1);
    AddCouple(block, "right_hand", "left_hand");
    EXPECT_EQ(block.GetInt("PointsNumber"), 2);
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"),
              (std::vector<std::string>{"left_hand/right_hand", "right_hand/left_hand"}));

    block.messages.clear();
    ASSERT_TRUE(block.SetInt("PointsList", 0));
    block.FireTrigger("DeletePoint");
    EXPECT_TRUE(HasMessage(block, "0: Joint couple left_hand/right_hand successfully deleted from the set\n"));
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"), std::vector<std::string>{"right_hand/left_hand"});
    EXPECT_EQ(block.GetInt("PointsNumber"), 1);
    EXPECT_TRUE(block.Start());
}

TEST(SymmetryIndex3D, DeletingAPresetCoupleSwitchesToCustomLabels)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("PointsList", 2));
    block.FireTrigger("DeletePoint");
    std::vector<std::string> expected = kOpenNiCouples;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"), expected);
    EXPECT_EQ(block.GetInt("PointsNumber"), 5);
    EXPECT_EQ(block.GetInt("InputType"), 2);
}

TEST(SymmetryIndex3D, NamesWithABlankOrASlashAreRefused)
{
    for (const char* id : {"NewNameLeft", "NewNameRight"})
        for (const char* name : {"left hand", "left/hand", " ", "/"}) {
            SCOPED_TRACE(std::string(id) + " = \"" + name + "\"");
            DrivenBlock block(kClass, kCatalog);
            block.SetString(id, name);
            EXPECT_TRUE(HasMessage(block, "3: The name must not contain spaces or / characters\n"));
            EXPECT_EQ(ParameterText(block.Block(), id), "");
        }
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetString("NewNameLeft", "left_wrist"));
    EXPECT_TRUE(block.messages.empty());
    EXPECT_EQ(ParameterText(block.Block(), "NewNameLeft"), "left_wrist");
}

TEST(SymmetryIndex3D, TheMicrosoftPresetHasEightCouplesAroundTheShoulderCentre)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("InputType", 1));
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"),
              (std::vector<std::string>{"left_shoulder/right_shoulder", "left_elbow/right_elbow",
                                        "left_wrist/right_wrist", "left_hand/right_hand", "left_hip/right_hip",
                                        "left_knee/right_knee", "left_ankle/right_ankle", "left_foot/right_foot"}));
    EXPECT_EQ(block.GetInt("PointsNumber"), 8);
    EXPECT_EQ(ParameterText(block.Block(), "ReferencePoint"), "shoulder_center");
}

constexpr const char* kThreeCouples = "3\nleft_hand/right_hand\nleft_elbow/right_elbow\nleft_knee/right_knee\n";

TEST(SymmetryIndex3D, ThreeCouplesAreSavedAsFourLinesAndLoadedBack)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "couples.txt";
    {
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("InputType", 2));
        AddCouple(block, "left_hand", "right_hand");
        AddCouple(block, "left_elbow", "right_elbow");
        AddCouple(block, "left_knee", "right_knee");
        ASSERT_TRUE(block.SetString("FileName", path));
        block.messages.clear();
        block.FireTrigger("SaveToFile");
        EXPECT_EQ(block.messages, std::vector<std::string>{"0: Data saved to: " + path + " \n "});
        EXPECT_EQ(tqc::testing::ReadAll(path), kThreeCouples);
    }
    const std::string crlf = folder / "couples_crlf.txt";
    WriteText(crlf, "3\r\nleft_hand/right_hand\r\nleft_elbow/right_elbow\r\nleft_knee/right_knee\r\n");
    for (const std::string& file : {path, crlf}) {
        SCOPED_TRACE(file);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetString("FileName", file));
        const int changes = block.signatureChanges;
        block.FireTrigger("LoadFromFile");
        EXPECT_GT(block.signatureChanges, changes);
        EXPECT_EQ(ComboItems(block.Block(), "PointsList"),
                  (std::vector<std::string>{"left_hand/right_hand", "left_elbow/right_elbow", "left_knee/right_knee"}));
        EXPECT_EQ(block.GetInt("PointsNumber"), 3);
        EXPECT_EQ(block.GetInt("InputType"), 2);
        // The couples are the ones compared: three mirrored couples.
        EXPECT_NEAR(Executed(block, Mirrored())[0], 1.0, 1e-12);
    }
}

struct FileCase {
    const char* name;
    std::string text;
    std::vector<std::string> items;
    std::int32_t inputType;
    bool duplicate;
};

TEST(SymmetryIndex3D, ShortEmptyCountAndCorruptFiles)
{
    const FileCase cases[] = {
        {"a count of 3 over two lines: the second is read again", "3\na/b\nc/d\n", {"none"}, 2, true},
        {"a count of 0", "0\na/b\n", kOpenNiCouples, 0, false},
        {"a negative count", " -2\na/b\nc/d\n", kOpenNiCouples, 0, false},
        {"a count that is not a number", "two\na/b\nc/d\n", kOpenNiCouples, 0, false},
        {"an empty file", "", kOpenNiCouples, 0, false},
        {"a last line without a line feed", "2\na/b\nc/d", {"a/b", "c/d"}, 2, false},
        {"a count of 2000000000 in a three-line file", "2000000000\na/b\nc/d\n", {"none"}, 2, true},
        {"an empty couple line", "2\n\na/b\n", {"none"}, 2, true},
        {"a repeated couple line", "2\na/b\na/b\n", {"none"}, 2, true},
        {"the count line alone, once", "1", {"1"}, 2, false},
        {"lines after the count are never read", "1\na/b\nc/d\n", {"a/b"}, 2, false},
        {"a line of 250 characters reads as two couples", "2\n" + std::string(250, 'x') + "\n",
         {std::string(199, 'x'), std::string(51, 'x')}, 2, false},
    };
    const tqc::testing::TestFolder folder;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "list.txt";
        WriteText(path, c.text);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetString("FileName", path));
        block.FireTrigger("LoadFromFile");
        EXPECT_EQ(ComboItems(block.Block(), "PointsList"), c.items);
        EXPECT_EQ(block.GetInt("PointsNumber"), c.items == std::vector<std::string>{"none"} ? 0 : int(c.items.size()));
        EXPECT_EQ(block.GetInt("InputType"), c.inputType);
        EXPECT_EQ(HasMessage(block, "3: Error While loading data from file: duplicate found \n"), c.duplicate);
    }
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetString("FileName", folder / "missing.txt"));
    block.FireTrigger("LoadFromFile");
    EXPECT_TRUE(HasMessage(block, "3: Failed to open destination file: \"" + folder / "missing.txt" +
                                      "\": No such file or directory\n"));
    EXPECT_EQ(ComboItems(block.Block(), "PointsList"), kOpenNiCouples);
}

TEST(SymmetryIndex3D, ACoupleLineNamesItsFirstAndLastJoint)
{
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "list.txt";
    WriteText(path, "2\na/x/b\nsame\n");
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetString("FileName", path));
    block.FireTrigger("LoadFromFile");
    Apply(block, {1, 1, 0, false, 0});
    // "a" against "b" gives 0.5 on x, "same" against itself 1.
    const auto out = Executed(block, {{"a", {2, 1, 1}}, {"b", {-1, 1, 1}}, {"x", {9, 9, 9}}, {"same", {3, 2, 1}}});
    EXPECT_NEAR(out[0], 0.75, 1e-12);
    EXPECT_NEAR(out[1], 1.0, 1e-12);
}

TEST(SymmetryIndex3D, APatchWithAnotherReferenceKeepsItsCouplesThroughSaveAndLoad)
{
    const tqc::testing::TestFolder folder;
    for (std::int32_t reference : {1, 2, 0}) {
        SCOPED_TRACE(reference);
        RunningPatch patch;
        IBlock* block = patch.Add(kCatalog, kClass, "symmetry");
        ASSERT_TRUE(SetInt(block, "InputType", 2));
        TIME pressed = 0;
        for (const auto& [left, right] : {std::pair{"a", "b"}, std::pair{"c", "d"}}) {
            ASSERT_TRUE(SetString(block, "NewNameLeft", left));
            ASSERT_TRUE(SetString(block, "NewNameRight", right));
            SetParameter(block, "AddPoint", "trigger", [&](IDatatype* d) { d->SetCreationTime(++pressed); });
        }
        ASSERT_TRUE(SetInt(block, "ReferenceType", reference));
        ASSERT_EQ(ComboItems(block, "PointsList"), (std::vector<std::string>{"a/b", "c/d"}));

        Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "symmetry.qevx");
        IBlock* back = Labelled(*kept.get(), "symmetry");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ComboItems(back, "PointsList"), (std::vector<std::string>{"a/b", "c/d"}));
        EXPECT_EQ(ParameterInt(back, "PointsNumber"), 2);
        EXPECT_EQ(ParameterInt(back, "InputType"), 2);
        EXPECT_EQ(ParameterInt(back, "ReferenceType"), reference);
        EXPECT_EQ(Pins(back).GetParameters()->Contains("ReferencePoint"), reference != 1);
    }
}

TEST(SymmetryIndex3D, OutputAndReferenceTypesDeclareTheirPinsAgain)
{
    DrivenBlock block(kClass, kCatalog);
    IBlockSignatureOperations& pins = Pins(block.Block());
    int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("OutputType", 1));
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(), "base_geometric_point_3d_double");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kOutput)->GetDescription(),
                 "An evaluation of the simmetry of the provided set of points");
    EXPECT_EQ(block.signatureChanges, ++changes);
    ASSERT_TRUE(block.SetInt("OutputType", 0));
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(), "double");

    ASSERT_TRUE(block.SetInt("ReferenceType", 1));
    EXPECT_FALSE(pins.GetParameters()->Contains("ReferencePoint"));
    ASSERT_TRUE(block.SetInt("ReferenceType", 2));
    EXPECT_STREQ(pins.GetParameters()->GetItem("ReferencePoint")->GetDatatypeClass()->GetID(),
                 "base_geometric_point_3d_double");
    ASSERT_TRUE(block.SetInt("ReferenceType", 0));
    EXPECT_EQ(ParameterText(block.Block(), "ReferencePoint"), "neck");
}

}  // namespace symmetry_index_3d_test
