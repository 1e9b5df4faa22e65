// The scalar graph kinds made in the test program over the patch model's
// test services, their values delivered as the engine delivers them (the
// inputs' listeners), their clock set by the test: the worked examples of the
// three X axis modes, the alignment of inputs fed at different rates, the
// time kind's steps and future values, the value kind's two strokes, and the
// checks of the durations and the refresh period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/graphs/scalar_graph_displays.h"
#include "catalogs/graphs/testing/graph_blocks_fixture.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/patch/pin_signature_impl.h"

namespace Qev::testing {
namespace {

// The kinds with the hook a test calls without a value.
template <class K>
class Exposed : public K {
public:
    using K::K;
    using K::AddSample;
};

class ScalarGraphTest : public GraphBlocksTest {
protected:
    bool SetTime(CCatalogBlockImplBase& block, const char* id, TIME value)
    {
        counted<IDatatype> time(services.CreateDatatype("kernel", "time"));
        dynamic_cast<ITime&>(*time).SetValue(value);
        return block.SetParameterValue(Parameter(block, id), time.get());
    }
    // The block with `inputs` inputs, each given a double, then run through
    // Init and Start at the clock's time.
    template <class B>
    counted<B> Running(std::int32_t inputs, const std::function<void(B&)>& prepare = nullptr)
    {
        counted<B> block = MakeBlock<B>();
        EXPECT_TRUE(SetInt(*block, "num_inputs", inputs));
        if (prepare)
            prepare(*block);
        auto* pins = block->Signature().GetInputs();
        for (std::int32_t i = 0; i < pins->GetCount(); ++i) {
            m_values.push_back(NewDouble(0));
            pins->GetAt(i)->SetDatatype(m_values.back().get());
        }
        SetRunning(block.get(), true);
        EXPECT_TRUE(block->Init(&clock, &engine, 0, 0));
        EXPECT_TRUE(block->Start());
        return block;
    }
    // A value on an input as a feeding block's pass delivers it, with the
    // presentation time (the pass's time unless given).
    void Deliver(CCatalogBlockImplBase& block, const char* input, double value, TIME presentation = TIME_UNKNOWN)
    {
        auto& pin = dynamic_cast<CInputPinSignatureImpl&>(*block.Signature().GetInputs()->GetItem(input));
        IDatatype* datatype = pin.GetDatatype();
        dynamic_cast<IDouble&>(*datatype).SetValue(value);
        datatype->SetPresentationTime(presentation == TIME_UNKNOWN ? clock.now : presentation);
        pin.NotifyValueListener(datatype);
    }
    void Finish(CCatalogBlockImplBase& block)
    {
        block.Stop();
        block.Done();
        SetRunning(&block, false);
    }
    static std::deque<GraphPoint>& Stroke(CBaseGraphBlock& block, std::size_t plot, std::size_t stroke)
    {
        return block.GraphInfo().GetPlot(plot).GetStroke(stroke).points;
    }

    ManualClock clock;
    ManualEngineServices engine{clock};

private:
    std::vector<counted<IDatatype>> m_values;
};

using SampleGraph = Exposed<CScalarValueVsSample>;

std::vector<double> Xs(const std::deque<GraphPoint>& points)
{
    std::vector<double> xs;
    for (const GraphPoint& p : points)
        xs.push_back(p.x);
    return xs;
}

// ---- Against the sample index -----------------------------------------------------

TEST_F(ScalarGraphTest, ASampleGraphDeclaresItsHistoryAndModeParameters)
{
    const counted<CScalarValueVsSample> block = MakeBlock<CScalarValueVsSample>();
    std::vector<std::string> ids;
    auto* parameters = block->Signature().GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        if (!std::string(parameters->GetAt(i)->GetID()).starts_with("kernel::"))
            ids.emplace_back(parameters->GetAt(i)->GetID());
    ASSERT_GE(ids.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 8),
              (std::vector<std::string>{"num_visible_samples", "num_invisible_samples", "x_axis_mode",
                                        "wrap_marker_visible", "wrap_marker_line_style", "wrap_marker_line_color",
                                        "wrap_marker_line_thickness", "reset"}));
    EXPECT_FALSE(parameters->Contains("x_axis_range_min"));
    EXPECT_EQ(dynamic_cast<IInt&>(*Parameter(*block, "num_visible_samples")->GetDatatype()).GetValue(), 100);
    EXPECT_TRUE(dynamic_cast<IBool&>(*Parameter(*block, "wrap_marker_visible")->GetDatatype()).GetValue());
    EXPECT_EQ(dynamic_cast<IInt&>(*Parameter(*block, "wrap_marker_line_thickness")->GetDatatype()).GetValue(), 2);
    EXPECT_FALSE(SetInt(*block, "num_visible_samples", 1));
    EXPECT_FALSE(SetInt(*block, "num_invisible_samples", -1));
    EXPECT_FALSE(SetInt(*block, "x_axis_mode", 3));
    EXPECT_TRUE(block->GraphInfo().GetXAxis().GetMarkerVisible());
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMode(), RANGE_FIXED);
}

// Fixed, V = 100, I = 100: 250 values in one execution keep 200 points,
// x -100 .. 99; the next sample goes to 100 and the X range stays [0, 100].
TEST_F(ScalarGraphTest, FixedKeepsTheVisibleAndInvisibleSamplesAndTheRange)
{
    const counted<SampleGraph> block = Running<SampleGraph>(1);
    for (int i = 0; i < 250; ++i)
        Deliver(*block, "input_1", i);
    ASSERT_TRUE(block->Execute());
    const auto& points = Stroke(*block, 0, 0);
    ASSERT_EQ(points.size(), 200u);
    EXPECT_EQ(points.front().x, -100);
    EXPECT_EQ(points.front().y, 50);
    EXPECT_EQ(points.back().x, 99);
    EXPECT_EQ(points.back().y, 249);
    EXPECT_EQ(block->NextSampleIndex(), 100);
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMin(), 0);
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 100);
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetMarkerPosition(), -1.0);
    // One more: everything moves left by one.
    Deliver(*block, "input_1", 250);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(points.back().x, 99);
    EXPECT_EQ(points.front().x, -100);
    EXPECT_EQ(points.front().y, 51);
    Finish(*block);
}

// Scrolling, V = 100, one value an execution: the 101st moves the X range to
// [1, 101], each further one by one more; the points left of the previous left
// edge minus I go.
TEST_F(ScalarGraphTest, ScrollingMovesTheRangeWithTheSamples)
{
    const counted<SampleGraph> block = Running<SampleGraph>(1, [&](SampleGraph& b) {
        ASSERT_TRUE(SetInt(b, "x_axis_mode", 1));
        ASSERT_TRUE(SetInt(b, "num_invisible_samples", 10));
    });
    const CGraphAxis& x = block->GraphInfo().GetXAxis();
    for (int i = 0; i < 100; ++i) {
        Deliver(*block, "input_1", i);
        ASSERT_TRUE(block->Execute());
    }
    EXPECT_EQ(x.GetRangeMax(), 100);
    Deliver(*block, "input_1", 100);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(x.GetRangeMin(), 1);
    EXPECT_EQ(x.GetRangeMax(), 101);
    for (int i = 101; i < 150; ++i) {
        Deliver(*block, "input_1", i);
        ASSERT_TRUE(block->Execute());
    }
    EXPECT_EQ(x.GetRangeMin(), 50);
    EXPECT_EQ(x.GetRangeMax(), 150);
    const auto& points = Stroke(*block, 0, 0);
    // The last removal was of x below 49 - 10.
    EXPECT_EQ(points.front().x, 39);
    EXPECT_EQ(points.back().x, 149);
    Finish(*block);
}

// Wrap Around, V = 2: values go to x = 0, 1, 2; the fourth goes to 0 again,
// the strokes swapped, the point it overwrites moved to stroke 2 at -1; the
// marker stands where the next one goes.
TEST_F(ScalarGraphTest, WrapAroundOverwritesThePreviousPassAndKeepsItForAutoscale)
{
    for (const std::int32_t invisible : {5, 0}) {
        SCOPED_TRACE(invisible);
        const counted<SampleGraph> block = Running<SampleGraph>(1, [&](SampleGraph& b) {
            ASSERT_TRUE(SetInt(b, "x_axis_mode", 2));
            ASSERT_TRUE(SetInt(b, "num_visible_samples", 2));
            ASSERT_TRUE(SetInt(b, "num_invisible_samples", invisible));
        });
        for (double v : {10.0, 11.0, 12.0}) {
            Deliver(*block, "input_1", v);
            ASSERT_TRUE(block->Execute());
        }
        EXPECT_EQ(Xs(Stroke(*block, 0, 0)), (std::vector<double>{0, 1, 2}));
        EXPECT_EQ(block->GraphInfo().GetXAxis().GetMarkerPosition(), 3);
        Deliver(*block, "input_1", 13);
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(Xs(Stroke(*block, 0, 0)), (std::vector<double>{0}));
        EXPECT_EQ(Stroke(*block, 0, 0).front().y, 13);
        EXPECT_EQ(Xs(Stroke(*block, 0, 1)), (std::vector<double>{1, 2}));
        if (invisible > 0) {
            EXPECT_EQ(Stroke(*block, 0, 2), (std::deque<GraphPoint>{{-1.0, 10}}));
        } else {
            EXPECT_TRUE(Stroke(*block, 0, 2).empty());
        }
        EXPECT_EQ(block->GraphInfo().GetXAxis().GetMarkerPosition(), 1);
        Finish(*block);
    }
}

// Three values on the first input and none on the second between two
// executions: both plots get three points at the same x, the second its last
// value (0 before any).
TEST_F(ScalarGraphTest, InputsStayAlignedSampleBySample)
{
    const counted<SampleGraph> block = Running<SampleGraph>(2);
    for (double v : {1.0, 2.0, 3.0})
        Deliver(*block, "input_1", v);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(Stroke(*block, 1, 0), (std::deque<GraphPoint>{{0, 0}, {1, 0}, {2, 0}}));
    // Fed at different rates: input 2 once for every three of input 1.
    for (int round = 0; round < 4; ++round) {
        for (double v : {1.0, 2.0, 3.0})
            Deliver(*block, "input_1", v + round);
        Deliver(*block, "input_2", -round - 1.0);
        ASSERT_TRUE(block->Execute());
    }
    const auto& first = Stroke(*block, 0, 0);
    const auto& second = Stroke(*block, 1, 0);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(Xs(first), Xs(second));
    EXPECT_EQ(second.size(), 15u);
    // The second input's value holds until its next one.
    EXPECT_EQ(second[3].y, 0);
    EXPECT_EQ(second[5].y, -1);
    EXPECT_EQ(second[6].y, -1);
    EXPECT_EQ(second.back().y, -4);
    EXPECT_EQ(block->NextSampleIndex(), 15);
    Finish(*block);
}

TEST_F(ScalarGraphTest, ASampleWithoutAValueIsAnError)
{
    const counted<SampleGraph> block = Running<SampleGraph>(1);
    block->AddSample(0, nullptr);
    EXPECT_EQ(Posted(MESSAGE_LEVEL_ERROR), (std::vector<std::string>{"ScalarValueVsSample error\n"}));
    ASSERT_TRUE(block->Execute());
    EXPECT_TRUE(Stroke(*block, 0, 0).empty());
    Finish(*block);
}

TEST_F(ScalarGraphTest, TheVisibleCountResetsOnlyARunningGraphAndTheInvisibleOneNever)
{
    const counted<SampleGraph> block = MakeBlock<SampleGraph>();
    ASSERT_TRUE(SetInt(*block, "num_visible_samples", 50));
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 1);  // stored only
    auto* pins = block->Signature().GetInputs();
    const counted<IDatatype> value = NewDouble(0);
    pins->GetAt(0)->SetDatatype(value.get());
    SetRunning(block.get(), true);
    ASSERT_TRUE(block->Init(&clock, &engine, 0, 0));
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 50);
    for (int i = 0; i < 60; ++i)
        Deliver(*block, "input_1", i);
    ASSERT_TRUE(block->Execute());
    ASSERT_TRUE(SetInt(*block, "num_invisible_samples", 3));
    EXPECT_EQ(Stroke(*block, 0, 0).size(), 60u);
    Deliver(*block, "input_1", 60);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(Stroke(*block, 0, 0).size(), 53u);
    ASSERT_TRUE(SetInt(*block, "num_visible_samples", 20));
    EXPECT_TRUE(Stroke(*block, 0, 0).empty());
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 20);
    Finish(*block);
}

TEST_F(ScalarGraphTest, TheModeSetsTheStrokesAndTheMarkerFollowsItsParameters)
{
    const counted<SampleGraph> block = Running<SampleGraph>(2);
    EXPECT_EQ(block->GraphInfo().GetPlot(1).GetNumStrokes(), 1u);
    ASSERT_TRUE(SetInt(*block, "x_axis_mode", 2));
    EXPECT_EQ(block->GraphInfo().GetPlot(1).GetNumStrokes(), 3u);
    counted<IDatatype> off(services.CreateDatatype("kernel", "bool"));
    ASSERT_TRUE(block->SetParameterValue(Parameter(*block, "wrap_marker_visible"), off.get()));
    EXPECT_FALSE(block->GraphInfo().GetXAxis().GetMarkerVisible());
    ASSERT_TRUE(SetInt(*block, "wrap_marker_line_thickness", 4));
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetMarkerLine().width, 4);
    Finish(*block);
}

// ---- Against time -------------------------------------------------------------------

constexpr TIME kSecond = 10000000;

using TimeGraph = Exposed<CScalarValueVsTime>;

TEST_F(ScalarGraphTest, WithoutValuesATimeGraphGoesOnAsAStepToThePresent)
{
    clock.now = 5 * kSecond;
    const counted<TimeGraph> block = Running<TimeGraph>(1);
    EXPECT_EQ(block->StartTime(), 5 * kSecond);
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 10);
    Deliver(*block, "input_1", 3, 6 * kSecond);
    clock.now = 6 * kSecond;
    ASSERT_TRUE(block->Execute());
    for (TIME t : {7, 8}) {
        clock.now = t * kSecond;
        ASSERT_TRUE(block->Execute());
    }
    EXPECT_EQ(Stroke(*block, 0, 0), (std::deque<GraphPoint>{{1, 3}, {2, 3}, {3, 3}}));
    Finish(*block);
}

// A value stamped later than the clock: no step is added for its input, and
// it waits right of the range until the window reaches it; values out of
// order are placed by their own times.
TEST_F(ScalarGraphTest, FutureAndLateValuesArePlacedByTheirTimes)
{
    const counted<TimeGraph> block = Running<TimeGraph>(2);
    clock.now = 2 * kSecond;
    Deliver(*block, "input_1", 1, 15 * kSecond);
    Deliver(*block, "input_2", 5, 2 * kSecond);
    Deliver(*block, "input_2", 4, 1 * kSecond);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(Stroke(*block, 0, 0), (std::deque<GraphPoint>{{15, 1}}));
    EXPECT_EQ(Stroke(*block, 1, 0), (std::deque<GraphPoint>{{2, 5}, {1, 4}, {2, 4}}));
    EXPECT_FALSE(block->GraphInfo().InRange(15, 1));
    Finish(*block);
}

// Fixed: once the clock passes the right edge the newest point stays at
// x = the visible duration and the older ones move left; those left of the
// invisible limit go.
TEST_F(ScalarGraphTest, AFixedTimeGraphKeepsTheNewestAtTheRightEdge)
{
    const counted<TimeGraph> block = Running<TimeGraph>(1, [&](TimeGraph& b) {
        ASSERT_TRUE(SetTime(b, "visible_duration", 4 * kSecond));
        ASSERT_TRUE(SetTime(b, "invisible_duration", 2 * kSecond));
    });
    for (TIME t = 1; t <= 9; ++t) {
        clock.now = t * kSecond;
        Deliver(*block, "input_1", double(t));
        ASSERT_TRUE(block->Execute());
    }
    const auto& points = Stroke(*block, 0, 0);
    EXPECT_EQ(points.back(), (GraphPoint{4, 9}));
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 4);
    ASSERT_FALSE(points.empty());
    EXPECT_GE(points.front().x, -2.0);
    EXPECT_EQ(block->StartTime(), 5 * kSecond);
    Finish(*block);
}

TEST_F(ScalarGraphTest, AScrollingTimeGraphMovesItsRangeWithTheClock)
{
    const counted<TimeGraph> block = Running<TimeGraph>(1, [&](TimeGraph& b) {
        ASSERT_TRUE(SetInt(b, "x_axis_mode", 1));
        ASSERT_TRUE(SetTime(b, "visible_duration", 4 * kSecond));
    });
    for (TIME t = 1; t <= 6; ++t) {
        clock.now = t * kSecond;
        Deliver(*block, "input_1", double(t));
        ASSERT_TRUE(block->Execute());
    }
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMin(), 2);
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 6);
    EXPECT_EQ(Stroke(*block, 0, 0).back(), (GraphPoint{6, 6}));
    Finish(*block);
}

TEST_F(ScalarGraphTest, AWrappingTimeGraphStartsAgainAtTheLeftAndKeepsTheOverwrittenPoints)
{
    for (const TIME invisible : {10 * kSecond, TIME{0}}) {
        SCOPED_TRACE(invisible);
        clock.now = 0;
        const counted<TimeGraph> block = Running<TimeGraph>(1, [&](TimeGraph& b) {
            ASSERT_TRUE(SetInt(b, "x_axis_mode", 2));
            ASSERT_TRUE(SetTime(b, "visible_duration", 4 * kSecond));
            ASSERT_TRUE(SetTime(b, "invisible_duration", invisible));
        });
        for (TIME t = 1; t <= 6; ++t) {
            clock.now = t * kSecond;
            Deliver(*block, "input_1", double(t));
            ASSERT_TRUE(block->Execute());
        }
        // 5 s is past the 4 s end: a second pass from 4 s, at x 1 and 2.
        EXPECT_EQ(Xs(Stroke(*block, 0, 0)), (std::vector<double>{1, 2}));
        EXPECT_EQ(Xs(Stroke(*block, 0, 1)), (std::vector<double>{3, 4}));
        EXPECT_EQ(Stroke(*block, 0, 2).size(), invisible > 0 ? 2u : 0u);
        EXPECT_EQ(block->StartTime(), 4 * kSecond);
        EXPECT_EQ(block->GraphInfo().GetXAxis().GetMarkerPosition(), 2);
        Finish(*block);
    }
}

// A visible duration of 0 would divide by zero: it is refused when set, and
// a stored one is replaced by the default with a warning.
TEST_F(ScalarGraphTest, AVisibleDurationOfZeroIsRefused)
{
    const counted<TimeGraph> block = MakeBlock<TimeGraph>();
    EXPECT_FALSE(SetTime(*block, "visible_duration", 0));
    EXPECT_FALSE(SetTime(*block, "visible_duration", -kSecond));
    EXPECT_FALSE(SetTime(*block, "invisible_duration", -1));
    EXPECT_TRUE(SetTime(*block, "invisible_duration", 0));
    EXPECT_EQ(dynamic_cast<ITime&>(*Parameter(*block, "visible_duration")->GetDatatype()).GetValue(), 10 * kSecond);
    ASSERT_FALSE(Posted(MESSAGE_LEVEL_WARNING).empty());
    EXPECT_EQ(Posted(MESSAGE_LEVEL_WARNING).front(), "Visible Duration must be greater than 0\n");

    dynamic_cast<ITime&>(*Parameter(*block, "visible_duration")->GetDatatype()).SetValue(0);
    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &blockClass;
    context.kernelServices = &services;
    counted<TimeGraph> restored(new TimeGraph(&context));
    restored->InitInstance(block->GetSignature(), nullptr, nullptr);
    EXPECT_EQ(dynamic_cast<ITime&>(*Parameter(*restored, "visible_duration")->GetDatatype()).GetValue(), 10 * kSecond);
    EXPECT_NE(Posted(MESSAGE_LEVEL_WARNING).back().find("the stored value \"0\" of parameter \"visible_duration\" is "
                                                       "not kept (Visible Duration must be greater than 0); "
                                                       "\"100000000\" is used instead\n"),
              std::string::npos)
        << Posted(MESSAGE_LEVEL_WARNING).back();
}

// ---- Against a reference value --------------------------------------------------------

using ValueGraph = Exposed<CScalarValueVsValue>;

TEST_F(ScalarGraphTest, AValueGraphPlotsEachValueAtTheReferenceItFound)
{
    const counted<ValueGraph> block = Running<ValueGraph>(1, [&](ValueGraph& b) {
        ASSERT_TRUE(SetInt(b, "num_visible_samples", 1));
        ASSERT_TRUE(SetInt(b, "num_invisible_samples", 2));
    });
    EXPECT_TRUE(block->GraphInfo().GetPlot(0).GetStroke(0).visible);
    EXPECT_FALSE(block->GraphInfo().GetPlot(0).GetStroke(1).visible);
    for (const auto& [reference, value] : {std::pair{1.0, 10.0}, std::pair{2.0, 20.0}, std::pair{3.0, 30.0},
                                           std::pair{4.0, 40.0}}) {
        Deliver(*block, "reference_input", reference);
        Deliver(*block, "input_1", value);
    }
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(Stroke(*block, 0, 0), (std::deque<GraphPoint>{{4, 40}}));
    EXPECT_EQ(Stroke(*block, 0, 1), (std::deque<GraphPoint>{{2, 20}, {3, 30}}));
    // Both axes autoscale over the undrawn pairs too (one range a call).
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), 4);
    EXPECT_EQ(block->GraphInfo().GetYAxis().GetRangeMin(), 0);
    EXPECT_EQ(block->GraphInfo().GetYAxis().GetRangeMax(), 40);
    EXPECT_TRUE(block->Signature().GetParameters()->Contains("x_axis_range_min"));
    Finish(*block);
}

// ---- Displays -------------------------------------------------------------------------

TEST_F(ScalarGraphTest, SampleAndValueDisplaysRunOnTheirNumberedInputsOnly)
{
    const counted<CScalarValueVsValueDisplay> value = MakeBlock<CScalarValueVsValueDisplay>();
    ASSERT_TRUE(SetInt(*value, "num_inputs", 2));
    auto* activation = value->GetSchedulingInfo()->GetEventBasedActivationInfo();
    EXPECT_TRUE(value->GetSchedulingInfo()->IsEventBasedActivation());
    EXPECT_TRUE(activation->IsInputActivation("input_1"));
    EXPECT_TRUE(activation->IsInputActivation("input_2"));
    EXPECT_FALSE(activation->IsInputActivation("reference_input"));
    ASSERT_TRUE(SetInt(*value, "num_inputs", 1));
    const counted<CScalarValueVsSampleDisplay> sample = MakeBlock<CScalarValueVsSampleDisplay>();
    EXPECT_TRUE(sample->GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation("input_1"));
}

TEST_F(ScalarGraphTest, TheTimeDisplayRunsEveryRefreshPeriodAndRefusesNone)
{
    const counted<CScalarValueVsTimeDisplay> block = MakeBlock<CScalarValueVsTimeDisplay>();
    IBlockSchedulingInfo* scheduling = block->GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsTimeBasedActivation());
    EXPECT_TRUE(scheduling->GetTimeBasedActivationInfo()->IsPeriodic());
    EXPECT_EQ(scheduling->GetTimeBasedActivationInfo()->GetPeriod(), 400000);
    ASSERT_TRUE(SetTime(*block, "refresh_period", 2000000));
    EXPECT_EQ(scheduling->GetTimeBasedActivationInfo()->GetPeriod(), 2000000);
    EXPECT_FALSE(SetTime(*block, "refresh_period", 0));
    EXPECT_EQ(scheduling->GetTimeBasedActivationInfo()->GetPeriod(), 2000000);
    std::vector<std::string> ids;
    auto* parameters = block->Signature().GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount() && ids.size() < 3; ++i)
        if (!std::string(parameters->GetAt(i)->GetID()).starts_with("kernel::"))
            ids.emplace_back(parameters->GetAt(i)->GetID());
    EXPECT_EQ(ids, (std::vector<std::string>{"refresh_period", "double_buffering", "visible_duration"}));
}

}  // namespace
}  // namespace Qev::testing
