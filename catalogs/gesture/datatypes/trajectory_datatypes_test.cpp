// The trajectory datatypes of catalog "QevGP" as blocks meet them: made by the
// kernel by (catalog, class), initialised with their init infos, reached
// through their faces, and written and read in their stored forms.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/datatype_test_support.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "common/files/test_folder.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"
#include "qev/IObjectClassReference.h"
#include "sdk/testing/catalog_kernel.h"

namespace trajectory_datatypes_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::gesture_testing;

constexpr const char* kCatalog = "QevGP";
constexpr double kPi = std::numbers::pi;

// An init-info block of the rate and the raw label bytes (which carry their
// zero byte when the caller puts one).
SERIALIZATION_BUFFER* InitInfoBlock(double rate, const std::string& labelBytes)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(8 + labelBytes.size()));
    std::memcpy(SerializationBufferData(buffer), &rate, 8);
    std::memcpy(SerializationBufferData(buffer) + 8, labelBytes.data(), labelBytes.size());
    return buffer;
}

Held<IDatatypeInitInfo> InitInfo(const char* classID, double rate, const std::string& label)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(kCatalog, classID));
    SERIALIZATION_BUFFER* block = InitInfoBlock(rate, label + '\0');
    EXPECT_TRUE(info->Unserialize(block));
    FreeSerializationBuffer(&block);
    return info;
}

// A new trajectory of the class as its interface I, initialised with the
// default init info of its class.
template <class I>
Held<I> Trajectory(const char* classID, double rate = 25.0, const std::string& label = "No label")
{
    IDatatype* made = Services().CreateDatatype(kCatalog, classID);
    EXPECT_NE(made, nullptr) << classID;
    Held<I> trajectory(dynamic_cast<I*>(made));
    EXPECT_TRUE(trajectory) << classID;
    trajectory->Init(InitInfo(classID, rate, label).get());
    return trajectory;
}

template <class PI>
Held<PI> Point(const char* classID)
{
    return BaseDatatype<PI>(classID);
}

// 2D and 3D points and vectors of either coordinate type.
struct Geometry {
    template <class T>
    using Point2D = std::conditional_t<std::is_same_v<T, std::int32_t>, IPoint2DInt, IPoint2DDouble>;
    template <class T>
    using Vector2D = std::conditional_t<std::is_same_v<T, std::int32_t>, IVector2DInt, IVector2DDouble>;
    template <class T>
    using Point3D = std::conditional_t<std::is_same_v<T, std::int32_t>, IGeometricPoint3DInt, IGeometricPoint3DDouble>;
    template <class T>
    using Vector3D = std::conditional_t<std::is_same_v<T, std::int32_t>, IVector3DInt, IVector3DDouble>;
};

template <class T>
constexpr const char* kPoint2DClass = std::is_same_v<T, std::int32_t> ? "point_2d_int" : "point_2d_double";
template <class T>
constexpr const char* kVector2DClass = std::is_same_v<T, std::int32_t> ? "vector_2d_int" : "vector_2d_double";
template <class T>
constexpr const char* kPoint3DClass =
    std::is_same_v<T, std::int32_t> ? "base_geometric_point_3d_int" : "base_geometric_point_3d_double";

template <class T>
using Trajectory2D = std::conditional_t<std::is_same_v<T, std::int32_t>, IIntGeometricTrajectory2D,
                                        IDoubleGeometricTrajectory2D>;
template <class T>
using Trajectory3D = std::conditional_t<std::is_same_v<T, std::int32_t>, IIntGeometricTrajectory3D,
                                        IDoubleGeometricTrajectory3D>;
template <class T>
constexpr const char* k2DClass = std::is_same_v<T, std::int32_t> ? "IntGeometricTrajectory2D"
                                                                 : "DoubleGeometricTrajectory2D";
template <class T>
constexpr const char* k3DClass = std::is_same_v<T, std::int32_t> ? "IntGeometricTrajectory3D"
                                                                 : "DoubleGeometricTrajectory3D";

template <class T>
void Add2D(Trajectory2D<T>& trajectory, const std::vector<std::pair<double, double>>& points)
{
    Held<Geometry::Point2D<T>> point = Point<Geometry::Point2D<T>>(kPoint2DClass<T>);
    for (const auto& [x, y] : points) {
        point->SetPointFromDoubles(x, y);
        trajectory.AddPoint(point.get());
    }
}

template <class T>
void Add3D(Trajectory3D<T>& trajectory, const std::vector<std::array<double, 3>>& points)
{
    Held<Geometry::Point3D<T>> point = Point<Geometry::Point3D<T>>(kPoint3DClass<T>);
    for (const auto& p : points) {
        point->SetPoint(static_cast<T>(p[0]), static_cast<T>(p[1]), static_cast<T>(p[2]));
        trajectory.AddPoint(point.get());
    }
}

template <class T>
std::array<double, 2> Point2DAt(Trajectory2D<T>& trajectory, int index)
{
    Held<Geometry::Point2D<T>> point = Point<Geometry::Point2D<T>>(kPoint2DClass<T>);
    trajectory.GetPoint(index, point.get());
    return {static_cast<double>(point->GetX()), static_cast<double>(point->GetY())};
}

template <class T>
std::array<double, 3> Point3DAt(Trajectory3D<T>& trajectory, int index)
{
    Held<Geometry::Point3D<T>> point = Point<Geometry::Point3D<T>>(kPoint3DClass<T>);
    trajectory.GetPoint(index, point.get());
    return {static_cast<double>(point->GetX()), static_cast<double>(point->GetY()),
            static_cast<double>(point->GetZ())};
}

// ---- Init info ------------------------------------------------------------------------

class TrajectoryInitInfo : public ::testing::TestWithParam<const char*> {};

TEST_P(TrajectoryInitInfo, DefaultsToRate25AndNoLabelInSeventeenPayloadBytesAndTheirHexText)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(kCatalog, GetParam()));
    ASSERT_TRUE(info);
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x39, 0x40, 0x4e,
                                                0x6f, 0x20, 0x6c, 0x61, 0x62, 0x65, 0x6c, 0x00};
    EXPECT_EQ(BytesOf(*info.get()), expected);
    EXPECT_EQ(TextOf(*info.get()), "0x00000000000039404e6f206c6162656c00");
    // The text is the SDK's hex form of the block.
    SERIALIZATION_BUFFER* block = info->Serialize();
    char* hex = detail::BlockToHexText(block);
    EXPECT_EQ(TextOf(*info.get()), hex);
    std::free(hex);
    info->FreeSerializeBuffer(block);
}

TEST_P(TrajectoryInitInfo, ReadsItsFormsAndRefusesShortOrUnterminatedBlocksKeepingItsValue)
{
    Held<IDatatypeInitInfo> info = InitInfo(GetParam(), 50.0, "walk");
    const std::vector<std::uint8_t> walk = BytesOf(*info.get());
    ASSERT_EQ(walk.size(), 8u + 4u + 1u);

    Held<IDatatypeInitInfo> fromText(Services().CreateDatatypeInitInfo(kCatalog, GetParam()));
    ASSERT_TRUE(fromText->UnserializeFromText(TextOf(*info.get()).c_str()));
    EXPECT_EQ(BytesOf(*fromText.get()), walk);
    EXPECT_TRUE(fromText->IsEqual(info.get()));
    EXPECT_TRUE(fromText->UnserializeFromText(""));
    EXPECT_EQ(BytesOf(*fromText.get()), walk);

    struct Refused {
        const char* what;
        SERIALIZATION_BUFFER* block;
    };
    const Refused refused[] = {{"no block", nullptr},
                               {"rate only", InitInfoBlock(10.0, "")},
                               {"label without zero byte", InitInfoBlock(10.0, "run")}};
    for (Refused r : refused) {
        EXPECT_FALSE(info->Unserialize(r.block)) << r.what;
        EXPECT_EQ(BytesOf(*info.get()), walk) << r.what;
        FreeSerializationBuffer(&r.block);
    }
    EXPECT_FALSE(info->UnserializeFromText("0x4e6f")) << "a payload shorter than nine bytes";
    EXPECT_EQ(BytesOf(*info.get()), walk);
}

INSTANTIATE_TEST_SUITE_P(Classes, TrajectoryInitInfo,
                         ::testing::Values("IntGeometricTrajectory2D", "DoubleGeometricTrajectory2D",
                                           "IntGraphicTrajectory2D", "DoubleGraphicTrajectory2D",
                                           "IntGeometricTrajectory3D", "DoubleGeometricTrajectory3D"));

// ---- Init, forwarding and exceptions ----------------------------------------------------

TEST(Trajectory2D, StartsWithTheDefaultsOfItsInitInfoAndKeepsTheInitInfoGiven)
{
    Held<IDatatype> made(Services().CreateDatatype(kCatalog, "IntGeometricTrajectory2D"));
    auto* trajectory = dynamic_cast<IIntGeometricTrajectory2D*>(made.get());
    ASSERT_NE(trajectory, nullptr);
    const Held<IDatatypeInitInfo> defaults(Services().CreateDatatypeInitInfo(kCatalog, "IntGeometricTrajectory2D"));
    trajectory->Init(defaults.get());
    EXPECT_STREQ(trajectory->GetLabel(), "No label");
    EXPECT_EQ(trajectory->GetSampleRate(), 25.0);
    EXPECT_EQ(trajectory->GetMaxNumPoints(), 250);
    EXPECT_FALSE(trajectory->IsSizeFixed());
    EXPECT_EQ(trajectory->GetNumberOfPoints(), 0);
    EXPECT_EQ(trajectory->GetDimension(), 2);
    EXPECT_STREQ(trajectory->GetTrajectoryClassID(), "IntGeometricTrajectory2D");
    EXPECT_EQ(BytesOf(*trajectory->GetInitInfo()).size(), 17u);

    trajectory->Init(InitInfo("IntGeometricTrajectory2D", 60.0, "hand").get());
    trajectory->SetLabel("changed");
    EXPECT_STREQ(trajectory->GetLabel(), "changed");
    EXPECT_EQ(BytesOf(*trajectory->GetInitInfo()), BytesOf(*InitInfo("IntGeometricTrajectory2D", 60.0, "hand").get()));
}

TEST(Trajectory2D, RefusesMissingForeignAndNonPositiveRateInitInfos)
{
    Held<IDatatype> made(Services().CreateDatatype(kCatalog, "DoubleGeometricTrajectory2D"));
    EXPECT_EQ(Failure([&] { made->Init(nullptr); }), "Invalid type cast.\n");
    EXPECT_EQ(Failure([&] { made->Init(InitInfo("DoubleGeometricTrajectory3D", 25.0, "x").get()); }),
              "Invalid type cast.\n");
    EXPECT_EQ(Failure([&] { made->Init(InitInfo("DoubleGeometricTrajectory2D", 0.0, "x").get()); }),
              "CKRTrajectoryBase_T::CKRTrajectoryBase_T -- The sampling frequency must be a positive number.\n");
    EXPECT_EQ(Failure([&] { static_cast<void>(TextOf(*made.get())); }), "The trajectory is not initialised.\n");
}

TEST(Trajectory2D, LibraryFailuresBecomeLogicExceptionsWithTheirTexts)
{
    auto trajectory = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
    Held<IPoint2DDouble> point = Point<IPoint2DDouble>("point_2d_double");
    Held<IVector2DDouble> vector = Point<IVector2DDouble>("vector_2d_double");
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { trajectory->RemovePoint(point.get()); },
         "CKRTrajectoryBase_T::RemovePoint -- The trajectory is empty.\n"},
        {[&] { trajectory->Set3DCurvatureSearchRadius(0); },
         "CKRTrajectoryBase_T::Set3DCurvatureSearchRadius -- The selected radius should be a positive number.\n"},
        {[&] { trajectory->RunningCurvatures(); },
         "CKRTrajectoryBase_T::RunningCurvatures -- This method is not yet implemented.\n"},
        {[&] { trajectory->SetMaxNumPoints(0); },
         "CKRTrajectoryBase_T::SetMaxNumPoints -- The maximum number of points must be a positive number.\n"},
        {[&] { static_cast<void>(trajectory->AverageCurvature()); },
         "CKRTrajectoryBase_T::AverageCurvature -- This method is not yet implemented for 2D trajectories.\n"},
        {[&] {
             Add2D<double>(*trajectory.get(), {{1, 1}});
             trajectory->Velocity(vector.get());
         },
         "In order to compute velocity the trajectory must contain at least 2 points.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Failure(c.call), c.text);
}

// Two points 5 apart at 25 Hz: the int trajectory's running direction is the
// unit vector truncated.
template <class T>
void ExpectKinematics(double directionX, double directionY)
{
    auto trajectory = Trajectory<Trajectory2D<T>>(k2DClass<T>);
    Add2D<T>(*trajectory.get(), {{10, 10}, {13, 14}});
    EXPECT_DOUBLE_EQ(trajectory->GetLength(), 5.0);
    EXPECT_DOUBLE_EQ(trajectory->DirectnessIndex(), 1.0);
    Held<Geometry::Vector2D<T>> vector = Point<Geometry::Vector2D<T>>(kVector2DClass<T>);
    trajectory->Velocity(vector.get());
    EXPECT_DOUBLE_EQ(vector->GetX(), 75.0);
    EXPECT_DOUBLE_EQ(vector->GetY(), 100.0);
    trajectory->RunningDirection(vector.get());
    EXPECT_DOUBLE_EQ(vector->GetX(), directionX);
    EXPECT_DOUBLE_EQ(vector->GetY(), directionY);
}

TEST(Trajectory2D, GivesLengthDirectnessVelocityAndDirectionOfItsPoints)
{
    ExpectKinematics<std::int32_t>(0.0, 0.0);
    ExpectKinematics<double>(0.6, 0.8);
}

TEST(Trajectory2D, SharesOneTransformationMatrixAmongItsPoints)
{
    auto trajectory = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
    double m[6];
    EXPECT_EQ(std::vector<double>(trajectory->GetTransformationMatrix(m), m + 6),
              (std::vector<double>{1, 0, 0, 1, 0, 0}));
    Add2D<double>(*trajectory.get(), {{1, 0}});
    trajectory->Rotate(kPi / 2);
    trajectory->GetTransformationMatrix(m);
    const double rotated[6] = {0, 1, -1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], rotated[i], 1e-15) << i;
    EXPECT_EQ(Point2DAt<double>(*trajectory.get(), 0), (std::array<double, 2>{1, 0}));
    // A new point takes the shared matrix.
    Add2D<double>(*trajectory.get(), {{2, 0}});
    trajectory->GetTransformationMatrix(m);
    EXPECT_NEAR(m[2], -1.0, 1e-15);
    trajectory->ApplyTransformation();
    EXPECT_NEAR(Point2DAt<double>(*trajectory.get(), 1)[0], 0.0, 1e-15);
    EXPECT_NEAR(Point2DAt<double>(*trajectory.get(), 1)[1], 1.0, 1e-15);
    EXPECT_EQ(std::vector<double>(trajectory->GetTransformationMatrix(m), m + 6),
              (std::vector<double>{1, 0, 0, 1, 0, 0}));
    const double moved[6] = {1, 0, 0, 1, 5, 0};
    trajectory->SetTransformationMatrix(moved);
    Add2D<double>(*trajectory.get(), {{7, 7}});
    EXPECT_EQ(std::vector<double>(trajectory->GetTransformationMatrix(m), m + 6),
              (std::vector<double>(moved, moved + 6)));

    // The int trajectory truncates the moved coordinates (6.1e-17 gives 0).
    auto whole = Trajectory<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D");
    Add2D<std::int32_t>(*whole.get(), {{1, 0}});
    whole->Rotate(kPi / 2);
    whole->ApplyTransformation();
    EXPECT_EQ(Point2DAt<std::int32_t>(*whole.get(), 0), (std::array<double, 2>{0, 1}));
}

// ---- Text and binary forms -----------------------------------------------------------

constexpr const char* kPoint34 = "Geometric Point 2D\n(  3.50;  4.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n";
constexpr const char* kPoint12 = "Geometric Point 2D\n(  1.25;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n";

TEST(TrajectoryForms, WriteThePointsLatestFirstAndReadThemBackInTheirOrderInEveryLocale)
{
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        const ProcessLocale scope(locale);
        ASSERT_TRUE(scope.Set()) << locale;
        auto trajectory = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
        Add2D<double>(*trajectory.get(), {{1.25, 2}, {3.5, 4}});
        const std::string text = TextOf(*trajectory.get());
        EXPECT_EQ(text, Escaped(kPoint34) + ";" + Escaped(kPoint12)) << locale;
        // The binary form: the text's bytes without the zero byte.
        EXPECT_EQ(BytesOf(*trajectory.get()), std::vector<std::uint8_t>(text.begin(), text.end()));

        auto fresh = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
        auto holding = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
        Add2D<double>(*holding.get(), {{9, 9}, {8, 8}, {7, 7}});
        for (IDoubleGeometricTrajectory2D* reader : {fresh.get(), holding.get()}) {
            ASSERT_TRUE(reader->UnserializeFromText(text.c_str())) << locale;
            ASSERT_EQ(reader->GetNumberOfPoints(), 2);
            EXPECT_EQ(Point2DAt<double>(*reader, 0), (std::array<double, 2>{3.5, 4})) << locale;
            EXPECT_EQ(Point2DAt<double>(*reader, 1), (std::array<double, 2>{1.25, 2})) << locale;
            EXPECT_DOUBLE_EQ(reader->GetLength(), std::hypot(2.25, 2.0));
            EXPECT_TRUE(reader->IsEqual(trajectory.get()));
        }
        auto fromBlock = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
        SERIALIZATION_BUFFER* block = trajectory->Serialize();
        EXPECT_TRUE(fromBlock->Unserialize(block));
        trajectory->FreeSerializeBuffer(block);
        EXPECT_EQ(TextOf(*fromBlock.get()), text);
    }
}

// Every class reads back what it wrote, with matrices, in order.
template <class I, class Fill>
void ExpectRoundTrip(const char* classID, Fill fill)
{
    for (const char* locale : {"C", "it_IT.UTF-8"}) {
        const ProcessLocale scope(locale);
        auto trajectory = Trajectory<I>(classID);
        fill(*trajectory.get());
        auto copy = Trajectory<I>(classID);
        ASSERT_TRUE(copy->UnserializeFromText(TextOf(*trajectory.get()).c_str())) << classID << " " << locale;
        EXPECT_EQ(TextOf(*copy.get()), TextOf(*trajectory.get())) << classID << " " << locale;
        EXPECT_EQ(copy->GetNumberOfPoints(), 3);
        EXPECT_TRUE(copy->IsEqual(trajectory.get()));
    }
}

TEST(TrajectoryForms, EveryClassReadsBackWhatItWrote)
{
    const auto fill2D = [](auto& t) {
        using T = std::conditional_t<std::is_same_v<std::decay_t<decltype(t)>, IIntGeometricTrajectory2D>,
                                     std::int32_t, double>;
        Add2D<T>(t, {{1, 2}, {-3, 4}, {5, 6.5}});
        t.Translate(2.5, 0);
    };
    const auto fill3D = [](auto& t) {
        using T = std::conditional_t<std::is_same_v<std::decay_t<decltype(t)>, IIntGeometricTrajectory3D>,
                                     std::int32_t, double>;
        Add3D<T>(t, {{1, 2, 3}, {-4, 5, 6}, {7, 8, -9}});
    };
    ExpectRoundTrip<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D", fill2D);
    ExpectRoundTrip<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D", fill2D);
    ExpectRoundTrip<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D", fill3D);
    ExpectRoundTrip<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D", fill3D);
}

TEST(TrajectoryForms, AnEmptyTrajectoryHasTheEmptyTextNoBlockAndEmptyFormsEmptyIt)
{
    auto trajectory = Trajectory<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D");
    EXPECT_EQ(TextOf(*trajectory.get()), "");
    EXPECT_EQ(trajectory->Serialize(), nullptr);
    const std::function<bool()> empties[] = {[&] { return trajectory->UnserializeFromText(""); },
                                             [&] { return trajectory->Unserialize(nullptr); }};
    for (const auto& empty : empties) {
        Add2D<std::int32_t>(*trajectory.get(), {{1, 1}, {2, 2}});
        EXPECT_TRUE(empty());
        EXPECT_EQ(trajectory->GetNumberOfPoints(), 0);
        EXPECT_EQ(trajectory->GetLength(), 0.0);
    }
}

TEST(TrajectoryForms, AMalformedTextIsRefusedAndTheTrajectoryKeptAsItWas)
{
    const std::string good = Escaped(kPoint12);
    const std::string point3D =
        "Geometric Point 3D\n(  1.00;  2.00;  3.00)\n  1.00,  0.00,  0.00,  0.00\n  0.00,  1.00,  0.00,  0.00\n"
        "  0.00,  0.00,  1.00,  0.00\n  0.00,  0.00,  0.00,  1.00\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a bad number",
         good + ";" + Escaped("Geometric Point 2D\n(  x.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n")},
        {"a point of the wrong kind", good + ";" + Escaped(point3D)},
        {"a vector", Escaped("Geometric Vector 2D\n(  1.00;  2.00)\n  1.00,  0.00\n  0.00,  1.00\n  0.00,  0.00\n")},
        {"a dangling escape", good + "\\"},
        {"an empty item", good + ";;" + good},
        {"a missing matrix", Escaped("Geometric Point 2D\n(  1.00;  2.00)\n")},
    };
    auto trajectory = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
    Add2D<double>(*trajectory.get(), {{5, 5}, {6, 7}});
    const std::string before = TextOf(*trajectory.get());
    for (const Case& c : cases) {
        EXPECT_FALSE(trajectory->UnserializeFromText(c.text.c_str())) << c.what;
        EXPECT_EQ(TextOf(*trajectory.get()), before) << c.what;
        EXPECT_DOUBLE_EQ(trajectory->GetLength(), std::hypot(1.0, 2.0)) << c.what;
    }
    // The same through the binary form.
    SERIALIZATION_BUFFER* block = detail::TextToBlock(cases[0].text.c_str());
    EXPECT_FALSE(trajectory->Unserialize(block));
    FreeSerializationBuffer(&block);
    EXPECT_EQ(TextOf(*trajectory.get()), before);
}

TEST(TrajectoryForms, EqualityIgnoresLabelRateAndLimitsButNotTheOrder)
{
    auto a = Trajectory<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D", 25.0, "left");
    auto b = Trajectory<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D", 60.0, "right");
    EXPECT_TRUE(a->IsEqual(b.get())) << "two empty trajectories";
    Add2D<std::int32_t>(*a.get(), {{1, 2}, {3, 4}});
    Add2D<std::int32_t>(*b.get(), {{1, 2}, {3, 4}});
    b->SetMaxNumPoints(7);
    EXPECT_TRUE(a->IsEqual(b.get()));
    auto reversed = Trajectory<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D");
    Add2D<std::int32_t>(*reversed.get(), {{3, 4}, {1, 2}});
    EXPECT_FALSE(a->IsEqual(reversed.get()));
}

// ---- Copies ---------------------------------------------------------------------------

TEST(TrajectoryCopy, TakesAttributesPointsOrderAndTheSharedMatrix)
{
    auto source = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D", 50.0, "walk");
    source->SetMaxNumPoints(10);
    source->SetSizeFixed(true);
    source->SetNumericDerivative(1);
    Add2D<double>(*source.get(), {{1, 1}, {2, 3}, {4, 4}});
    source->Translate(5, 0);
    auto copy = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
    Add2D<double>(*copy.get(), {{9, 9}});
    copy->CopyFrom(source.get());
    EXPECT_STREQ(copy->GetLabel(), "walk");
    EXPECT_EQ(copy->GetMaxNumPoints(), 10);
    EXPECT_TRUE(copy->IsSizeFixed());
    EXPECT_EQ(copy->GetSampleRate(), 50.0);
    EXPECT_EQ(copy->GetNumericDerivative(), 1);
    EXPECT_EQ(TextOf(*copy.get()), TextOf(*source.get()));
    EXPECT_DOUBLE_EQ(copy->GetLength(), source->GetLength());

    copy->CopyFrom(copy.get());
    EXPECT_EQ(TextOf(*copy.get()), TextOf(*source.get())) << "a copy onto itself";
}

TEST(TrajectoryCopy, FromAnotherClassOrAnUninitialisedSourceFailsAndKeepsThePoints)
{
    auto whole = Trajectory<IIntGeometricTrajectory2D>("IntGeometricTrajectory2D");
    Add2D<std::int32_t>(*whole.get(), {{1, 1}, {2, 2}});
    const std::string before = TextOf(*whole.get());
    auto real = Trajectory<IDoubleGeometricTrajectory2D>("DoubleGeometricTrajectory2D");
    auto space = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D");
    Held<IDatatype> point(Services().CreateDatatype("base", "point_2d_int"));
    for (ISerialize* source : {static_cast<ISerialize*>(real.get()), static_cast<ISerialize*>(space.get()),
                               static_cast<ISerialize*>(point.get()), static_cast<ISerialize*>(nullptr)}) {
        EXPECT_EQ(Failure([&] { whole->CopyFrom(source); }), "Invalid type cast.\n");
        EXPECT_EQ(TextOf(*whole.get()), before);
    }
    Held<IDatatype> uninitialised(Services().CreateDatatype(kCatalog, "IntGeometricTrajectory2D"));
    EXPECT_EQ(Failure([&] { whole->CopyFrom(uninitialised.get()); }), "The trajectory is not initialised.\n");
    EXPECT_EQ(TextOf(*whole.get()), before);
}

TEST(TrajectoryCopy, SwapExchangesTheValues)
{
    auto a = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D", 25.0, "a");
    auto b = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D", 30.0, "b");
    Add3D<std::int32_t>(*a.get(), {{1, 2, 3}});
    Add3D<std::int32_t>(*b.get(), {{4, 5, 6}, {7, 8, 9}});
    a->Swap(b.get());
    EXPECT_EQ(a->GetNumberOfPoints(), 2);
    EXPECT_STREQ(a->GetLabel(), "b");
    EXPECT_EQ(Point3DAt<std::int32_t>(*b.get(), 0), (std::array<double, 3>{1, 2, 3}));
    EXPECT_STREQ(b->GetLabel(), "a");
}

// ---- Through the kernel ---------------------------------------------------------------

TEST(TrajectoryKernel, AValueSerializedAndReadIntoAnotherOfTheClassEqualsTheOriginal)
{
    for (const char* classID : {"IntGeometricTrajectory2D", "DoubleGeometricTrajectory2D", "IntGeometricTrajectory3D",
                                "DoubleGeometricTrajectory3D"}) {
        Held<IDatatype> original(Services().CreateDatatype(kCatalog, classID));
        original->Init(InitInfo(classID, 30.0, "hand").get());
        const bool flat = std::string(classID).find("2D") != std::string::npos;
        ASSERT_TRUE(original->UnserializeFromText(
            (flat ? Escaped(kPoint34) + ";" + Escaped(kPoint12)
                  : Escaped("Geometric Point 3D\n(  1.00;  2.00;  3.00)\n  1.00,  0.00,  0.00,  0.00\n"
                            "  0.00,  1.00,  0.00,  0.00\n  0.00,  0.00,  1.00,  0.00\n  0.00,  0.00,  0.00,  1.00\n"))
                .c_str()))
            << classID;
        SERIALIZATION_BUFFER* block = original->Serialize();
        ASSERT_NE(block, nullptr);
        Held<IDatatype> read(Services().CreateDatatype(kCatalog, classID));
        read->Init(Held<IDatatypeInitInfo>(Services().CreateDatatypeInitInfo(kCatalog, classID)).get());
        EXPECT_TRUE(read->Unserialize(block)) << classID;
        original->FreeSerializeBuffer(block);
        EXPECT_TRUE(read->IsEqual(original.get())) << classID;

        Held<IDatatype> clone(CloneDatatype(&Services(), original.get()));
        EXPECT_TRUE(clone->IsEqual(original.get())) << classID;
        EXPECT_EQ(BytesOf(*clone->GetInitInfo()), BytesOf(*original->GetInitInfo())) << classID;
    }
}

TEST(TrajectoryKernel, TheModuleRegistersItsDatatypeClassesWithTheirInterfacesInOrder)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const Pairs flat = {{"base", "trasformation_2d"},           {"QevGP", "TrajectoryBase"},
                        {"QevGP", "Trajectory2DBase"},          {"QevGP", "GeometricTrajectory2DBase"},
                        {"QevGP", "TrajectoryAttributes"},      {"QevGP", "TrajectoryFeatures"}};
    const auto space = [](const char* kind) {
        const std::string k = kind;
        return Pairs{{"base", "trasformation_3D"},      {"QevGP", "TrajectoryBase"},
                     {"QevGP", "Trajectory3DBase"},     {"QevGP", "GeometricTrajectory3DBase"},
                     {"QevGP", "TrajectoryAttributes"}, {"QevGP", "TrajectoryFeatures"},
                     {"base", "base_geometric_3d_" + k}, {"base", "3d_conversion_2d"},
                     {"base", "3d_rotate"},              {"base", "3d_reamp_axis"},
                     {"base", "3d_scle"},                {"base", "3d_translate_" + k},
                     {"base", "3d_rescale_in_range_" + k}};
    };
    struct Row {
        const char* id;
        const char* english;
        const char* italian;
        Pairs interfaces;
    };
    const Pairs graphic = {{"base", "trasformation_2d"},      {"base", "drawing"},
                           {"QevGP", "TrajectoryBase"},       {"QevGP", "Trajectory2DBase"},
                           {"QevGP", "GraphicTrajectory2DBase"}, {"QevGP", "TrajectoryAttributes"},
                           {"QevGP", "TrajectoryFeatures"}};
    const Pairs geometricContour = {{"base", "trasformation_2d"}, {"QevGP", "ContourBase"},
                                    {"QevGP", "Contour2DBase"},    {"QevGP", "GeometricContour2DBase"},
                                    {"QevGP", "ContourAttributes"}};
    const Pairs graphicContour = {{"base", "trasformation_2d"}, {"base", "drawing"},
                                  {"QevGP", "ContourBase"},     {"QevGP", "Contour2DBase"},
                                  {"QevGP", "GraphicContour2DBase"}, {"QevGP", "ContourAttributes"}};
    const std::vector<Row> rows = {
        {"IntGeometricContour", "Integer 2D Geometric Contour", "Contorno 2D geometrico intero", geometricContour},
        {"DoubleGeometricContour", "Double 2D Geometric Contour", "Contorno 2D geometrico reale", geometricContour},
        {"IntGraphicContour", "Integer 2D Graphic Contour", "Contorno 2D grafico intero", graphicContour},
        {"DoubleGraphicContour", "Double 2D Graphic Contour", "Contorno 2D grafico reale", graphicContour},
        {"IntGeometricTrajectory2D", "Integer 2D Geometric Trajectory", "Traiettoria 2D geometrica intera", flat},
        {"DoubleGeometricTrajectory2D", "Double 2D Geometric Trajectory", "Traiettoria 2D geometrica reale", flat},
        {"IntGeometricTrajectory3D", "Integer 3D Geometric Trajectory", "Traiettoria 3D geometrica intera",
         space("int")},
        {"DoubleGeometricTrajectory3D", "Double 3D Geometric Trajectory", "Traiettoria 3D geometrica reale",
         space("double")},
        {"IntGraphicTrajectory2D", "Integer 2D Graphic Trajectory", "Traiettoria 2D grafica intera", graphic},
        {"DoubleGraphicTrajectory2D", "Double 2D Graphic Trajectory", "Traiettoria 2D grafica reale", graphic},
    };
    const auto interfacesOf = [](const IObjectClassReferenceCollection* references) {
        Pairs interfaces;
        for (std::int32_t i = 0; i < references->GetCount(); ++i)
            interfaces.emplace_back(references->GetAt(i)->GetCatalogID(), references->GetAt(i)->GetClassID());
        return interfaces;
    };

    // Each language from a fresh copy of the module (the one the kernel
    // loaded has given its texts away), in a process of its own.
    const tqc::testing::TestFolder folder;
    const std::string copy = folder.Path() + "/QevGestureProcessing.so";
    std::filesystem::copy_file(QEV_GESTURE_MODULE, copy);
    for (std::int32_t language : {1033, 1040}) {
        InOwnProcess(copy.c_str(), [&](void* module) {
            IDllSignature* signature = ModuleSignature(module, language);
            ASSERT_NE(signature, nullptr);
            EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 10);
            for (const Row& row : rows) {
                IDatatypeClassInfo* info = signature->GetDatatypeClassInfos()->GetByID(row.id);
                ASSERT_NE(info, nullptr) << row.id;
                EXPECT_STREQ(info->GetName(), language == 1033 ? row.english : row.italian);
                EXPECT_TRUE(info->HasInitInfo());
                EXPECT_STREQ(info->GetCompany(), "Sorvel");
                EXPECT_STREQ(info->GetLicence(), "DirozezUvudududovOdurire");
                EXPECT_EQ(interfacesOf(info->GetInterfaces()), row.interfaces) << row.id;
            }
        });
    }

    // The kernel's catalog.
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* gesture = catalogs->GetCatalogs()->GetByID(kCatalog);
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->GetDatatypeClasses()->GetCount(), 10);
    for (const Row& row : rows) {
        IDatatypeClass* datatype = gesture->GetDatatypeClasses()->GetByID(row.id);
        ASSERT_NE(datatype, nullptr) << row.id;
        EXPECT_STREQ(datatype->GetName(), row.english);
        EXPECT_TRUE(Services().DatatypeHasInitInfo(kCatalog, row.id));
        EXPECT_EQ(interfacesOf(datatype->GetInterfaces()), row.interfaces) << row.id;
    }
}

// ---- 3D geometry ----------------------------------------------------------------------

template <class T>
void ExpectQuarterTurnAboutZ()
{
    auto trajectory = Trajectory<Trajectory3D<T>>(k3DClass<T>);
    Add3D<T>(*trajectory.get(), {{1, 0, 5}});
    trajectory->RotateZ(kPi / 2);
    const auto p = Point3DAt<T>(*trajectory.get(), 0);
    EXPECT_NEAR(p[0], 0.0, 1e-15);
    EXPECT_NEAR(p[1], 1.0, 1e-15);
    EXPECT_EQ(p[2], 5.0);
    if constexpr (std::is_same_v<T, std::int32_t>) {
        EXPECT_EQ(p, (std::array<double, 3>{0, 1, 5}));
    }
    double angles[3];
    trajectory->GetAngles(angles);
    EXPECT_EQ(angles[0], 0.0);
    EXPECT_EQ(angles[1], 0.0);
    EXPECT_EQ(angles[2], kPi / 2);
}

TEST(Trajectory3D, RotatesItsPointsAndAccumulatesTheAngles)
{
    ExpectQuarterTurnAboutZ<std::int32_t>();
    ExpectQuarterTurnAboutZ<double>();

    auto trajectory = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
    double r[9];
    trajectory->GetRotationMatrix(r);
    EXPECT_EQ(std::vector<double>(r, r + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // An empty trajectory: RotateX fails as reading the latest point does and
    // adds nothing; RotateY and RotateZ add their angles.
    EXPECT_EQ(Failure([&] { trajectory->RotateX(1.0); }),
              "CKRTrajectoryBase_T::GetPoint -- The trajectory is empty.\n");
    trajectory->RotateY(0.5);
    trajectory->RotateY(0.25);
    trajectory->SetAngleZ(2.0);
    double angles[3];
    trajectory->GetAngles(angles);
    EXPECT_EQ(std::vector<double>(angles, angles + 3), (std::vector<double>{0.0, 0.75, 2.0}));
    Add3D<double>(*trajectory.get(), {{0, 1, 0}});
    trajectory->RotateX(kPi / 2);
    const auto p = Point3DAt<double>(*trajectory.get(), 0);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
    EXPECT_NEAR(p[2], 1.0, 1e-15);
}

TEST(Trajectory3D, ScalesAndTranslatesWithEitherCoordinateType)
{
    auto real = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
    Add3D<double>(*real.get(), {{0, 0, 0}, {1, 2, 3}});
    const double length = real->GetLength();
    real->Scale(2, 2, 2);
    real->Translate(1.0, 1.0, 1.0);
    EXPECT_EQ(Point3DAt<double>(*real.get(), 0), (std::array<double, 3>{3, 5, 7}));
    real->Translate(std::int32_t{1}, std::int32_t{-1}, std::int32_t{0});
    EXPECT_EQ(Point3DAt<double>(*real.get(), 0), (std::array<double, 3>{4, 4, 7}));
    EXPECT_EQ(real->GetLength(), length) << "the geometry operations leave the length";

    auto whole = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D");
    Add3D<std::int32_t>(*whole.get(), {{1, 2, 3}});
    whole->Scale(2, 2, 2);
    whole->Translate(std::int32_t{1}, std::int32_t{1}, std::int32_t{1});
    EXPECT_EQ(Point3DAt<std::int32_t>(*whole.get(), 0), (std::array<double, 3>{3, 5, 7}));
    whole->Translate(0.9, -0.9, 1.5);
    EXPECT_EQ(Point3DAt<std::int32_t>(*whole.get(), 0), (std::array<double, 3>{3, 4, 8}));
}

// The two rescaling faces, which share the operation's name.
I3DRescaleInRange<std::int32_t>& IntRescale(I3DRescaleInRange<std::int32_t>& face) { return face; }
I3DRescaleInRange<double>& RealRescale(I3DRescaleInRange<double>& face) { return face; }

TEST(Trajectory3D, RescalesEachAxisIntoItsRangeClampedOutside)
{
    struct Case {
        double x;
        double from0, from1;
        double expectedInt;     // through the int variant
        double expectedDouble;  // through the double variant
    };
    const Case cases[] = {
        {5, 0, 10, 50, 50},      {-3, 0, 10, 0, 0},      {12, 0, 10, 100, 100}, {12, 10, 0, 0, 0},
        {-3, 10, 0, 100, 100},   {5.7, 0, 10, 50, 57},   {2.5, 10, 0, 80, 75},
        // A range of no width passes its own value through.
        {4, 4, 4, 4, 4},         {3, 4, 4, 0, 0},        {5, 4, 4, 100, 100},
    };
    for (const Case& c : cases) {
        for (bool intVariant : {true, false}) {
            auto trajectory = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
            Add3D<double>(*trajectory.get(), {{c.x, 1, 2}});
            if (intVariant)
                IntRescale(*trajectory.get())
                    .RescaleInRange(std::int32_t(c.from0), std::int32_t(c.from1), 0, 100, 0, 10, 0, 10, 0, 10, 0, 10);
            else
                RealRescale(*trajectory.get())
                    .RescaleInRange(c.from0, c.from1, 0.0, 100.0, 0.0, 10.0, 0.0, 10.0, 0.0, 10.0, 0.0, 10.0);
            const auto p = Point3DAt<double>(*trajectory.get(), 0);
            EXPECT_DOUBLE_EQ(p[0], intVariant ? c.expectedInt : c.expectedDouble)
                << c.x << " over (" << c.from0 << ", " << c.from1 << ") int variant " << intVariant;
            EXPECT_DOUBLE_EQ(p[1], 1.0);
            EXPECT_DOUBLE_EQ(p[2], 2.0);
        }
    }
    auto whole = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D");
    Add3D<std::int32_t>(*whole.get(), {{5, -3, 12}});
    RealRescale(*whole.get()).RescaleInRange(0.0, 10.0, 0.0, 99.0, 0.0, 10.0, 0.0, 100.0, 10.0, 0.0, 0.0, 100.0);
    EXPECT_EQ(Point3DAt<std::int32_t>(*whole.get(), 0), (std::array<double, 3>{49, 0, 0}));
}

TEST(Trajectory3D, RemapsTheAxesThroughTheMatrix)
{
    auto trajectory = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D");
    Add3D<std::int32_t>(*trajectory.get(), {{1, 2, 3}, {4, 5, 6}});
    const std::int32_t swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    trajectory->RemapAxis(swap);
    EXPECT_EQ(Point3DAt<std::int32_t>(*trajectory.get(), 0), (std::array<double, 3>{5, 4, 6}));
    EXPECT_EQ(Point3DAt<std::int32_t>(*trajectory.get(), 1), (std::array<double, 3>{2, 1, 3}));
    const std::int32_t mix[9] = {1, 1, 1, 0, 2, 0, -1, 0, 1};
    trajectory->RemapAxis(mix);
    EXPECT_EQ(Point3DAt<std::int32_t>(*trajectory.get(), 0), (std::array<double, 3>{15, 8, 1}));
}

TEST(Trajectory3D, AverageCurvatureOfAPlaneIsZeroAndOfIsolatedPointsToo)
{
    auto trajectory = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            Add3D<double>(*trajectory.get(), {{double(i), double(j), 0.0}});
    EXPECT_NEAR(trajectory->AverageCurvature(), 0.0, 1e-12);
    trajectory->Set3DCurvatureSearchRadius(0.5);
    EXPECT_EQ(trajectory->AverageCurvature(), 0.0);
}

TEST(Trajectory3D, ProjectsOntoAPlaneAsA2DTrajectoryWithItsLabelAndRate)
{
    auto trajectory = Trajectory<IIntGeometricTrajectory3D>("IntGeometricTrajectory3D", 40.0, "arm");
    Add3D<std::int32_t>(*trajectory.get(), {{1, 2, 3}, {4, 5, 6}});
    struct Case {
        std::int32_t plane;
        std::array<double, 2> latest;
        std::array<double, 2> oldest;
    };
    const Case cases[] = {{2, {4, 5}, {1, 2}}, {1, {4, 6}, {1, 3}}, {0, {5, 6}, {2, 3}}};
    for (const Case& c : cases) {
        Held<IDatatype> made(trajectory->ConvertTo2D(c.plane));
        auto* flat = dynamic_cast<IIntGeometricTrajectory2D*>(made.get());
        ASSERT_NE(flat, nullptr);
        ASSERT_EQ(flat->GetNumberOfPoints(), 2);
        EXPECT_EQ(Point2DAt<std::int32_t>(*flat, 0), c.latest) << c.plane;
        EXPECT_EQ(Point2DAt<std::int32_t>(*flat, 1), c.oldest) << c.plane;
        EXPECT_STREQ(flat->GetLabel(), "arm");
        EXPECT_EQ(flat->GetSampleRate(), 40.0);
        double m[6];
        EXPECT_EQ(std::vector<double>(flat->GetTransformationMatrix(m), m + 6),
                  (std::vector<double>{1, 0, 0, 1, 0, 0}));
    }
    Held<IDatatype> none(trajectory->ConvertTo2D(7));
    auto* empty = dynamic_cast<IIntGeometricTrajectory2D*>(none.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNumberOfPoints(), 0);
    EXPECT_STREQ(empty->GetLabel(), "arm");

    // The accumulated angles give the projected points their matrix.
    auto turned = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
    Add3D<double>(*turned.get(), {{1, 0, 0}});
    turned->RotateZ(kPi / 2);
    Held<IDatatype> projected(turned->ConvertTo2D(2));
    auto* real = dynamic_cast<IDoubleGeometricTrajectory2D*>(projected.get());
    ASSERT_NE(real, nullptr);
    double m[6];
    real->GetTransformationMatrix(m);
    const double expected[6] = {0, -1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-15) << i;
}

TEST(Trajectory3D, CopiesGiveThePointsTheSourceRotationButNotItsAngles)
{
    auto source = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D", 30.0, "leg");
    Add3D<double>(*source.get(), {{1, 2, 3}, {4, 5, 6}});
    source->SetAngleZ(kPi / 2);
    auto copy = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
    copy->CopyFrom(source.get());
    EXPECT_STREQ(copy->GetLabel(), "leg");
    EXPECT_EQ(Point3DAt<double>(*copy.get(), 0), (std::array<double, 3>{4, 5, 6}));
    EXPECT_EQ(Point3DAt<double>(*copy.get(), 1), (std::array<double, 3>{1, 2, 3}));
    // cos(pi / 2) as it is, not rounded to 0.
    const std::string rotated = "6.123233995736766e-17, -1.00,  0.00,  0.00\n  1.00,6.123233995736766e-17,  0.00,  0.00\n"
                                "  0.00,  0.00,  1.00,  0.00\n  0.00,  0.00,  0.00,  1.00\n";
    const std::string text = TextOf(*copy.get());
    EXPECT_NE(text.find(rotated), std::string::npos) << text;
    EXPECT_NE(text.find(rotated, text.find(rotated) + 1), std::string::npos) << "on every point";
    double angles[3];
    copy->GetAngles(angles);
    EXPECT_EQ(std::vector<double>(angles, angles + 3), (std::vector<double>{0, 0, 0}));
}

TEST(Trajectory3D, ItsStringJoinsThePiecesWithBlanksAndFillsAtMostTheCallersBuffer)
{
    auto trajectory = Trajectory<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D");
    Add3D<double>(*trajectory.get(), {{1, 2, 3}, {4.5, -5, 6.125}});
    char buffer[kStringConversionBufferSize];
    trajectory->ConvertToString(true, buffer);
    EXPECT_STREQ(buffer, "trajectory_3d   4.50  -5.00   6.12   1.00   2.00   3.00  25.00");
    trajectory->ConvertToString(false, buffer);
    EXPECT_STREQ(buffer, "  4.50  -5.00   6.12   1.00   2.00   3.00  25.00");
    {
        const ProcessLocale scope("it_IT.UTF-8");
        trajectory->ConvertToString(false, buffer);
        EXPECT_STREQ(buffer, "  4.50  -5.00   6.12   1.00   2.00   3.00  25.00");
    }
    // 100 points need 2006 characters: the buffer gets its 1023 first.
    for (int i = 0; i < 98; ++i)
        Add3D<double>(*trajectory.get(), {{1, 1, 1}});
    std::vector<char> guarded(kStringConversionBufferSize + 16, '#');
    trajectory->ConvertToString(false, guarded.data());
    EXPECT_EQ(std::strlen(guarded.data()), static_cast<std::size_t>(kStringConversionBufferSize - 1));
    EXPECT_EQ(guarded[kStringConversionBufferSize], '#');
}

}  // namespace trajectory_datatypes_test
