// The trajectory converters of the gesture module as the kernel makes them,
// by their class ids and by the conversions it is asked for: geometric and
// graphic trajectories both ways, trajectories to dynamic temporal data and
// to labelled sets of points, what a failed conversion leaves, and the
// conversions of a link in a running patch.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "catalogs/gesture/datatypes/datatype_test_support.h"
#include "catalogs/gesture/datatypes/trajectory_init_info.h"
#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "catalogs/gesture/trajectory/trajectory_test_support.h"
#include "qev/ICollection.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/ITemporalData.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace trajectory_converters_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::gesture_testing;
using namespace Qev::trajectory_testing;
namespace kinds = Qev::trajectory_kinds;

constexpr const char* kCatalog = "QevGP";

struct Row {
    const char* id;
    const char* source;
    const char* destinationCatalog;
    const char* destination;
};
const Row kRows[] = {
    {"IntGeometricToGraphicTrajectory2DConverter", "IntGeometricTrajectory2D", "QevGP", "IntGraphicTrajectory2D"},
    {"DoubleGeometricToGraphicTrajectory2DConverter", "DoubleGeometricTrajectory2D", "QevGP",
     "DoubleGraphicTrajectory2D"},
    {"IntGraphicToGeometricTrajectory2DConverter", "IntGraphicTrajectory2D", "QevGP", "IntGeometricTrajectory2D"},
    {"DoubleGraphicToGeometricTrajectory2DConverter", "DoubleGraphicTrajectory2D", "QevGP",
     "DoubleGeometricTrajectory2D"},
    {"DoubleGeomTraj2DToDynTempDataConverter", "DoubleGeometricTrajectory2D", "base", "dynamic_temporal_data"},
    {"DoubleGraphicTraj2DToDynTempDataConverter", "DoubleGraphicTrajectory2D", "base", "dynamic_temporal_data"},
    {"DoubleGeomTraj3DToDynTempDataConverter", "DoubleGeometricTrajectory3D", "base", "dynamic_temporal_data"},
    {"IntGeomTraj2DToLabelledSetConverter", "IntGeometricTrajectory2D", "base", "geometric_labelled_set_2d_int"},
    {"DoubleGeomTraj2DToLabelledSetConverter", "DoubleGeometricTrajectory2D", "base",
     "geometric_labelled_set_2d_double"},
    {"IntGraphicTraj2DToLabelledSetConverter", "IntGraphicTrajectory2D", "base", "graphic_labeled_set_2d_int"},
    {"DoubleGraphicTraj2DToLabelledSetConverter", "DoubleGraphicTrajectory2D", "base",
     "graphic_labeled_set_2d_double"},
    {"IntGeometricTraj3DToLabelledSetConverter", "IntGeometricTrajectory3D", "base",
     "base_geometric_labelled_set_3d_int"},
    {"DoubleGeometricTraj3DToLabelledSetConverter", "DoubleGeometricTrajectory3D", "base",
     "base_geometric_labelled_set_3d_double"},
};

// The converter the kernel makes for the conversion.
Held<IDatatypeConverter> ConverterFor(const char* source, const char* destinationCatalog, const char* destination)
{
    Held<IDatatypeConverter> converter(
        Services().CreateDirectConverter(kCatalog, source, destinationCatalog, destination));
    EXPECT_TRUE(converter) << source << " -> " << destination;
    return converter;
}

// A trajectory of the kind with the label and the points, oldest first.
template <class K>
Held<typename K::Trajectory> TrajectoryOf(const std::vector<std::array<double, 3>>& points,
                                          const char* label = "No label")
{
    Held<typename K::Trajectory> trajectory = Initialised<typename K::Trajectory>(kCatalog, K::kTrajectoryClass);
    trajectory->SetLabel(label);
    AddPoints<K>(*trajectory.get(), points);
    return trajectory;
}

// The trajectory's points, the latest first, as (x, y, z).
template <class K>
std::vector<std::array<double, 3>> PointsOf(typename K::Trajectory& trajectory)
{
    auto point = BaseDatatype<typename K::Point>(K::kPointClass);
    std::vector<std::array<double, 3>> points;
    for (std::int32_t i = 0; i < trajectory.GetNumberOfPoints(); ++i) {
        trajectory.GetPoint(i, point.get());
        std::array<double, 3> xyz{};
        for (std::int32_t c = 0; c < trajectory.GetDimension(); ++c)
            xyz[static_cast<std::size_t>(c)] = static_cast<double>(point->GetComponent(c));
        points.push_back(xyz);
    }
    return points;
}

// The set's items as label -> (x, y, z).
std::map<std::string, std::array<double, 3>> ItemsOf(ILabelledSet& set)
{
    std::map<std::string, std::array<double, 3>> items;
    Held<ILabelledSet::iterator_type> at(set.Begin());
    Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        IDatatype* item = at->Get();
        if (auto* p3 = dynamic_cast<IGeometricPoint3D_T<double>*>(item))
            items[at->GetLabel()] = {p3->GetX(), p3->GetY(), p3->GetZ()};
        else if (auto* i3 = dynamic_cast<IGeometricPoint3D_T<std::int32_t>*>(item))
            items[at->GetLabel()] = {1.0 * i3->GetX(), 1.0 * i3->GetY(), 1.0 * i3->GetZ()};
        else if (auto* d2 = dynamic_cast<IPoint2D_T<double>*>(item))
            items[at->GetLabel()] = {d2->GetX(), d2->GetY(), 0.0};
        else
            items[at->GetLabel()] = {1.0 * dynamic_cast<IPoint2D_T<std::int32_t>&>(*item).GetX(),
                                     1.0 * dynamic_cast<IPoint2D_T<std::int32_t>&>(*item).GetY(), 0.0};
    }
    return items;
}

TEST(TrajectoryConverters, TheKernelMakesEachOfTheThirteenForItsConversion)
{
    for (const Row& row : kRows) {
        EXPECT_TRUE(Services().FindDirectConverter(kCatalog, row.source, row.destinationCatalog, row.destination))
            << row.id;
        const Held<IDatatypeConverter> converter = ConverterFor(row.source, row.destinationCatalog, row.destination);
        ASSERT_TRUE(converter) << row.id;
        EXPECT_STREQ(converter->GetClass()->GetID(), row.id);
        IDatatypeConverterClass* converterClass = Services().GetDatatypeConverterClass(kCatalog, row.id);
        ASSERT_NE(converterClass, nullptr) << row.id;
        EXPECT_EQ(converterClass->GetPrecisionDelta(), 2) << row.id;
    }
}

// ---- Geometric and graphic trajectories --------------------------------------------------

TEST(TrajectoryConverters, ARealGeometricTrajectoryBecomesABlackGraphicOneWithItsTimeRateAndLabel)
{
    const Held<IDatatypeConverter> converter =
        ConverterFor("DoubleGeometricTrajectory2D", kCatalog, "DoubleGraphicTrajectory2D");
    ASSERT_TRUE(converter);
    const Held<IDatatypeInitInfo> sourceInfo(
        Services().CreateDatatypeInitInfo(kCatalog, "DoubleGeometricTrajectory2D"));
    auto& fields = dynamic_cast<CTrajectoryInitInfoImpl_T<IDoubleGeometricTrajectory2DInitInfo>&>(*sourceInfo.get());
    fields.SampleRate = 50.0;
    fields.Label = "hand";
    const Held<IDatatypeInitInfo> destinationInfo(
        Services().CreateDatatypeInitInfo(kCatalog, "DoubleGraphicTrajectory2D"));
    converter->Init(sourceInfo.get(), destinationInfo.get());

    auto source = Made<IDoubleGeometricTrajectory2D>(kCatalog, "DoubleGeometricTrajectory2D");
    source->Init(sourceInfo.get());
    AddPoints<kinds::DoubleGeometric2D>(*source.get(), {{0.5, 1.0, 0}, {2.0, 3.0, 0}, {4.25, -6.0, 0}});
    source->SetCreationTime(1234);
    auto destination = Made<IDoubleGraphicTrajectory2D>(kCatalog, "DoubleGraphicTrajectory2D");
    destination->Init(destinationInfo.get());
    converter->Convert(source.get(), destination.get());

    EXPECT_EQ(PointsOf<kinds::DoubleGraphic2D>(*destination.get()), PointsOf<kinds::DoubleGeometric2D>(*source.get()));
    EXPECT_EQ(destination->GetNumberOfPoints(), 3);
    EXPECT_EQ(destination->GetRed(), 0.0);
    EXPECT_EQ(destination->GetGreen(), 0.0);
    EXPECT_EQ(destination->GetBlue(), 0.0);
    EXPECT_EQ(destination->GetThickness(), 1.0);
    EXPECT_EQ(destination->GetCreationTime(), 1234);
    EXPECT_EQ(destination->GetSampleRate(), 50.0);
    EXPECT_STREQ(destination->GetLabel(), "hand");
}

TEST(TrajectoryConverters, AGraphicTrajectoryBecomesAGeometricOneWithItsCoordinatesAlone)
{
    const Held<IDatatypeConverter> converter =
        ConverterFor("DoubleGraphicTrajectory2D", kCatalog, "DoubleGeometricTrajectory2D");
    ASSERT_TRUE(converter);
    auto source = TrajectoryOf<kinds::DoubleGraphic2D>({{1, 2, 0}, {3, 4, 0}});
    source->SetRed(1.0);
    source->SetThickness(4.0);
    auto destination = Initialised<IDoubleGeometricTrajectory2D>(kCatalog, "DoubleGeometricTrajectory2D");
    converter->Convert(source.get(), destination.get());
    EXPECT_EQ(PointsOf<kinds::DoubleGeometric2D>(*destination.get()), PointsOf<kinds::DoubleGraphic2D>(*source.get()));
    EXPECT_EQ(dynamic_cast<IStrokeProperties*>(destination.get()), nullptr);
}

TEST(TrajectoryConverters, IntegerCoordinatesTravelExactlyAndTheVelocityKeepsItsSign)
{
    const std::vector<std::array<double, 3>> points = {{2147483000, -2147483000, 0}, {7, -9, 0}, {10, -5, 0}};
    auto graphic = TrajectoryOf<kinds::IntGraphic2D>(points);
    auto geometric = Initialised<IIntGeometricTrajectory2D>(kCatalog, "IntGeometricTrajectory2D");
    ConverterFor("IntGraphicTrajectory2D", kCatalog, "IntGeometricTrajectory2D")
        ->Convert(graphic.get(), geometric.get());
    EXPECT_EQ(PointsOf<kinds::IntGeometric2D>(*geometric.get()), PointsOf<kinds::IntGraphic2D>(*graphic.get()));
    auto back = Initialised<IIntGraphicTrajectory2D>(kCatalog, "IntGraphicTrajectory2D");
    ConverterFor("IntGeometricTrajectory2D", kCatalog, "IntGraphicTrajectory2D")->Convert(geometric.get(), back.get());
    EXPECT_EQ(PointsOf<kinds::IntGraphic2D>(*back.get()), PointsOf<kinds::IntGraphic2D>(*graphic.get()));

    // The latest step, (7, -9) to (10, -5) at 25 Hz, on both sides.
    auto velocity = BaseDatatype<IVector2DInt>("vector_2d_int");
    geometric->Velocity(velocity.get());
    EXPECT_EQ(velocity->GetComponent(0), 75);
    EXPECT_EQ(velocity->GetComponent(1), 100);
    back->Velocity(velocity.get());
    EXPECT_EQ(velocity->GetComponent(0), 75);
    EXPECT_EQ(velocity->GetComponent(1), 100);
}

// ---- Dynamic temporal data ---------------------------------------------------------------

std::vector<std::vector<double>> Channels(IDatatype& data)
{
    auto& series = dynamic_cast<IDynamicTimeSeries&>(data);
    std::vector<std::vector<double>> channels;
    for (std::int32_t c = 0; c < series.GetNumChannels(); ++c) {
        const double* samples = series.GetChannel(c);
        channels.emplace_back(samples, samples + series.GetNumSamples());
    }
    return channels;
}

TEST(TrajectoryConverters, TrajectoriesBecomeSeriesOfTheirCoordinatesOldestFirst)
{
    struct Case {
        const char* source;
        Held<IDatatype> trajectory;
        std::vector<std::vector<double>> channels;
    };
    const std::vector<std::array<double, 3>> points = {{1, 2, 7}, {3, 4, 8}, {5, 6, 9}};
    Case cases[] = {
        {"DoubleGeometricTrajectory2D", Held<IDatatype>(TrajectoryOf<kinds::DoubleGeometric2D>(points).get()),
         {{1, 3, 5}, {2, 4, 6}}},
        {"DoubleGraphicTrajectory2D", Held<IDatatype>(TrajectoryOf<kinds::DoubleGraphic2D>(points).get()),
         {{1, 3, 5}, {2, 4, 6}}},
        {"DoubleGeometricTrajectory3D", Held<IDatatype>(TrajectoryOf<kinds::DoubleGeometric3D>(points).get()),
         {{1, 3, 5}, {2, 4, 6}, {7, 8, 9}}},
    };
    for (Case& c : cases) {
        const Held<IDatatypeConverter> converter = ConverterFor(c.source, "base", "dynamic_temporal_data");
        ASSERT_TRUE(converter);
        const Held<IDatatypeInitInfo> sourceInfo(Services().CreateDatatypeInitInfo(kCatalog, c.source));
        const Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "dynamic_temporal_data"));
        converter->Init(sourceInfo.get(), info.get());
        auto& shape = dynamic_cast<IDynamicTemporalDataInitInfo&>(*info.get());
        EXPECT_EQ(shape.GetSamplingRate(), 25.0) << c.source;
        EXPECT_EQ(shape.GetNumSamples(), 1) << c.source;
        EXPECT_EQ(shape.GetNumChannels(), 1) << c.source;
        double low = -1.0;
        double high = -1.0;
        shape.GetRange(&low, &high);
        EXPECT_EQ(low, 0.0) << "the range stays unset";
        EXPECT_EQ(high, 0.0);

        Held<IDatatype> data(Services().CreateDatatype("base", "dynamic_temporal_data"));
        data->Init(info.get());
        c.trajectory->SetCreationTime(77);
        converter->Convert(c.trajectory.get(), data.get());
        EXPECT_EQ(Channels(*data.get()), c.channels) << c.source;
        EXPECT_EQ(data->GetCreationTime(), 77) << c.source;

        // An empty trajectory leaves the samples and their times as they were.
        auto empty = Initialised<IDatatype>(kCatalog, c.source);
        empty->SetCreationTime(99);
        converter->Convert(empty.get(), data.get());
        EXPECT_EQ(Channels(*data.get()), c.channels) << c.source;
        EXPECT_EQ(data->GetCreationTime(), 77) << c.source;
    }
}

// ---- Labelled sets -----------------------------------------------------------------------

using Items = std::map<std::string, std::array<double, 3>>;

TEST(TrajectoryConverters, ATrajectoryBecomesItsPointsUnderItsLabelTheLatestFirst)
{
    const Held<IDatatypeConverter> converter =
        ConverterFor("DoubleGeometricTrajectory2D", "base", "geometric_labelled_set_2d_double");
    ASSERT_TRUE(converter);
    auto hand = TrajectoryOf<kinds::DoubleGeometric2D>({{1, 2, 0}, {3, 4, 0}}, "Hand");
    auto set = BaseDatatype<ILabelledSet>("geometric_labelled_set_2d_double");
    converter->Convert(hand.get(), set.get());
    EXPECT_EQ(ItemsOf(*set.get()), (Items{{"Hand_Point_0", {3, 4, 0}}, {"Hand_Point_1", {1, 2, 0}}}));
    converter->Convert(hand.get(), set.get());
    EXPECT_EQ(set->GetCount(), 2) << "replaced, not duplicated";

    hand->SetLabel("No label");
    converter->Convert(hand.get(), set.get());
    EXPECT_EQ(ItemsOf(*set.get()), (Items{{"Hand_Point_0", {3, 4, 0}},
                                    {"Hand_Point_1", {1, 2, 0}},
                                    {"No label_Point_0", {3, 4, 0}},
                                    {"No label_Point_1", {1, 2, 0}}}));
}

TEST(TrajectoryConverters, AShrunkTrajectoryLeavesOnlyItsCurrentPointsUnderItsLabel)
{
    const Held<IDatatypeConverter> converter =
        ConverterFor("IntGraphicTrajectory2D", "base", "graphic_labeled_set_2d_int");
    ASSERT_TRUE(converter);
    auto hand = TrajectoryOf<kinds::IntGraphic2D>({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}}, "Hand");
    auto set = BaseDatatype<ILabelledSet>("graphic_labeled_set_2d_int");
    auto other = TrajectoryOf<kinds::IntGraphic2D>({{9, 9, 0}}, "Other");
    converter->Convert(other.get(), set.get());
    converter->Convert(hand.get(), set.get());
    EXPECT_EQ(set->GetCount(), 6);
    auto shrunk = TrajectoryOf<kinds::IntGraphic2D>({{6, 6, 0}, {7, 7, 0}}, "Hand");
    converter->Convert(shrunk.get(), set.get());
    EXPECT_EQ(ItemsOf(*set.get()),
              (Items{{"Hand_Point_0", {7, 7, 0}}, {"Hand_Point_1", {6, 6, 0}}, {"Other_Point_0", {9, 9, 0}}}));
    EXPECT_NE(dynamic_cast<IGraphicPoint2DInt*>(set->GetItem("Hand_Point_0")), nullptr);
    // An emptied trajectory leaves none of its label's points.
    auto emptied = TrajectoryOf<kinds::IntGraphic2D>({}, "Hand");
    converter->Convert(emptied.get(), set.get());
    EXPECT_EQ(ItemsOf(*set.get()), (Items{{"Other_Point_0", {9, 9, 0}}}));
}

TEST(TrajectoryConverters, ThreeDimensionalTrajectoriesBecomeSetsOf3DPoints)
{
    const Held<IDatatypeConverter> converter =
        ConverterFor("IntGeometricTrajectory3D", "base", "base_geometric_labelled_set_3d_int");
    ASSERT_TRUE(converter);
    const Held<IDatatypeInitInfo> sourceInfo(Services().CreateDatatypeInitInfo(kCatalog, "IntGeometricTrajectory3D"));
    auto set = BaseDatatype<ILabelledSet>("base_geometric_labelled_set_3d_int");
    auto joint = TrajectoryOf<kinds::IntGeometric3D>({{1, 2, 3}, {4, 5, 6}}, "Knee");
    converter->Convert(joint.get(), set.get());
    EXPECT_EQ(ItemsOf(*set.get()), (Items{{"Knee_Point_0", {4, 5, 6}}, {"Knee_Point_1", {1, 2, 3}}}));
}

// ---- Failures ----------------------------------------------------------------------------

TEST(TrajectoryConverters, AFailedConversionLeavesTheDestinationsContentAndTimesAndIsLogged)
{
    const Held<IDatatypeConverter> converter =
        ConverterFor("IntGeometricTrajectory2D", kCatalog, "IntGraphicTrajectory2D");
    ASSERT_TRUE(converter);
    auto destination = TrajectoryOf<kinds::IntGraphic2D>({{1, 1, 0}});
    destination->SetCreationTime(5);
    const std::size_t before = Occurrences(KernelLog(), "Invalid type cast.");
    // A source of another class.
    auto foreign = TrajectoryOf<kinds::DoubleGeometric2D>({{2, 2, 0}});
    foreign->SetCreationTime(50);
    converter->Convert(foreign.get(), destination.get());
    EXPECT_EQ(PointsOf<kinds::IntGraphic2D>(*destination.get()), (std::vector<std::array<double, 3>>{{1, 1, 0}}));
    EXPECT_EQ(destination->GetCreationTime(), 5);
    EXPECT_GT(Occurrences(KernelLog(), "Invalid type cast."), before);
    // Nothing to convert from or into.
    converter->Convert(nullptr, destination.get());
    converter->Convert(foreign.get(), nullptr);
    EXPECT_EQ(destination->GetCreationTime(), 5);
    // Init infos of another kind change nothing and leave no failure.
    const Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(kCatalog, "IntGraphicTrajectory2D"));
    const Held<IDatatypeInitInfo> series(Services().CreateDatatypeInitInfo("base", "dynamic_temporal_data"));
    converter->Init(series.get(), info.get());
    converter->Init(nullptr, info.get());
    EXPECT_EQ(dynamic_cast<CTrajectoryInitInfoImpl_T<IIntGraphicTrajectory2DInitInfo>&>(*info.get()).Label,
              "No label");
}

// The kernel's chain for a link whose two ends differ: the same values.
TEST(TrajectoryConverters, TheKernelsChainForALinkDeliversTheSameValues)
{
    Held<ICollection<IDatatypeConverter>> chain(
        Services().CreateConverterCollection(kCatalog, "DoubleGeometricTrajectory2D", "base", "dynamic_temporal_data"));
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->GetCount(), 1);
    IDatatypeConverter* converter = chain->GetAt(0);
    EXPECT_STREQ(converter->GetClass()->GetID(), "DoubleGeomTraj2DToDynTempDataConverter");
    auto trajectory = TrajectoryOf<kinds::DoubleGeometric2D>({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}});
    Held<IDatatype> data(Services().CreateDatatype("base", "dynamic_temporal_data"));
    const Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "dynamic_temporal_data"));
    converter->Init(trajectory->GetInitInfo(), info.get());
    data->Init(info.get());
    converter->Convert(trajectory.get(), data.get());
    EXPECT_EQ(Channels(*data.get()), (std::vector<std::vector<double>>{{1, 3, 5}, {2, 4, 6}}));
}

// ---- In a running patch ------------------------------------------------------------------

// The fixture's five points, (k / 2, 10 - k), through TrajectoryFromPoints of
// the real geometric kind into LabelledSetToTrajectory's graphic set input:
// the link's converters deliver what they give when called on the trajectory
// one after the other.
TEST(TrajectoryConverters, InARunningPatchTheLinkDeliversWhatItsConvertersGiveDirectly)
{
    RunningPatch patch;
    IBlock* source = patch.Add("gesture_fixture", "point_source", "points");
    IBlock* fromPoints = patch.Add(kCatalog, "TrajectoryFromPoints", "trajectory");
    ASSERT_TRUE(SetInt(fromPoints, "TrajectoryType", static_cast<std::int32_t>(kinds::DoubleGeometric2D::kIndex)));
    ASSERT_TRUE(SetString(fromPoints, "Label", "Hand"));
    IBlock* toTrajectories = patch.Add(kCatalog, "GeometricTrajectoryFromPoints", "sets");
    ASSERT_TRUE(SetInt(toTrajectories, "TrajectoryType", static_cast<std::int32_t>(kinds::DoubleGraphic2D::kIndex)));
    patch.Link(source, "output", fromPoints, "InputPoint");
    patch.Link(fromPoints, "OutputTrajectory", toTrajectories, "InputPoint");
    ASSERT_TRUE(patch.Start());

    auto* trajectory = dynamic_cast<IDoubleGeometricTrajectory2D*>(
        Pins(fromPoints).GetOutputs()->GetItem("OutputTrajectory")->GetDatatype());
    ASSERT_NE(trajectory, nullptr);
    auto* written = dynamic_cast<IPoint2DDouble*>(Pins(source).GetOutputs()->GetItem("output")->GetDatatype());
    ASSERT_NE(written, nullptr);
    const auto delivered = [&]() -> ILabelledSet* {
        return dynamic_cast<ILabelledSet*>(Pins(toTrajectories).GetInputs()->GetItem("InputPoint")->GetDatatype());
    };
    // While the passes run they rebuild the trajectory's points and the set's
    // items, so only the stamps are watched: until the source has written its
    // last point, (2.5, 5), and the trajectory stamped after it has come
    // through the link with its stamp.
    const auto stamped = [&] {
        return written->GetX() == 2.5 && written->GetCreationTime() != 0 &&
               trajectory->GetCreationTime() >= written->GetCreationTime() && delivered() &&
               delivered()->GetCreationTime() == trajectory->GetCreationTime();
    };
    ASSERT_TRUE(RunningPatch::WaitFor(stamped))
        << "last point written at " << written->GetCreationTime() << ", trajectory stamped "
        << trajectory->GetCreationTime() << ", set " << (delivered() ? delivered()->GetCreationTime() : -1);
    // The pass that brought the last point may still be converting it into
    // the set: what it left is read once the passes have ended.
    patch.Halt();
    const std::vector<std::array<double, 3>> points = PointsOf<kinds::DoubleGeometric2D>(*trajectory);
    ASSERT_GE(points.size(), 4u);
    ASSERT_EQ(points.front(), (std::array<double, 3>{2.5, 5, 0}));
    ASSERT_EQ(delivered()->GetCount(), trajectory->GetNumberOfPoints());
    const Items inPatch = ItemsOf(*delivered());
    const TIME inPatchStamp = delivered()->GetCreationTime();

    // The same converters called on the block's trajectory: geometric to
    // graphic, into a trajectory made as the kernel makes it (not
    // initialised), then to the set.
    Held<ICollection<IDatatypeConverter>> chain(Services().CreateConverterCollection(
        kCatalog, "DoubleGeometricTrajectory2D", "base", "graphic_labeled_set_2d_double"));
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->GetCount(), 2);
    EXPECT_STREQ(chain->GetAt(0)->GetClass()->GetID(), "DoubleGeometricToGraphicTrajectory2DConverter");
    EXPECT_STREQ(chain->GetAt(1)->GetClass()->GetID(), "DoubleGraphicTraj2DToLabelledSetConverter");
    Held<IDatatype> graphic(Services().CreateDatatype(kCatalog, "DoubleGraphicTrajectory2D"));
    chain->GetAt(0)->Convert(trajectory, graphic.get());
    auto set = BaseDatatype<ILabelledSet>("graphic_labeled_set_2d_double");
    chain->GetAt(1)->Convert(graphic.get(), set.get());
    patch.Stop();
    EXPECT_NE(inPatchStamp, 0);
    EXPECT_EQ(inPatchStamp, set->GetCreationTime());
    EXPECT_EQ(inPatch, ItemsOf(*set.get()));
    EXPECT_EQ(inPatch.at("Hand_Point_0"), (std::array<double, 3>{2.5, 5, 0}));
    EXPECT_EQ(inPatch.at("Hand_Point_3"), (std::array<double, 3>{1, 8, 0}));
}

}  // namespace trajectory_converters_test
