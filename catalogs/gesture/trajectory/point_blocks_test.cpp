// The point blocks of the gesture module (AddPoint, GetPoint, RemovePoint)
// made by the kernel and driven through their hooks over each of the six
// trajectory kinds: the worker their Init binds, what each execution does to
// the trajectory and the output point, and the messages of their failures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "catalogs/gesture/trajectory/trajectory_test_support.h"
#include "common/files/test_folder.h"
#include "qev/IBlockOperations.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IKernelServices.h"
#include "sdk/testing/catalog_kernel.h"

namespace point_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::trajectory_testing;
namespace kinds = Qev::trajectory_kinds;

constexpr const char* kCatalog = "QevGP";

template <class K>
typename K::Point& FeedPoint(DrivenBlock& block, const char* input = "InputPoint")
{
    IDatatype* fed = block.Feed(input, K::kPointClass, "base");
    fed->Init(nullptr);
    return dynamic_cast<typename K::Point&>(*fed);
}

template <class K>
typename K::Point& OutputPoint(DrivenBlock& block)
{
    return dynamic_cast<typename K::Point&>(*block.Output("OutputPoint"));
}

template <class K>
class PointBlocks : public ::testing::Test {};
TYPED_TEST_SUITE(PointBlocks, AllKinds);

TYPED_TEST(PointBlocks, AddPointAppendsInPlaceAndAFullFixedTrajectoryDropsItsOldest)
{
    using K = TypeParam;
    DrivenBlock block("AddPoint", kCatalog);
    auto& trajectory = FeedTrajectory<K>(block);
    auto& point = FeedPoint<K>(block);
    Place(point, 1);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 1);
    EXPECT_EQ(block.Output("OutputTrajectory"), static_cast<IDatatype*>(&trajectory)) << "the same object";

    trajectory.SetMaxNumPoints(2);
    trajectory.SetSizeFixed(true);
    for (int v : {2, 3}) {
        Place(point, v);
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 2);
    auto& probe = FeedPoint<K>(block, "InputPoint");
    trajectory.GetLatestPoint(&probe);
    EXPECT_EQ(XY(probe), (std::array<double, 2>{3, 6}));
    trajectory.GetOldestPoint(&probe);
    EXPECT_EQ(XY(probe), (std::array<double, 2>{2, 4}));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TYPED_TEST(PointBlocks, GetPointGivesTheLatestTheOldestOrTheIndexedPointAndKeepsItsOutputOutOfRange)
{
    using K = TypeParam;
    DrivenBlock block("GetPoint", kCatalog);
    auto& trajectory = FeedTrajectoryOf<K>(block, {1, 2, 3});
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_STREQ(block.Output("OutputPoint")->GetClass()->GetID(), K::kPointClass);
    struct Case {
        std::int32_t mode;
        std::int32_t index;
        int value;
    };
    // Mode 2 at index 0 is mode 0; at the last index it is mode 1.
    for (const Case& c : {Case{0, 0, 3}, Case{2, 0, 3}, Case{1, 0, 1}, Case{2, 2, 1}, Case{2, 1, 2}}) {
        ASSERT_TRUE(block.SetInt("GetPointMode", c.mode));
        ASSERT_TRUE(block.SetInt("Index", c.index));
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputPoint")) << c.mode << " " << c.index;
        EXPECT_EQ(XY(OutputPoint<K>(block)), (std::array<double, 2>{1.0 * c.value, 2.0 * c.value}))
            << c.mode << " " << c.index;
    }
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 3);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);

    ASSERT_TRUE(block.SetInt("Index", 3));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.messages,
              std::vector<std::string>{
                  "0: CKRTrajectoryBase_T::GetPoint -- The index passed as parameter is out of range.\n"});
    EXPECT_FALSE(block.Renewed("OutputPoint"));
    EXPECT_EQ(XY(OutputPoint<K>(block)), (std::array<double, 2>{2, 4}));
}

TYPED_TEST(PointBlocks, RemovePointGivesTheOldestPointUntilTheTrajectoryIsEmpty)
{
    using K = TypeParam;
    DrivenBlock block("RemovePoint", kCatalog);
    auto& trajectory = FeedTrajectoryOf<K>(block, {1, 2});
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    EXPECT_STREQ(block.Output("OutputPoint")->GetClass()->GetID(), K::kPointClass);
    EXPECT_EQ(block.Output("OutputTrajectory"), static_cast<IDatatype*>(&trajectory));
    for (int oldest : {1, 2}) {
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputPoint"));
        EXPECT_EQ(XY(OutputPoint<K>(block)), (std::array<double, 2>{1.0 * oldest, 2.0 * oldest}));
    }
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 0);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.messages,
              std::vector<std::string>{"0: CKRTrajectoryBase_T::RemovePoint -- The trajectory is empty.\n"});
    EXPECT_FALSE(block.Renewed("OutputPoint"));
    EXPECT_EQ(XY(OutputPoint<K>(block)), (std::array<double, 2>{2, 4}));
}

TEST(PointBlocks, OnlyANewTrajectoryActivatesThem)
{
    for (const char* classID : {"AddPoint", "GetPoint", "RemovePoint"}) {
        DrivenBlock block(classID, kCatalog);
        const IBlockSchedulingInfo* scheduling = block.Operations().GetSchedulingInfo();
        EXPECT_TRUE(scheduling->IsEventBasedActivation()) << classID;
        EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputTrajectory")) << classID;
        if (std::string(classID) == "AddPoint") {
            EXPECT_FALSE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputPoint"));
        }
    }
}

TEST(PointBlocks, TheIndexOfGetPointIsEnabledWithTheIndexedModeOnly)
{
    DrivenBlock block("GetPoint", kCatalog);
    const auto enabled = [&] { return Pins(block.Block()).GetParameters()->GetItem("Index")->IsEnabled(); };
    EXPECT_FALSE(enabled());
    EXPECT_EQ(block.GetInt("GetPointMode"), 0);
    EXPECT_EQ(block.GetInt("Index"), 0);
    const EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetInt("GetPointMode", 2));
    EXPECT_TRUE(enabled());
    EXPECT_EQ(events.events, std::vector<std::string>{"Index+"});
    ASSERT_TRUE(block.SetInt("GetPointMode", 1));
    EXPECT_FALSE(enabled());
    EXPECT_EQ(events.events, (std::vector<std::string>{"Index+", "Index-"}));
    EXPECT_FALSE(block.SetInt("GetPointMode", 3)) << "the combo's domain";
    EXPECT_FALSE(block.SetInt("Index", -1)) << "the index's domain";
}

TEST(PointBlocks, InitFailsWithTheFamilysTextForWhatIsNoTrajectoryOrAPointOfAnotherKind)
{
    struct Case {
        const char* block;
        const char* trajectoryClass;  // catalog "QevGP" unless a base point
        const char* pointClass;       // for AddPoint
        std::string message;
    };
    const Case cases[] = {
        {"AddPoint", "IntGeometricTrajectory2D", "point_2d_double",
         "3: CAddPointBaseImpl::CreateInstance -- Input trajectory and point types are uncompatible.\n"},
        {"AddPoint", "DoubleGeometricTrajectory3D", "point_2d_double",
         "3: CAddPointBaseImpl::CreateInstance -- Input trajectory and point types are uncompatible.\n"},
        {"AddPoint", "point_2d_int", "point_2d_int",
         "3: CAddPointBaseImpl::CreateInstance -- The provided input datatype is not a trajectory.\n"},
        {"GetPoint", "point_2d_int", nullptr,
         "3: CGetPointBaseImpl::CreateInstance -- The provided input datatype is not a trajectory.\n"},
        {"RemovePoint", "point_2d_int", nullptr,
         "3: CRemovePointBaseImpl::CreateInstance -- The provided input datatype is not a trajectory.\n"},
        {"GetPoint", nullptr, nullptr, "3: Invalid type cast.\n"},
    };
    for (const Case& c : cases) {
        DrivenBlock block(c.block, kCatalog);
        if (c.trajectoryClass) {
            const bool trajectory = kinds::KindOf(c.trajectoryClass).has_value();
            IDatatype* fed = block.Feed("InputTrajectory", c.trajectoryClass, trajectory ? kCatalog : "base");
            if (trajectory)
                fed->Init(Held<IDatatypeInitInfo>(Services().CreateDatatypeInitInfo(kCatalog, c.trajectoryClass)).get());
            else
                fed->Init(nullptr);
        }
        if (c.pointClass)
            block.Feed("InputPoint", c.pointClass, "base")->Init(nullptr);
        EXPECT_FALSE(block.Start()) << c.message;
        // The block's own text, then the block base's word on the failed Init.
        ASSERT_FALSE(block.messages.empty()) << c.message;
        EXPECT_EQ(block.messages.front(), c.message);
        const std::size_t posted = block.messages.size();
        EXPECT_TRUE(block.Execute()) << "without a worker an execution does nothing: " << c.message;
        EXPECT_EQ(block.messages.size(), posted) << c.message;
    }
}

TEST(TrajectoryBlocks, TheModuleRegistersThemInEnglishWithTheirLibraryBitmapCompanyAndLicence)
{
    struct Row {
        const char* id;
        const char* name;
        const char* description;
        const char* library;
        std::int32_t bitmap;
        const char* input;
        const char* inputName;
    };
    constexpr const char* kOperations = "Geometric.Operations";
    const Row rows[] = {
        {"AddPoint", "TrajectoryAddPoint", "Append the input point to the input trajectory.", kOperations, 206,
         "InputTrajectory", "Input trajectory"},
        {"GetPoint", "TrajectoryGetPoint",
         "Retrieve the required point from the input trajectory. Note that the point is not removed from the "
         "trajectory.",
         kOperations, 207, "InputTrajectory", "Input trajectory"},
        {"RemovePoint", "TrajectoryRemovePoint", "Retrieve the oldest point from the input trajectory and removes it.",
         kOperations, 210, "InputTrajectory", "Input trajectory"},
        {"TrajectoryFromPoints", "PointstoTrajectory",
         "Generate a trajectory conisting of the temporal sequence of the points provided as input.",
         "Geometric.Converters", 205, "InputPoint", "Input 2D point."},
        {"1DemptyTrajectoryFeatures", "Kinematics1D", "Calculate features of a one dimensional timeseries.",
         "Operations", 374, "InputPoint", "InputValue"},
        // A source: the name of its output.
        {"EmptyTrajectoryGenerator", "TrajectoryGenerator", "Generate an empty trajectory.", "Geometric.Generators",
         197, nullptr, "Output trajectory"},
        {"GetAverageCurvatue", "Curvature3D", "Compute the the average curvature of the input trajectory.",
         "ExpressivityAnalysis.Fluidity", 358, "InputTrajectory", "Input trajectory"},
        {"GetKinematicalFeatures", "TrajectoryKinematics",
         "Compute kinematical features (e.g., velocity, acceleration) on the input trajectory.",
         "ExpressivityAnalysis.Kinematics", 203, "InputTrajectory", "Input trajectory"},
        {"GetTrajectoryFeatures", "TrajectoryBasicFeatures",
         "Retrive and return features (e.g., length, directness index) of the input trajectory.",
         "ExpressivityAnalysis.Directness", 209, "InputTrajectory", "Input_Trajectory"},
        {"GetTrajectoryProperties", "TrajectoryGetProperties",
         "Retrive and return the properties (e.g., label, sampling rate, number of points) of the input trajectory.",
         kOperations, 196, "InputTrajectory", "Input trajectory"},
        {"SetTrajectoryProperties", "TrajectorySetProperties",
         "Modifie the properties (label, sampling rate, etc.) of the input trajectory.", kOperations, 212,
         "InputTrajectory", "Input trajectory"},
    };
    // From a fresh copy of the module (the one the kernel loaded has handed
    // its texts to the kernel), in a process of its own.
    const tqc::testing::TestFolder folder;
    const std::string copy = folder.Path() + "/QevGestureProcessing.so";
    std::filesystem::copy_file(QEV_GESTURE_MODULE, copy);
    InOwnProcess(copy.c_str(), [&](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        for (const Row& row : rows) {
            ILibraryObjectClassInfo* info = signature->GetBlockClassInfos()->GetByID(row.id);
            ASSERT_NE(info, nullptr) << row.id;
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetDescription(), row.description);
            EXPECT_STREQ(info->GetLibrary(), row.library);
            EXPECT_EQ(static_cast<std::int32_t>(info->GetBitmap()), row.bitmap);
            EXPECT_STREQ(info->GetCompany(), "Sorvel");
            EXPECT_STREQ(info->GetLicence(), "DirozezUvudududovOdurire");
        }
    });
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* gesture = catalogs->GetCatalogs()->GetByID(kCatalog);
    ASSERT_NE(gesture, nullptr);
    for (const Row& row : rows) {
        IBlockClass* blockClass = gesture->GetBlockClasses()->GetByID(row.id);
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
        // The pins' texts come from the module's string table.
        DrivenBlock block(row.id, kCatalog);
        if (row.input)
            EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem(row.input)->GetName(), row.inputName);
        else
            EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetAt(0)->GetName(), row.inputName);
    }
    DrivenBlock get("GetPoint", kCatalog);
    EXPECT_STREQ(Pins(get.Block()).GetParameters()->GetItem("GetPointMode")->GetName(), "Point to extract");
    EXPECT_STREQ(Pins(get.Block()).GetOutputs()->GetItem("OutputPoint")->GetDescription(),
                 "The retrieved output point.");
}

}  // namespace point_blocks_test
