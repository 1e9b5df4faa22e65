// The 3D skeleton manipulator made by the kernel and driven through its
// hooks, on skeletons built as 3D labelled sets of points: a table of the
// translations, scalings, bone-wise normalisations and rotations with their
// edge cases (missing labels, labels of both presets, a capitalised centre,
// bones and shoulders of length 0), the projections, the shoulder-width
// factor before and after its smoothing starts (checked against an
// independent least-squares fit), rotations on random skeletons checked
// against Eigen, and the parameters that enable others and change the
// output's class.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "catalogs/gesture/testing/skeletons.h"
#include "common/files/test_folder.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IGeometric3D.h"
#include "qev/IKernelCatalogs.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace skeleton_manipulator_3d_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "SkeletonManipulator3D";
constexpr const char* kInput = "Input_skeleton";
constexpr const char* kOutput = "Output_Skeleton";
constexpr const char* kProject = "Project_On_2D_plane ";
constexpr const char* kPointClass = "base_geometric_point_3d_double";
constexpr double kPi = std::numbers::pi;

using Joints = std::map<std::string, std::array<double, 3>>;

void Fill(ILabelledSet& set, const Joints& joints)
{
    set.Clear();
    for (const auto& [label, p] : joints) {
        Held<IDatatype> point(Services().CreateDatatype("base", kPointClass));
        dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(p[0], p[1], p[2]);
        Held<ILabelledSet::iterator_type> at(set.AddItem(label.c_str(), point.get()));
    }
    Renew(&set);
}

ILabelledSet& FeedSkeleton(DrivenBlock& block, const Joints& joints)
{
    auto& set = dynamic_cast<ILabelledSet&>(*block.Feed(kInput, "base_geometric_labelled_set_3d_double", "base"));
    Fill(set, joints);
    return set;
}

bool SetPoint(DrivenBlock& block, const char* id, double x, double y, double z)
{
    return block.SetValue(
        id, kPointClass, nullptr,
        [&](IDatatype* d) { dynamic_cast<IGeometricPoint3DDouble&>(*d).SetPoint(x, y, z); }, "base");
}

// Every item of the output as (x, y, z), or (x, y, 0) for 2D points.
Joints Output(DrivenBlock& block)
{
    auto& set = dynamic_cast<ILabelledSet&>(*block.Output(kOutput));
    Joints joints;
    Held<ILabelledSet::iterator_type> at(set.Begin());
    Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        IDatatype* item = at->Get();
        if (auto* p3 = dynamic_cast<IGeometricPoint3DDouble*>(item))
            joints[at->GetLabel()] = {p3->GetX(), p3->GetY(), p3->GetZ()};
        else
            joints[at->GetLabel()] = {dynamic_cast<IPoint2D_T<double>&>(*item).GetX(),
                                      dynamic_cast<IPoint2D_T<double>&>(*item).GetY(), 0.0};
    }
    return joints;
}

void ExpectJoints(const Joints& actual, const Joints& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [label, p] : expected) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(actual.count(label));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_TRUE(std::isfinite(actual.at(label)[axis]));
            EXPECT_NEAR(actual.at(label)[axis], p[axis], tolerance) << "axis " << axis;
        }
    }
}

std::string OutputClass(DrivenBlock& block)
{
    return Pins(block.Block()).GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID();
}

using Settings = std::function<void(DrivenBlock&)>;

Settings TranslateTo(const char* label, double x, double y, double z)
{
    return [=](DrivenBlock& b) {
        ASSERT_TRUE(b.SetString("Reference_Label", label));
        ASSERT_TRUE(b.SetInt("Skeleton_translation", 1));
        ASSERT_TRUE(SetPoint(b, "Translate_To", x, y, z));
    };
}
Settings TranslateBy(double x, double y, double z)
{
    return [=](DrivenBlock& b) {
        ASSERT_TRUE(b.SetInt("Skeleton_translation", 2));
        ASSERT_TRUE(SetPoint(b, "Translate_To", x, y, z));
    };
}
Settings ScaleBy(double n)
{
    return [=](DrivenBlock& b) {
        ASSERT_TRUE(b.SetInt("Skeleton_normalization", 2));
        ASSERT_TRUE(b.SetDouble("Normalize_To", n));
    };
}
Settings Proportions(std::int32_t preset, double n)
{
    return [=](DrivenBlock& b) {
        ASSERT_TRUE(b.SetInt("Skeleton_normalization", 3));
        ASSERT_TRUE(b.SetInt("InputType", preset));
        ASSERT_TRUE(b.SetDouble("Normalize_To", n));
    };
}
// Rotate By about a reference point (or about the joint of the label).
Settings RotateBy(double ax, double ay, double az, const std::array<double, 3>* about, const char* label = "torso")
{
    return [=](DrivenBlock& b) {
        if (about) {
            ASSERT_TRUE(b.SetInt("Reference_By", 1));
            ASSERT_TRUE(SetPoint(b, "Reference_Point", (*about)[0], (*about)[1], (*about)[2]));
        } else {
            ASSERT_TRUE(b.SetString("Reference_Label", label));
        }
        ASSERT_TRUE(b.SetInt("Skeleton_Rotation", 2));
        ASSERT_TRUE(SetPoint(b, "Rotate_To", ax, ay, az));
    };
}
Settings Both(Settings a, Settings b)
{
    return [=](DrivenBlock& block) {
        a(block);
        b(block);
    };
}

struct TransformCase {
    const char* name;
    Settings settings;
    Joints input;
    Joints expected;
};

const std::array<double, 3> kOrigin{0, 0, 0};
const std::array<double, 3> kUnitX{1, 0, 0};

// An OpenNI skeleton whose every bone is away from its standard length.
Joints OpenNiSkeleton()
{
    Joints joints;
    double k = 1.0;
    for (const gesture::SkeletonJoint& joint : gesture::kOpenNiJoints) {
        joints[joint.label] = {0.3 * k, 2.0 - 0.7 * k, 0.1 * k * k};
        k += 1.0;
    }
    return joints;
}

TEST(SkeletonManipulator3D, TranslationsScalingsNormalisationsAndRotations)
{
    Joints onTheOrigin;
    for (const auto& [label, p] : OpenNiSkeleton())
        onTheOrigin[label] = OpenNiSkeleton().at("torso");
    const TransformCase cases[] = {
        {"everything off", [](DrivenBlock&) {}, {{"torso", {1, 2, 3}}, {"head", {4, 5, 6}}},
         {{"torso", {1, 2, 3}}, {"head", {4, 5, 6}}}},
        {"translate the torso to the origin", TranslateTo("torso", 0, 0, 0),
         {{"torso", {1, 2, 3}}, {"neck", {1, 4, 3}}, {"left_hand", {-1, 0, 5}}},
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"left_hand", {-2, -2, 2}}}},
        {"translate to a torso that is missing", TranslateTo("torso", 0, 0, 0),
         {{"neck", {1, 4, 3}}, {"left_hand", {-1, 0, 5}}}, {{"neck", {1, 4, 3}}, {"left_hand", {-1, 0, 5}}}},
        {"translate to a capitalised label", TranslateTo("Torso", 0, 0, 0), {{"torso", {1, 2, 3}}},
         {{"torso", {1, 2, 3}}}},
        {"translate by (1, 2, 3)", TranslateBy(1, 2, 3), {{"torso", {0, 0, 0}}, {"left_foot", {-1, -5, 2}}},
         {{"torso", {1, 2, 3}}, {"left_foot", {0, -3, 5}}}},
        {"scale by 2, far joints too", ScaleBy(2), {{"torso", {1, 2, 3}}, {"far", {100, -50, 7}}},
         {{"torso", {2, 4, 6}}, {"far", {200, -100, 14}}}},
        {"scale by 0", ScaleBy(0), {{"torso", {1, 2, 3}}, {"far", {100, -50, 7}}},
         {{"torso", {0, 0, 0}}, {"far", {0, 0, 0}}}},
        {"rotate by (0, pi/2, 0) about the origin", RotateBy(0, kPi / 2, 0, &kOrigin),
         {{"a", {1, 0, 0}}, {"b", {0, 1, 0}}}, {{"a", {0, 0, -1}}, {"b", {0, 1, 0}}}},
        {"rotate by (0, pi/2, 0) about (1, 0, 0)", RotateBy(0, kPi / 2, 0, &kUnitX),
         {{"a", {1, 0, 0}}, {"b", {2, 0, 0}}}, {{"a", {1, 0, 0}}, {"b", {1, 0, -1}}}},
        {"rotate about the torso joint", RotateBy(0, kPi / 2, 0, nullptr),
         {{"torso", {1, 1, 1}}, {"head", {2, 1, 1}}}, {{"torso", {1, 1, 1}}, {"head", {1, 1, 0}}}},
        {"rotate about a missing joint", RotateBy(0, kPi / 2, 0, nullptr, "neck"),
         {{"torso", {1, 1, 1}}, {"head", {2, 1, 1}}}, {{"torso", {1, 1, 1}}, {"head", {2, 1, 1}}}},
        {"translate, then rotate about the moved torso",
         Both(TranslateTo("torso", 0, 0, 0), RotateBy(kPi / 2, 0, 0, nullptr)),
         {{"torso", {5, 5, 5}}, {"head", {5, 6, 5}}}, {{"torso", {0, 0, 0}}, {"head", {0, 0, 1}}}},
        {"bone-wise with custom labels: the translated input", Both(TranslateBy(1, 0, 0), Proportions(2, 5)),
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}}, {{"torso", {1, 0, 0}}, {"neck", {1, 2, 0}}}},
        {"the preset counts only for the bone-wise scaling",
         [](DrivenBlock& b) {
             Proportions(0, 5)(b);
             ASSERT_TRUE(b.SetInt("Skeleton_normalization", 2));
             ASSERT_TRUE(b.SetDouble("Normalize_To", 1));
         },
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"head", {0, 3, 0}}},
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"head", {0, 3, 0}}}},
        {"OpenNI, N = 5: the neck halves its bone, the head follows", Proportions(0, 5),
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"head", {0, 3, 0}}},
         {{"torso", {0, 0, 0}}, {"neck", {0, 1, 0}}, {"head", {0, 2, 0}}}},
        {"OpenNI, N = 0: every joint onto the torso", Proportions(0, 0), OpenNiSkeleton(), onTheOrigin},
        {"OpenNI without the torso: the arm steps still run", Proportions(0, 1),
         {{"neck", {5, 5, 5}}, {"left_shoulder", {0, 0, 0}}, {"left_elbow", {0, 1, 0}}, {"left_hand", {0, 3, 0}}},
         {{"neck", {5, 5, 5}}, {"left_shoulder", {0, 0, 0}}, {"left_elbow", {0, 0.3, 0}},
          {"left_hand", {0, 0.58, 0}}}},
        {"a missing knee: the foot still moves with the hip", Proportions(0, 1),
         {{"torso", {0, 0, 0}}, {"left_hip", {0, -2, 0}}, {"left_foot", {0, -4, 0}}},
         {{"torso", {0, 0, 0}}, {"left_hip", {0, -0.2, 0}}, {"left_foot", {0, -2.2, 0}}}},
        {"a set of both presets: the chosen one rules", Proportions(0, 5),
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"shoulder_center", {0, 2, 0}}, {"hip_center", {0, -1, 0}},
          {"spine", {0, 0.5, 0}}},
         {{"torso", {0, 0, 0}}, {"neck", {0, 1, 0}}, {"shoulder_center", {0, 2, 0}}, {"hip_center", {0, -1, 0}},
          {"spine", {0, 0.5, 0}}}},
        {"a capitalised centre is not the torso", Proportions(0, 5),
         {{"Torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"head", {0, 3, 0}}},
         {{"Torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"head", {0, 3, 0}}}},
        {"Microsoft labels on an OpenNI set: the shared arm labels", Proportions(1, 1),
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"left_shoulder", {0, 0, 0}}, {"left_elbow", {1, 0, 0}}},
         {{"torso", {0, 0, 0}}, {"neck", {0, 2, 0}}, {"left_shoulder", {0, 0, 0}}, {"left_elbow", {0.3, 0, 0}}}},
        {"Microsoft, N = 1: the spine moves alone", Proportions(1, 1),
         {{"shoulder_center", {0, 0, 0}}, {"spine", {0, -2, 0}}, {"hip_center", {0, -4, 0}},
          {"left_hip", {1, -4, 0}}},
         {{"shoulder_center", {0, 0, 0}}, {"spine", {0, -0.2, 0}}, {"hip_center", {0, -0.2, 0}},
          {"left_hip", {0.3, -0.2, 0}}}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        c.settings(block);
        ILabelledSet& set = FeedSkeleton(block, c.input);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(kOutput));
        ExpectJoints(Output(block), c.expected);
        EXPECT_EQ(OutputClass(block), "base_geometric_labelled_set_3d_double");
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
        // Nothing carries over: the same input gives the same output again.
        Renew(&set);
        ASSERT_TRUE(block.Execute());
        ExpectJoints(Output(block), c.expected);
    }
}

TEST(SkeletonManipulator3D, AStandardSkeletonKeepsItsShape)
{
    // Bones of the standard lengths for N = 10, along the axes.
    const Joints standard = {{"torso", {0, 0, 0}},         {"neck", {0, 2, 0}},        {"head", {0, 4, 0}},
                             {"left_shoulder", {1.7, 2, 0}}, {"left_elbow", {4.7, 2, 0}}, {"left_hand", {7.5, 2, 0}},
                             {"left_hip", {0, -2, 0}},       {"left_knee", {0, -5.5, 0}}, {"left_foot", {0, -9, 0}}};
    DrivenBlock block(kClass, kCatalog);
    Proportions(gesture::OpenNiLabels, 10)(block);
    FeedSkeleton(block, standard);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ExpectJoints(Output(block), standard, 1e-12);
}

struct ProjectionCase {
    std::int32_t plane;
    double x, y;
};

TEST(SkeletonManipulator3D, ProjectionsDropTheAxisOfThePlane)
{
    const ProjectionCase cases[] = {{1, 2, 3}, {2, 1, 3}, {0, 1, 2}};
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.plane);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetBool(kProject, true));
        ASSERT_TRUE(block.SetInt("Projection_Plane", c.plane));
        ASSERT_TRUE(block.SetInt("Skeleton_translation", 2));
        ASSERT_TRUE(SetPoint(block, "Translate_To", 0.5, 0.5, 0.5));
        FeedSkeleton(block, {{"head", {0.5, 1.5, 2.5}}, {"torso", {-0.5, -0.5, -0.5}}});
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(kOutput));
        EXPECT_EQ(OutputClass(block), "geometric_labelled_set_2d_double");
        ExpectJoints(Output(block), {{"head", {c.x, c.y, 0}}, {"torso", {0, 0, 0}}});
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

// The least-squares cubic through 25 samples, evaluated at the middle one.
double CubicAtTheMiddle(const std::vector<double>& samples)
{
    Eigen::MatrixXd a(25, 4);
    Eigen::VectorXd y(25);
    for (int r = 0; r < 25; ++r) {
        const double t = r - 12;
        a.row(r) << 1, t, t * t, t * t * t;
        y(r) = samples[std::size_t(r)];
    }
    const Eigen::VectorXd coefficients = a.colPivHouseholderQr().solve(y);
    return coefficients(0);
}

TEST(SkeletonManipulator3D, ScaleToTheShoulderWidthIsExactForTenFramesThenSmoothed)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_normalization", 1));
    ASSERT_TRUE(block.SetDouble("Normalize_To", 1.0));
    const Joints body = {{"left_shoulder", {0, 0, 0}}, {"right_shoulder", {0.5, 0, 0}}, {"head", {0.25, 1, 0}}};
    const Joints oneShoulder = {{"left_shoulder", {0, 0, 0}}, {"head", {0.25, 1, 0}}};
    ILabelledSet& set = FeedSkeleton(block, body);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "a new run starts the count again");
        ASSERT_TRUE(block.Start());
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(k);
            Fill(set, body);
            ASSERT_TRUE(block.Execute());
            const Joints out = Output(block);
            EXPECT_EQ(out.at("head")[0], 0.5);
            EXPECT_EQ(out.at("head")[1], 2.0);
            EXPECT_EQ(out.at("right_shoulder")[0], 1.0);
            // A frame without both shoulders neither scales nor counts.
            Fill(set, oneShoulder);
            ASSERT_TRUE(block.Execute());
            ExpectJoints(Output(block), oneShoulder, 0.0);
        }
        // The eleventh factor is smoothed: the filter's block of ten samples
        // (the factor 2 throughout) after its history of zeros, the cubic of
        // the 25 samples centred 13 before the newest.
        std::vector<double> window(25, 0.0);
        for (int r = 16; r < 25; ++r)
            window[std::size_t(r)] = 2.0;
        const double smoothed = CubicAtTheMiddle(window);
        Fill(set, body);
        ASSERT_TRUE(block.Execute());
        EXPECT_NEAR(Output(block).at("head")[1], smoothed, 1e-12);
        EXPECT_GT(std::fabs(smoothed - 2.0), 0.1);
        Fill(set, body);
        ASSERT_TRUE(block.Execute());
        const double twelfth = Output(block).at("head")[1];
        EXPECT_TRUE(std::isfinite(twelfth));
        EXPECT_NE(twelfth, 2.0);
        block.Finish();
    }
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(SkeletonManipulator3D, ZeroShoulderWidthsAndZeroBonesLeaveFiniteJointsAndSayItOncePerRun)
{
    struct ZeroCase {
        const char* name;
        Settings settings;
        Joints input;
        Joints expected;
        const char* message;
    };
    const ZeroCase cases[] = {
        {"shoulders at one place",
         [](DrivenBlock& b) {
             ASSERT_TRUE(b.SetInt("Skeleton_normalization", 1));
             ASSERT_TRUE(b.SetDouble("Normalize_To", 1.0));
         },
         {{"left_shoulder", {1, 1, 1}}, {"right_shoulder", {1, 1, 1}}, {"head", {1, 2, 1}}},
         {{"left_shoulder", {1, 1, 1}}, {"right_shoulder", {1, 1, 1}}, {"head", {1, 2, 1}}},
         "0: Skeleton Manipulator: the two shoulders are at the same place: the skeleton is not scaled to the "
         "shoulder width.\n"},
        {"a neck on the torso", Proportions(0, 5),
         {{"torso", {0, 0, 0}}, {"neck", {0, 0, 0}}, {"head", {0, 3, 0}}, {"left_shoulder", {1, 0, 0}}},
         {{"torso", {0, 0, 0}}, {"neck", {0, 0, 0}}, {"head", {0, 1, 0}}, {"left_shoulder", {0.85, 0, 0}}},
         "0: Skeleton Manipulator: a bone of length 0 has no direction: its joint keeps its position.\n"},
    };
    for (const ZeroCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        c.settings(block);
        ILabelledSet& set = FeedSkeleton(block, c.input);
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(block.Start());
            for (int k = 0; k < 3; ++k) {
                Fill(set, c.input);
                ASSERT_TRUE(block.Execute());
                EXPECT_TRUE(block.Renewed(kOutput));
                ExpectJoints(Output(block), c.expected);
            }
            block.Finish();
        }
        EXPECT_EQ(block.messages, (std::vector<std::string>{c.message, c.message}));
    }
}

TEST(SkeletonManipulator3D, RotationsAgreeWithEigenOnRandomSkeletons)
{
    std::mt19937 random(148);
    std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        Joints joints;
        for (const gesture::SkeletonJoint& joint : gesture::kMicrosoftSdkJoints)
            joints[joint.label] = {coordinate(random), coordinate(random), coordinate(random)};
        const Eigen::Vector3d turn(angle(random), angle(random), angle(random));
        const bool byLabel = trial % 2 == 0;
        const std::array<double, 3> point{coordinate(random), coordinate(random), coordinate(random)};
        const char* label = gesture::kMicrosoftSdkJoints[std::size_t(trial) % 20].label;
        DrivenBlock block(kClass, kCatalog);
        RotateBy(turn.x(), turn.y(), turn.z(), byLabel ? nullptr : &point, label)(block);
        FeedSkeleton(block, joints);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());

        const std::array<double, 3> about = byLabel ? joints.at(label) : point;
        const Eigen::Vector3d centre(about[0], about[1], about[2]);
        const Eigen::Matrix3d rotation = (Eigen::AngleAxisd(turn.z(), Eigen::Vector3d::UnitZ()) *
                                          Eigen::AngleAxisd(turn.x(), Eigen::Vector3d::UnitX()) *
                                          Eigen::AngleAxisd(turn.y(), Eigen::Vector3d::UnitY()))
                                             .toRotationMatrix();
        Joints expected;
        for (const auto& [name, p] : joints) {
            const Eigen::Vector3d q = centre + rotation * (Eigen::Vector3d(p[0], p[1], p[2]) - centre);
            expected[name] = {q.x(), q.y(), q.z()};
        }
        ExpectJoints(Output(block), expected, 1e-12);
        // Every joint has turned by the angles, each about its axis.
        auto& set = dynamic_cast<ILabelledSet&>(*block.Output(kOutput));
        double angles[3];
        dynamic_cast<I3DRotate&>(*set.GetItem("head")).GetAngles(angles);
        EXPECT_NEAR(angles[0], turn.x(), 1e-15);
        EXPECT_NEAR(angles[1], turn.y(), 1e-15);
        EXPECT_NEAR(angles[2], turn.z(), 1e-15);
    }
}

TEST(SkeletonManipulator3D, RotateToTakesAwayTheAnglesTheReferenceHas)
{
    struct RotateToCase {
        const char* name;
        double target;
        Joints expected;
    };
    const RotateToCase cases[] = {
        {"already there", 0.25, {{"torso", {0, 0, 0}}, {"head", {1, 0, 0}}}},
        {"a quarter turn further", 0.25 + kPi / 2, {{"torso", {0, 0, 0}}, {"head", {0, 0, -1}}}},
    };
    for (const RotateToCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("Skeleton_Rotation", 1));
        ASSERT_TRUE(SetPoint(block, "Rotate_To", 0, c.target, 0));
        ILabelledSet& set = FeedSkeleton(block, {{"torso", {0, 0, 0}}, {"head", {1, 0, 0}}});
        dynamic_cast<I3DRotate&>(*set.GetItem("torso")).SetAngleY(0.25);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        ExpectJoints(Output(block), c.expected);
    }
}

TEST(SkeletonManipulator3D, TheKernelListsItWithItsNameDescriptionAndPicture)
{
    ICatalog* catalog = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs()->GetByID(kCatalog);
    ASSERT_NE(catalog, nullptr);
    auto* blockClass = catalog->GetBlockClasses()->GetByID(kClass);
    ASSERT_NE(blockClass, nullptr);
    EXPECT_STREQ(blockClass->GetName(), "SkeletonManipulator-3D");
    EXPECT_STREQ(blockClass->GetDescription(), "This block manipulates a 3D skeleton ");
    EXPECT_NE(blockClass->GetBitmap(), nullptr);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation(kInput));
    // The record as the module gives it, from a fresh copy in a process of
    // its own.
    const tqc::testing::TestFolder folder;
    const std::string copy = folder.Path() + "/QevGestureProcessing.so";
    std::filesystem::copy_file(QEV_GESTURE_MODULE, copy);
    InOwnProcess(copy.c_str(), [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        ILibraryObjectClassInfo* info = signature->GetBlockClassInfos()->GetByID(kClass);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->GetName(), "SkeletonManipulator-3D");
        EXPECT_STREQ(info->GetLibrary(), "Geometric.Operations.3D");
        EXPECT_EQ(static_cast<std::int32_t>(info->GetBitmap()), 377);
        EXPECT_STREQ(info->GetCompany(), "Sorvel");
    });
}

TEST(SkeletonManipulator3D, ParametersEnableTheirDependantsAndTheProjectionChangesTheOutput)
{
    DrivenBlock block(kClass, kCatalog);
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_EQ(parameters->GetCount(), 12);
    for (const char* disabled : {"Reference_Point", "InputType", "Normalize_To", "Translate_To", "Rotate_To",
                                 "Projection_Plane"})
        EXPECT_FALSE(parameters->GetItem(disabled)->IsEnabled()) << disabled;
    EXPECT_STREQ(parameters->GetItem("Reference_Label")->GetDescription(),
                 "The label of the point that will be taken as reference for the operations");
    EXPECT_FALSE(parameters->GetItem(kProject)->IsRunTime());
    EXPECT_STREQ(parameters->GetItem(kProject)->GetName(), "Project On 2D plane ");
    EXPECT_FALSE(block.SetDouble("Normalize_To", -1.0)) << "the domain starts at 0";
    EXPECT_FALSE(block.SetInt("Skeleton_normalization", 4)) << "the combo's domain";
    EXPECT_EQ(OutputClass(block), "base_geometric_labelled_set_3d_double");
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kOutput)->GetDescription(), "The mainpulated skeleton");

    const struct {
        const char* id;
        std::int32_t value;
        std::vector<std::string> events;
    } switches[] = {
        {"Reference_By", 1, {"Reference_Label-", "Reference_Point+"}},
        {"Reference_By", 0, {"Reference_Label+", "Reference_Point-"}},
        {"Skeleton_normalization", 3, {"Normalize_To+", "InputType+"}},
        {"Skeleton_normalization", 1, {"Normalize_To+", "InputType-"}},
        {"Skeleton_normalization", 0, {"Normalize_To-", "InputType-"}},
        {"Skeleton_translation", 2, {"Translate_To+"}},
        {"Skeleton_translation", 0, {"Translate_To-"}},
        {"Skeleton_Rotation", 1, {"Rotate_To+"}},
        {"Skeleton_Rotation", 0, {"Rotate_To-"}},
        {"Projection_Plane", 2, {}},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(std::string(s.id) + " " + std::to_string(s.value));
        EnabledEvents enabled(block.Block());
        ASSERT_TRUE(block.SetInt(s.id, s.value));
        EXPECT_EQ(enabled.events, s.events);
    }
    EXPECT_EQ(block.signatureChanges, 0);

    EnabledEvents enabled(block.Block());
    ASSERT_TRUE(block.SetBool(kProject, true));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputClass(block), "geometric_labelled_set_2d_double");
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kOutput)->GetDescription(), "the mainpulated skeleton");
    EXPECT_TRUE(parameters->GetItem("Projection_Plane")->IsEnabled());
    ASSERT_TRUE(block.SetBool(kProject, false));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_EQ(OutputClass(block), "base_geometric_labelled_set_3d_double");
    EXPECT_FALSE(parameters->GetItem("Projection_Plane")->IsEnabled());
    EXPECT_TRUE(enabled.events.empty()) << ::testing::PrintToString(enabled.events);
}

TEST(SkeletonManipulator3D, SkeletonsThatChangeTheirJointsOrAnOutputTakenOverStillComeOutRight)
{
    DrivenBlock block(kClass, kCatalog);
    TranslateBy(1, 2, 3)(block);
    const Joints two = {{"head", {0, 1, 0}}, {"torso", {0, 0, 0}}};
    const Joints three = {{"head", {0, 1, 0}}, {"neck", {0, 0.5, 0}}, {"torso", {0, 0, 0}}};
    const Joints other = {{"left_hand", {-1, 0, 0}}, {"right_hand", {1, 0, 0}}};
    const auto moved = [](const Joints& joints) {
        Joints out;
        for (const auto& [label, p] : joints)
            out[label] = {p[0] + 1, p[1] + 2, p[2] + 3};
        return out;
    };
    ILabelledSet& set = FeedSkeleton(block, two);
    ASSERT_TRUE(block.Start());
    for (const Joints* frame : {&two, &two, &three, &three, &two, &other, &two}) {
        Fill(set, *frame);
        ASSERT_TRUE(block.Execute());
        ExpectJoints(Output(block), moved(*frame));
    }
    // A reader that takes the output's points over (by swapping contents)
    // leaves the block a set of other items: the next frame is whole again.
    Held<IDatatype> taken(Services().CreateDatatype("base", "base_geometric_labelled_set_3d_double"));
    block.Output(kOutput)->Swap(taken.get());
    Fill(set, two);
    ASSERT_TRUE(block.Execute());
    ExpectJoints(Output(block), moved(two));
    ExpectJoints([&] {
        Joints out;
        auto& kept = dynamic_cast<ILabelledSet&>(*taken.get());
        for (const auto& [label, p] : moved(two))
            out[label] = {dynamic_cast<IGeometricPoint3DDouble&>(*kept.GetItem(label.c_str())).GetX(),
                          dynamic_cast<IGeometricPoint3DDouble&>(*kept.GetItem(label.c_str())).GetY(),
                          dynamic_cast<IGeometricPoint3DDouble&>(*kept.GetItem(label.c_str())).GetZ()};
        return out;
    }(), moved(two));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(SkeletonManipulator3D, StoredInAPatchItLoadsWithItsSettingsAndItsProjectedOutput)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "manipulator");
    ASSERT_TRUE(SetParameter(block, kProject, "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    ASSERT_TRUE(SetInt(block, "Projection_Plane", 2));
    ASSERT_TRUE(SetInt(block, "Skeleton_normalization", 3));
    ASSERT_TRUE(SetInt(block, "InputType", 1));
    ASSERT_TRUE(SetString(block, "Reference_Label", "shoulder_center"));

    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "manipulator.qevx");
    IBlock* back = Labelled(*kept.get(), "manipulator");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(OutputIDs(back), (std::vector<std::string>{kOutput}));
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(),
                 "geometric_labelled_set_2d_double");
    EXPECT_EQ(ParameterInt(back, "Projection_Plane"), 2);
    EXPECT_EQ(ParameterInt(back, "Skeleton_normalization"), 3);
    EXPECT_EQ(ParameterInt(back, "InputType"), 1);
    EXPECT_EQ(ParameterText(back, "Reference_Label"), "shoulder_center");
    EXPECT_TRUE(Pins(back).GetParameters()->GetItem("InputType")->IsEnabled());
}

// Every 3D point or line of a set: its coordinates, then its angles.
std::map<std::string, std::vector<double>> Items3D(ILabelledSet& set)
{
    std::map<std::string, std::vector<double>> items;
    Held<ILabelledSet::iterator_type> at(set.Begin());
    Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        std::vector<double>& values = items[at->GetLabel()];
        if (auto* point = dynamic_cast<IGeometricPoint3DDouble*>(at->Get())) {
            values.resize(6);
            point->GetPoint(values.data());
        } else {
            values.resize(9);
            dynamic_cast<IGeometricLine3DDouble&>(*at->Get()).GetLine(values.data());
        }
        dynamic_cast<I3DRotate&>(*at->Get()).GetAngles(&values[values.size() - 3]);
    }
    return items;
}

// Between two frames the input's joints move in place, or are stored anew,
// turned into another class, added, removed, relabelled or exchanged with
// another set's: each frame's output is its own input translated by
// (1, 2, 3), scaled by 2 and turned by pi/2 about y, with the input's labels.
TEST(SkeletonManipulator3D, EveryChangeOfTheInputsItemsBetweenFramesIsSeen)
{
    using Change = std::function<void(ILabelledSet&)>;
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"nothing", [](ILabelledSet&) {}},
        {"a joint stored anew", [](ILabelledSet& s) { s.SetItem(NewJoint(-1, -2, -3).get(), "neck"); }},
        {"a joint replaced by a line",
         [](ILabelledSet& s) {
             Held<IDatatype> line(Services().CreateDatatype("base", "base_geometric_line_3d_double"));
             dynamic_cast<IGeometricLine3DDouble&>(*line.get()).SetLine(1, 0, 0, 0, 1, 0);
             s.SetItem(line.get(), "neck");
         }},
        {"a joint added",
         [](ILabelledSet& s) { Held<ILabelledSet::iterator_type>(s.AddItem("waist", NewJoint(0, -1, 0).get())); }},
        {"a joint removed", [](ILabelledSet& s) { s.Remove("head"); }},
        {"a joint relabelled",
         [](ILabelledSet& s) { RelabelJoint(s, "head", "Head"); }},
        {"the items exchanged with another set's",
         [](ILabelledSet& s) { s.Swap(NewSkeleton({{"left_hand", {-1, 0, 0}}, {"right_hand", {1, 0, 0}}}).get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        TranslateBy(1, 2, 3)(block);
        ScaleBy(2)(block);
        ASSERT_TRUE(block.SetInt("Reference_By", 1));
        ASSERT_TRUE(block.SetInt("Skeleton_Rotation", 2));
        ASSERT_TRUE(SetPoint(block, "Rotate_To", 0, kPi / 2, 0));
        ILabelledSet& set = FeedSkeleton(block, {{"head", {0, 1, 0}}, {"neck", {0, 0.5, 0}}, {"torso", {0, 0, 0}}});
        ASSERT_TRUE(block.Start());
        // Frames moved in place, the change, then moved in place again.
        for (int frame = 0; frame < 5; ++frame) {
            SCOPED_TRACE(frame);
            if (frame == 2)
                c.change(set);
            Held<ILabelledSet::iterator_type> at(set.Begin());
            Held<ILabelledSet::iterator_type> end(set.End());
            for (double shift = 0.25 * frame; !at->IsEqual(end.get()); at->Next(), shift += 1.0)
                dynamic_cast<I3DTranslate_T<double>&>(*at->Get()).Translate(shift, -shift, 0.5);
            Renew(&set);
            ASSERT_TRUE(block.Execute());
            std::map<std::string, std::vector<double>> expected = Items3D(set);
            for (auto& [label, values] : expected) {
                // (x, y, z) -> 2 (x + 1, y + 2, z + 3), then about y: (z, y, -x).
                for (std::size_t k = 0; k + 3 < values.size(); k += 3) {
                    const double x = 2 * (values[k] + 1), y = 2 * (values[k + 1] + 2), z = 2 * (values[k + 2] + 3);
                    values[k] = z;
                    values[k + 1] = y;
                    values[k + 2] = -x;
                }
                values[values.size() - 2] += kPi / 2;
            }
            const std::map<std::string, std::vector<double>> output =
                Items3D(dynamic_cast<ILabelledSet&>(*block.Output(kOutput)));
            ASSERT_EQ(output.size(), expected.size());
            for (const auto& [label, values] : expected) {
                ASSERT_TRUE(output.count(label)) << label;
                ASSERT_EQ(output.at(label).size(), values.size()) << label;
                for (std::size_t k = 0; k < values.size(); ++k)
                    EXPECT_NEAR(output.at(label)[k], values[k], 1e-12) << label << " " << k;
            }
        }
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

}  // namespace skeleton_manipulator_3d_test
