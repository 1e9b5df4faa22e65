// UsersDataManager in the kernel library: sets of users built in the test
// fed frame after frame, the groups each frame leaves (label, status and
// found output) in a table of scenarios, the timeout of Remotion_mode 2 on
// the test's clock, and the output groups as the parameters declare them,
// also through a patch saved and loaded again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/testing/users.h"
#include "common/files/test_folder.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"
#include "sdk/testing/run_state.h"

namespace users_data_manager_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_Common";
constexpr const char* kClass = "UsersDataManager";

// A user of a frame: its label, status and the position of its joint
// "torso" (none when `joints` is false).
struct UserSpec {
    std::string label;
    std::int32_t status = kUserTracking;
    double x = 0, y = 0, z = 0;
    bool joints = true;
};

counted<IK_User> MakeUser(const UserSpec& spec)
{
    counted<IK_User> user = NewUser(Services());
    user->SetStatus(spec.status);
    if (spec.joints)
        AddJoints(Services(), *user, {{"torso", spec.x, spec.y, spec.z}, {"zz_" + spec.label, 0, 0, 9}});
    SetDiagonalMask(*user, 0, 0, 2, 2);
    return user;
}

// The block fed on InputData with a set of users that each frame fills anew.
class Manager {
public:
    Manager() : m_set(UsersSet(Services()))
    {
        Pins(block.Block()).GetInputs()->GetItem("InputData")->SetDatatype(m_set.get());
    }
    ~Manager() { block.Finish(); }

    // The users of the frame, then what `extra` puts into the set.
    void Frame(const std::vector<UserSpec>& users, const std::function<void(ILabelledSet&)>& extra = nullptr)
    {
        m_set->Clear();
        for (const UserSpec& user : users)
            Add(*m_set, user.label, counted<IDatatype>(MakeUser(user).get()));
        if (extra)
            extra(*m_set);
        Renew(m_set.get());
        EXPECT_TRUE(block.Execute());
    }
    ILabelledSet& Set() { return *m_set; }

    // "label/status/found" of group n.
    std::string Group(std::int32_t n)
    {
        const std::string suffix = std::to_string(n);
        const bool found = dynamic_cast<IBool&>(*block.Output(("Found_Output_" + suffix).c_str())).GetValue();
        return block.OutputString(("User_Label_" + suffix).c_str()) + "/" +
               block.OutputString(("User_Status_" + suffix).c_str()) + "/" + (found ? "1" : "0");
    }
    std::vector<std::string> Groups()
    {
        std::vector<std::string> groups;
        for (std::int32_t n = 1; n <= block.GetInt("Number_Of_Outputs"); ++n)
            groups.push_back(Group(n));
        return groups;
    }
    // The x of the joint "torso" in the 3D joints of group n.
    double TorsoX(std::int32_t n)
    {
        auto& joints = dynamic_cast<ILabelledSet&>(*block.Output(("User3DCoordinates_" + std::to_string(n)).c_str()));
        return dynamic_cast<IGeometricPoint3DDouble&>(*joints.GetItem("torso")).GetX();
    }
    // The driven block started, running as in an engine.
    void Start()
    {
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
    }
    std::int32_t JointCount(const char* prefix, std::int32_t n)
    {
        return dynamic_cast<ILabelledSet&>(*block.Output((prefix + std::to_string(n)).c_str())).GetCount();
    }

    DrivenBlock block{kClass, kCatalog};

private:
    counted<ILabelledSet> m_set;
};

std::string Holds(const std::string& label, const char* status = "Tracking") { return label + "/" + status + "/1"; }
const std::string kNone = "No Data/No Data/0";

// One frame of a scenario: what is changed before it, the users it brings
// (and items of other kinds), and the groups it must leave.
struct Step {
    std::function<void(Manager&)> before;
    std::vector<UserSpec> users;
    std::vector<std::string> groups;
    std::function<void(ILabelledSet&)> extra = nullptr;
};

struct Scenario {
    const char* name;
    std::function<void(DrivenBlock&)> setup;
    std::vector<Step> steps;
};
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

const auto kNothing = [](Manager&) {};
const auto kOutputs = [](std::int32_t n) {
    return [n](DrivenBlock& b) { ASSERT_TRUE(b.SetInt("Number_Of_Outputs", n)); };
};

std::vector<UserSpec> Eleven()
{
    std::vector<UserSpec> users;
    // Labels in the order of their positions: "u00" .. "u10".
    for (int i = 0; i <= 10; ++i)
        users.push_back({(i < 10 ? "u0" : "u") + std::to_string(i)});
    return users;
}

const Scenario kScenarios[] = {
    {"ThreeOutputsTwoUsers", kOutputs(3), {{kNothing, {{"A"}, {"B"}}, {Holds("A"), Holds("B"), kNone}}}},
    {"AGroupKeepsItsUserWhileOthersComeAndGo",
     kOutputs(2),
     {{kNothing, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}},
      {kNothing, {{"B"}}, {kNone, Holds("B")}},
      {kNothing, {{"0"}, {"B"}}, {Holds("0"), Holds("B")}},
      {kNothing, {{"0"}, {"A"}, {"B"}}, {Holds("0"), Holds("B")}}}},
    {"WithoutReserveTheGroupsAreGivenAnew",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("Number_Of_Outputs", 2));
         ASSERT_TRUE(b.SetBool("Reserve_Output", false));
     },
     {{kNothing, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}}, {kNothing, {{"B"}}, {Holds("B"), kNone}}}},
    {"ANewUserShowsInItsFirstFrame", kOutputs(1),
     {{kNothing, {{"A", kUserCalibrating}}, {Holds("A", "Calibrating")}}}},
    {"MoreUsersThanOutputsTakeTheFirstLabels", kOutputs(2),
     {{kNothing, {{"E"}, {"C"}, {"A"}, {"D"}, {"B"}}, {Holds("A"), Holds("B")}}}},
    {"AnEmptySetLeavesEveryOutput", kOutputs(2),
     {{kNothing, {{"A"}}, {Holds("A"), kNone}}, {kNothing, {}, {Holds("A"), kNone}}}},
    {"ByIndexComparesPositionsAsText",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("Number_Of_Outputs", 3));
         ASSERT_TRUE(b.SetInt("Extract_Mode", 1));
     },
     {{kNothing, Eleven(), {Holds("u00"), Holds("u01"), Holds("u10")}}}},
    {"ByDistanceOneOfTwoUsersAtTheSameDistanceWaits",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("Number_Of_Outputs", 3));
         ASSERT_TRUE(b.SetInt("Extract_Mode", 2));
     },
     {{kNothing, {{"A", kUserTracking, 1, 0, 0}, {"B", kUserTracking, 0, 1, 0}, {"C", kUserTracking, 3, 0, 0}},
       {Holds("A"), Holds("C"), kNone}},
      {kNothing, {{"A", kUserTracking, 1, 0, 0}, {"B", kUserTracking, 0, 1, 0}, {"C", kUserTracking, 3, 0, 0}},
       {Holds("A"), Holds("C"), Holds("B")}}}},
    {"ByDistanceTheNearestFirstAndNoUserWithout3DJoints",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("Number_Of_Outputs", 3));
         ASSERT_TRUE(b.SetInt("Extract_Mode", 2));
     },
     {{kNothing,
       {{"A", kUserTracking, 5, 0, 0}, {"B", kUserTracking, 0, 0, 2}, {"C", kUserTracking, 0, 0, 0, false}},
       {Holds("B"), Holds("A"), kNone}}}},
    {"ByDistanceFromTheFirstJointWhenTheLabelIsMissing",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("Number_Of_Outputs", 1));
         ASSERT_TRUE(b.SetInt("Extract_Mode", 2));
         ASSERT_TRUE(b.SetString("Reference_Label", "no_such_joint"));
     },
     // The first joint is "torso": A's is the nearer although its "zz_" joint is not.
     {{kNothing, {{"A", kUserTracking, 1, 0, 0}, {"B", kUserTracking, 2, 0, 0}}, {Holds("A")}}}},
    {"RemoveWhenUserExitsDropsAUserOutOfSightAtOnce",
     [](DrivenBlock& b) {
         ASSERT_TRUE(b.SetInt("Number_Of_Outputs", 2));
         ASSERT_TRUE(b.SetInt("Remotion_mode", 1));
     },
     {{kNothing, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}},
      {kNothing, {{"A", kUserOutOfSight}, {"B"}}, {kNone, Holds("B")}}}},
    {"RemoveOnUserLostKeepsAUserOutOfSight", kOutputs(2),
     {{kNothing, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}},
      {kNothing, {{"A", kUserOutOfSight}, {"B"}}, {Holds("A", "Out Of Sight"), Holds("B")}}}},
    {"TheScanEndsWhenTheHeldUsersFillEveryGroup", kOutputs(1),
     {{kNothing, {{"B"}}, {Holds("B")}}, {kNothing, {{"A"}, {"B"}, {"C"}}, {Holds("B")}}}},
    {"ResetAssignsEveryGroupAnewAtRunTime", kOutputs(2),
     {{kNothing, {{"B"}}, {Holds("B"), kNone}},
      {kNothing, {{"A"}, {"B"}}, {Holds("B"), Holds("A")}},
      {[](Manager& m) { ASSERT_TRUE(m.block.FireTrigger("Reset")); }, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}}}},
    {"ChangingTheSelectionModeAtRunTimeStartsAnew", kOutputs(2),
     {{kNothing, {{"B"}}, {Holds("B"), kNone}},
      {kNothing, {{"A"}, {"B"}}, {Holds("B"), Holds("A")}},
      {[](Manager& m) { ASSERT_TRUE(m.block.SetInt("Extract_Mode", 1)); }, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}}}},
    {"AnItemThatIsNoUserEndsTheExecutionThere", kOutputs(2),
     {{kNothing, {{"A"}, {"B"}}, {Holds("A"), Holds("B")}},
      // A new user, then an int: no group is written or reset.
      {kNothing, {{"0"}}, {Holds("A"), Holds("B")},
       [](ILabelledSet& set) {
           const counted<ILabelledSet::iterator_type> added(set.Insert("1", Int(Services(), 7).get()));
       }},
      {kNothing, {{"0"}}, {Holds("0"), kNone}}}},
};

class UsersDataManagerScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(UsersDataManagerScenario, LeavesTheGroupsOfEachFrame)
{
    const Scenario& s = GetParam();
    Manager manager;
    s.setup(manager.block);
    manager.Start();
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const Step& step = s.steps[i];
        step.before(manager);
        manager.Frame(step.users, step.extra);
        EXPECT_EQ(manager.Groups(), step.groups);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, UsersDataManagerScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(UsersDataManager, AGroupWithoutAUserKeepsItsJointsAndItsBlob)
{
    Manager manager;
    ASSERT_TRUE(manager.block.SetInt("Number_Of_Outputs", 3));
    manager.Start();
    manager.Frame({{"A"}, {"B"}, {"C"}});
    EXPECT_EQ(manager.JointCount("User3DCoordinates_", 3), 2);
    manager.block.Renewed("User3DCoordinates_3");
    manager.Frame({{"A"}, {"B"}});
    EXPECT_EQ(manager.Group(3), kNone);
    EXPECT_EQ(manager.JointCount("User3DCoordinates_", 3), 2);
    EXPECT_EQ(manager.JointCount("User2DCoordinates_", 3), 2);
    EXPECT_EQ(dynamic_cast<IBlob2D&>(*manager.block.Output("User_Blob_3")).GetPixelCount(), 2);
    EXPECT_FALSE(manager.block.Renewed("User3DCoordinates_3"));
    EXPECT_TRUE(manager.block.Renewed("User_Label_3"));
}

TEST(UsersDataManager, AUserOutOfSightWritesOnlyItsLabelStatusAndFoundOutputs)
{
    Manager manager;
    manager.Start();
    manager.Frame({{"A", kUserTracking, 1, 2, 3}});
    manager.block.Renewed("User3DCoordinates_1");
    manager.block.Renewed("User_Label_1");
    manager.Frame({{"A", kUserOutOfSight, 4, 5, 6}});
    EXPECT_EQ(manager.Group(1), Holds("A", "Out Of Sight"));
    EXPECT_TRUE(manager.block.Renewed("User_Label_1"));
    EXPECT_FALSE(manager.block.Renewed("User3DCoordinates_1"));
    EXPECT_EQ(manager.TorsoX(1), 1);
}

TEST(UsersDataManager, OnTimeoutAUserAwayForLessThanTheTimeoutKeepsItsGroup)
{
    Manager manager;
    DrivenBlock& block = manager.block;
    ASSERT_TRUE(block.SetInt("Number_Of_Outputs", 2));
    ASSERT_TRUE(block.SetInt("Remotion_mode", 2));
    ASSERT_TRUE(block.SetDouble("Remotion_Timeout", 1.0));
    manager.Start();
    TIME& now = block.Clock().now;
    now = 10'000'000;
    manager.Frame({{"A", kUserTracking, 1, 0, 0}, {"B"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{Holds("A"), Holds("B")}));
    block.Renewed("User_Label_1");
    block.Renewed("Found_Output_1");

    // A is away for 0.9 s: its group stays with it, its outputs as they were,
    // and a new user C waits.
    now += 4'000'000;
    manager.Frame({{"B"}, {"C"}});
    now += 5'000'000;
    manager.Frame({{"B"}, {"C"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{Holds("A"), Holds("B")}));
    EXPECT_FALSE(block.Renewed("User_Label_1"));
    EXPECT_FALSE(block.Renewed("Found_Output_1"));
    EXPECT_EQ(manager.TorsoX(1), 1);

    // Back within the timeout, A finds its group again.
    now += 500'000;
    manager.Frame({{"A", kUserTracking, 2, 0, 0}, {"B"}, {"C"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{Holds("A"), Holds("B")}));
    EXPECT_EQ(manager.TorsoX(1), 2);

    // Away just less than the timeout, then just more: the group goes to C.
    // (Each execution moves the clock on by one tick.)
    now += 9'999'000;
    manager.Frame({{"B"}, {"C"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{Holds("A"), Holds("B")}));
    now += 1'000;
    manager.Frame({{"B"}, {"C"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{Holds("C"), Holds("B")}));
}

TEST(UsersDataManager, OnTimeoutAFreedGroupWithoutACandidateShowsNoData)
{
    Manager manager;
    ASSERT_TRUE(manager.block.SetInt("Number_Of_Outputs", 2));
    ASSERT_TRUE(manager.block.SetInt("Remotion_mode", 2));
    ASSERT_TRUE(manager.block.SetDouble("Remotion_Timeout", 0.5));
    manager.Start();
    manager.Frame({{"A"}, {"B"}});
    manager.block.Clock().now += 2'000'000;
    manager.Frame({{"B"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{Holds("A"), Holds("B")}));
    manager.block.Clock().now += 3'000'000;
    manager.Frame({{"B"}});
    EXPECT_EQ(manager.Groups(), (std::vector<std::string>{kNone, Holds("B")}));
}

TEST(UsersDataManager, TheTimeoutIsEnabledWithItsModeAndAboveZero)
{
    DrivenBlock block(kClass, kCatalog);
    EnabledEvents events(block.Block());
    auto* timeout = Pins(block.Block()).GetParameters()->GetItem("Remotion_Timeout");
    EXPECT_FALSE(timeout->IsEnabled());
    ASSERT_TRUE(block.SetInt("Remotion_mode", 2));
    EXPECT_TRUE(timeout->IsEnabled());
    ASSERT_TRUE(block.SetInt("Remotion_mode", 0));
    EXPECT_EQ(events.events, (std::vector<std::string>{"Remotion_Timeout+", "Remotion_Timeout-"}));
    EXPECT_FALSE(block.SetDouble("Remotion_Timeout", 0.0));
    EXPECT_FALSE(block.SetDouble("Remotion_Timeout", -1.0));
    EXPECT_TRUE(block.SetDouble("Remotion_Timeout", 0.25));
    EXPECT_FALSE(block.SetInt("Number_Of_Outputs", 0));
    EXPECT_FALSE(block.SetInt("Extract_Mode", 3));
}

// ---- Output groups -------------------------------------------------------------------------

std::vector<std::string> GroupIDs(std::int32_t groups, bool face)
{
    std::vector<std::string> ids;
    for (std::int32_t n = 1; n <= groups; ++n) {
        const std::string s = std::to_string(n);
        for (const char* prefix : {"User_Label_", "User_Status_", "User2DCoordinates_", "User3DCoordinates_",
                                   "User_Blob_"})
            ids.push_back(prefix + s);
        if (face)
            for (const char* prefix : {"Face_2D_Coords_", "Face_3D_Coords_", "Face_Animation_Units_"})
                ids.push_back(prefix + s);
        ids.push_back("Found_Output_" + s);
    }
    return ids;
}

TEST(UsersDataManager, TheGroupsFollowTheirCountAndTheFaceSwitchWithOneSignatureEventEach)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(OutputIDs(block.Block()), GroupIDs(1, false));
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{"InputData"});
    ASSERT_TRUE(block.SetInt("Number_Of_Outputs", 3));
    EXPECT_EQ(OutputIDs(block.Block()), GroupIDs(3, false));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetBool("Output_Face", true));
    EXPECT_EQ(OutputIDs(block.Block()), GroupIDs(3, true));
    EXPECT_EQ(block.signatureChanges, 2);
    ASSERT_TRUE(block.SetInt("Number_Of_Outputs", 1));
    EXPECT_EQ(OutputIDs(block.Block()), GroupIDs(1, true));
    ASSERT_TRUE(block.SetInt("Number_Of_Outputs", 2));
    EXPECT_EQ(OutputIDs(block.Block()), GroupIDs(2, true));
    ASSERT_TRUE(block.SetBool("Output_Face", false));
    EXPECT_EQ(OutputIDs(block.Block()), GroupIDs(2, false));
    EXPECT_EQ(block.signatureChanges, 5);
}

TEST(UsersDataManager, TheAnimationUnitsDescriptionHasItsSevenHundredAndEightCharacters)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("Output_Face", true));
    const std::string text =
        Pins(block.Block()).GetOutputs()->GetItem("Face_Animation_Units_1")->GetDescription();
    std::size_t characters = 0;
    for (const unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, 708u);
    EXPECT_NE(text.find("joker\u2019s smile"), std::string::npos);
    EXPECT_EQ(text.rfind("A labelled set of double indexes ranging from -1 to 1", 0), 0u);
}

TEST(UsersDataManager, TheFaceOutputsCarryTheUsersFaceData)
{
    Manager manager;
    ASSERT_TRUE(manager.block.SetBool("Output_Face", true));
    manager.Start();
    ILabelledSet& set = manager.Set();
    Add(set, "7", counted<IDatatype>(FullUser(Services()).get()));
    Renew(&set);
    ASSERT_TRUE(manager.block.Execute());
    EXPECT_EQ(manager.Group(1), Holds("7"));
    EXPECT_EQ(dynamic_cast<ILabelledSet&>(*manager.block.Output("Face_2D_Coords_1")).GetCount(), 2);
    EXPECT_EQ(dynamic_cast<ILabelledSet&>(*manager.block.Output("Face_3D_Coords_1")).GetCount(), 2);
    auto& units = dynamic_cast<ILabelledSet&>(*manager.block.Output("Face_Animation_Units_1"));
    ASSERT_EQ(units.GetCount(), 2);
    EXPECT_EQ(dynamic_cast<IDouble&>(*units.GetItem("jaw_lowerer")).GetValue(), 0.25);
    EXPECT_EQ(dynamic_cast<IBlob2D&>(*manager.block.Output("User_Blob_1")).GetPixelCount(), 3);
}

TEST(UsersDataManager, TheGroupsComeBackFromASavedPatchWithAndWithoutTheFace)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* plain = patch.Add(kCatalog, kClass, "plain");
    IBlock* face = patch.Add(kCatalog, kClass, "face");
    ASSERT_TRUE(SetInt(plain, "Number_Of_Outputs", 2));
    ASSERT_TRUE(SetInt(face, "Number_Of_Outputs", 3));
    ASSERT_TRUE(
        SetParameter(face, "Output_Face", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    ASSERT_TRUE(SetInt(face, "Remotion_mode", 2));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "users.qevx");
    IBlock* plainAgain = Labelled(*loaded.get(), "plain");
    IBlock* faceAgain = Labelled(*loaded.get(), "face");
    ASSERT_TRUE(plainAgain && faceAgain);
    EXPECT_EQ(OutputIDs(plainAgain), GroupIDs(2, false));
    EXPECT_EQ(OutputIDs(faceAgain), GroupIDs(3, true));
    EXPECT_EQ(ParameterInt(faceAgain, "Remotion_mode"), 2);
    EXPECT_TRUE(Pins(faceAgain).GetParameters()->GetItem("Remotion_Timeout")->IsEnabled());
    EXPECT_EQ(Pins(faceAgain).GetOutputs()->GetItem("Face_Animation_Units_3")->GetDescription(),
              Pins(face).GetOutputs()->GetItem("Face_Animation_Units_3")->GetDescription());
    // The loaded block declares its groups again when its count changes.
    ASSERT_TRUE(SetInt(faceAgain, "Number_Of_Outputs", 1));
    EXPECT_EQ(OutputIDs(faceAgain), GroupIDs(1, true));
}

constexpr double kDefaultTimeout = 1.0;


double TimeoutOf(IBlock* block)
{
    return dynamic_cast<IDouble&>(*Pins(block).GetParameters()->GetItem("Remotion_Timeout")->GetDatatype()).GetValue();
}

TEST(UsersDataManager, AStoredPatchWithoutTheTimeoutOrWithAModeOutOfItsListLoads)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "users");
    ASSERT_TRUE(SetInt(block, "Number_Of_Outputs", 2));
    ASSERT_TRUE(SetInt(block, "Remotion_mode", 1));
    ASSERT_TRUE(SetParameter(block, "Remotion_Timeout", "double",
                             [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(2.5); }));
    // The patch storage refuses a stored value outside its domain with its
    // own warning before the block reads it, and the block takes item 0.
    constexpr const char* kRefused = "The stored value of parameter \"Remotion_mode\" of block \"users\" lies "
                                     "outside its domain and is not kept: \"7\"; \"0\" is used instead.";
    const std::size_t before = Occurrences(KernelLog(), kRefused);
    bool edited = false;
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "older.qevx", [&](std::string text) {
        text = WithoutParameter(text, "Remotion_Timeout");
        const std::size_t parameter = text.find("id=\"Remotion_mode\"");
        const std::size_t at = text.find("<Value>1</Value>", parameter);
        edited = parameter != std::string::npos && at != std::string::npos;
        if (edited)
            text.replace(at, 16, "<Value>7</Value>");
        return text;
    });
    ASSERT_TRUE(edited);
    IBlock* back = Labelled(*loaded.get(), "users");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(OutputIDs(back), GroupIDs(2, false));
    EXPECT_EQ(ParameterInt(back, "Remotion_mode"), 0);
    EXPECT_EQ(TimeoutOf(back), kDefaultTimeout);
    EXPECT_EQ(Occurrences(KernelLog(), kRefused), before + 1) << KernelLog();
}

}  // namespace users_data_manager_test
