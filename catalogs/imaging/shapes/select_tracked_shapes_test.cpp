// SelectMultipleTrackedShape, int and double, made by the kernel from the
// module and fed with labelled sets of the base module's rectangles that the
// tests build frame by frame: the selection as frame-sequence tables, the
// resets, and the parameters and outputs that follow the design-time ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "catalogs/imaging/shapes/testing/shape_inputs.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"

namespace select_tracked_shapes_test {

using namespace Qev;
using namespace Qev::testing;

struct Variant {
    const char* classID;
    const char* rectangleClass;
    const char* pointClass;
};
constexpr Variant kVariants[] = {
    {"select_multiple_tracked_blobs", "rectangle_2d_double", "point_2d_double"},
    {"select_multiple_tracked_blobs_int", "rectangle_2d_int", "point_2d_int"},
};
bool IsInt(const Variant& v) { return std::string(v.classID).ends_with("_int"); }

// A rectangle of a frame: its label and its corner and size.
struct Shape {
    const char* label;
    std::int32_t x, y, width, height;
};
// A shape of area `area`: a row of that many pixels, one high.
Shape Sized(const char* label, std::int32_t area) { return {label, 0, 0, area, 1}; }
using Frame = std::vector<Shape>;

ILabelledSet& FeedSet(DrivenBlock& block, const char* catalogID, const char* elementClass)
{
    return dynamic_cast<ILabelledSet&>(
        *FeedCollection<ILabelledSetInitInfo>(block, "input", "labeled_set", catalogID, elementClass));
}

void Fill(ILabelledSet& set, const Variant& v, const Frame& frame)
{
    set.Clear();
    for (const Shape& s : frame)
        Held<ILabelledSet::iterator_type>(set.AddItem(s.label, MakeRectangle(v.rectangleClass, s.x, s.y, s.width, s.height).get()));
    Renew(&set);
}

std::int32_t WidthOf(IDatatype* shape) { return BoxOf(shape).width; }

std::vector<std::string> OutputIDsOf(DrivenBlock& block) { return OutputIDs(block.Block()); }
bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }

// The block of a variant with the parameters set before its start, fed with
// one frame per activation.
struct Selector {
    const Variant& variant;
    DrivenBlock block;
    ILabelledSet* set = nullptr;
    bool started = false;

    Selector(const Variant& v, const std::vector<std::pair<const char*, std::int32_t>>& parameters)
        : variant(v), block(v.classID)
    {
        for (const auto& [id, value] : parameters)
            EXPECT_TRUE(block.SetInt(id, value)) << id;
        set = &FeedSet(block, "base", v.rectangleClass);
    }
    ~Selector() { block.Finish(); }
    std::int32_t Slots() { return block.GetInt("num_blobs"); }
    // The label held by each slot ("" for a slot not found this frame); the
    // blob of a found slot is a copy of the shape of that label.
    std::vector<std::string> Select(const Frame& frame)
    {
        if (!started) {
            started = true;
            EXPECT_TRUE(block.Start());
        }
        Fill(*set, variant, frame);
        EXPECT_TRUE(block.Execute());
        std::vector<std::string> slots;
        for (std::int32_t i = 0; i < Slots(); ++i) {
            const std::string n = std::to_string(i);
            EXPECT_TRUE(block.Renewed(("found_" + n).c_str())) << i;
            const bool found = dynamic_cast<IBool&>(*block.Output(("found_" + n).c_str())).GetValue();
            const bool renewed = block.Renewed(("label_" + n).c_str());
            EXPECT_EQ(block.Renewed(("blob_" + n).c_str()), found) << i;
            EXPECT_EQ(renewed, found) << i;
            if (!found) {
                slots.emplace_back();
                continue;
            }
            const std::string label = block.OutputString(("label_" + n).c_str());
            const auto shape = std::find_if(frame.begin(), frame.end(), [&](const Shape& s) { return label == s.label; });
            EXPECT_NE(shape, frame.end()) << label;
            if (shape != frame.end()) {
                EXPECT_EQ(WidthOf(block.Output(("blob_" + n).c_str())), shape->width) << label;
            }
            slots.push_back(label);
        }
        return slots;
    }
};

// One activation: what happens before it, its frame, and the slots after it.
struct Step {
    const char* note;
    Frame frame;
    std::vector<std::string> slots;
    std::function<void(DrivenBlock&)> before = nullptr;
};

void RunSteps(const char* scenario, const std::vector<std::pair<const char*, std::int32_t>>& parameters,
              const std::vector<Step>& steps)
{
    for (const Variant& v : kVariants) {
        Selector selector(v, parameters);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            if (step.before)
                step.before(selector.block);
            EXPECT_EQ(selector.Select(step.frame), step.slots)
                << v.classID << ", " << scenario << ", frame " << i + 1 << ": " << step.note;
        }
    }
}

const auto kReset = [](DrivenBlock& block) { EXPECT_TRUE(block.FireTrigger("reset")); };

TEST(SelectMultipleTrackedShapes, ShapesKeepTheirSlotsWhileTheirLabelsArePresent)
{
    const Frame abc = {Sized("a", 5), Sized("b", 9), Sized("c", 7)};
    const Frame abcd = {Sized("a", 5), Sized("b", 9), Sized("c", 7), Sized("d", 20)};
    RunSteps("largest areas", {{"num_blobs", 2}, {"order", 1}},
             {
                 {"the two largest", abc, {"b", "c"}},
                 {"a larger shape arrives and is ignored", abcd, {"b", "c"}},
                 {"b is lost: its slot goes to the best free shape", {Sized("a", 5), Sized("c", 7), Sized("d", 20)},
                  {"d", "c"}},
                 {"b returns and is only a candidate", abcd, {"d", "c"}},
                 {"c has become the worst and stays", {Sized("a", 5), Sized("b", 9), Sized("c", 1), Sized("d", 20)},
                  {"d", "c"}},
                 {"an empty set", {}, {"", ""}},
                 {"fewer shapes than slots", {Sized("e", 3)}, {"e", ""}},
                 {"a shape arriving later takes the lowest free slot", {Sized("e", 3), Sized("f", 1)}, {"e", "f"}},
                 {"a reset chooses afresh", abcd, {"d", "b"}, kReset},
             });
}

TEST(SelectMultipleTrackedShapes, TiesGoToTheSmallerLabelAscendingAndTheLargerDescending)
{
    const Frame ties = {Sized("b", 4), Sized("a", 4), Sized("d", 2), Sized("c", 4)};
    RunSteps("ascending", {{"num_blobs", 3}, {"order", 0}}, {{"smallest first", ties, {"d", "a", "b"}}});
    RunSteps("descending", {{"num_blobs", 3}, {"order", 1}}, {{"largest first", ties, {"c", "b", "a"}}});
}

TEST(SelectMultipleTrackedShapes, TheOtherCriteria)
{
    // a is 2 wide and 8 high with its centre at (1, 4); b is 6 wide and 3
    // high with its centre at (13, 1) (int) or (13, 1.5) (double).
    const Frame frame = {{"a", 0, 0, 2, 8}, {"b", 10, 0, 6, 3}};
    RunSteps("tallest", {{"extraction_type", 1}, {"order", 1}}, {{"height", frame, {"a"}}});
    RunSteps("widest", {{"extraction_type", 2}, {"order", 1}}, {{"width", frame, {"b"}}});
    const auto pointAt = [](const Variant& v, std::int32_t x, std::int32_t y) {
        return [&v, x, y](DrivenBlock& block) {
            EXPECT_TRUE(block.SetValue("point", v.pointClass, nullptr, [&](IDatatype* d) {
                if (IsInt(v))
                    dynamic_cast<IPoint2DInt&>(*d).SetPoint(x, y);
                else
                    dynamic_cast<IPoint2DDouble&>(*d).SetPoint(x, y);
            }, "base"));
        };
    };
    for (const Variant& v : kVariants) {
        // From (10, 1) a lies at 90 squared, b at 9 (9.25); from (-3, 4) a at
        // 16, b at 265 (258.25). The point may change while the patch runs.
        Selector nearest(v, {{"extraction_type", 3}});
        pointAt(v, 10, 1)(nearest.block);
        EXPECT_EQ(nearest.Select(frame), std::vector<std::string>{"b"}) << v.classID;
        pointAt(v, -3, 4)(nearest.block);
        kReset(nearest.block);
        EXPECT_EQ(nearest.Select(frame), std::vector<std::string>{"a"}) << v.classID;
    }
}

TEST(SelectMultipleTrackedShapes, OnTopNResetsAfterItsFramesOfMismatch)
{
    const Frame a = {Sized("a", 5)};
    const Frame ab = {Sized("a", 5), Sized("b", 9)};
    const Frame abc = {Sized("a", 5), Sized("b", 9), Sized("c", 12)};
    const std::vector<std::pair<const char*, std::int32_t>> onTop = {{"order", 1}, {"autoreset_on", 1}};
    RunSteps("five consecutive mismatches", onTop,
             {{"a alone is the top", a, {"a"}},
              {"mismatch 1", ab, {"a"}},
              {"mismatch 2", ab, {"a"}},
              {"mismatch 3", ab, {"a"}},
              {"mismatch 4", ab, {"a"}},
              {"mismatch 5: this frame still writes a", ab, {"a"}},
              {"the selection starts afresh", ab, {"b"}}});
    RunSteps("five scattered mismatches", onTop,
             {{"a alone", a, {"a"}},
              {"mismatch 1", ab, {"a"}},
              {"a match does not clear the count", a, {"a"}},
              {"mismatch 2", ab, {"a"}},
              {"match", a, {"a"}},
              {"mismatch 3", ab, {"a"}},
              {"mismatch 4", ab, {"a"}},
              {"match", a, {"a"}},
              {"mismatch 5", ab, {"a"}},
              {"afresh", ab, {"b"}}});
    RunSteps("a manual reset keeps the count", onTop,
             {{"a alone", a, {"a"}},
              {"mismatch 1", ab, {"a"}},
              {"mismatch 2", ab, {"a"}},
              {"reset: b is the top", ab, {"b"}, kReset},
              {"mismatch 3", abc, {"b"}},
              {"mismatch 4", abc, {"b"}},
              {"mismatch 5", abc, {"b"}},
              {"afresh", abc, {"c"}}});
    const auto lower = [](DrivenBlock& block) { EXPECT_TRUE(block.SetInt("autoreset_on_frames", 2)); };
    RunSteps("frames lowered below the count at run time", onTop,
             {{"a alone", a, {"a"}},
              {"mismatch 1", ab, {"a"}},
              {"mismatch 2", ab, {"a"}},
              {"mismatch 3", ab, {"a"}},
              {"lowered to 2, mismatch 4 resets", ab, {"a"}, lower},
              {"afresh", ab, {"b"}}});
    RunSteps("without autoreset", {{"order", 1}},
             {{"a", a, {"a"}}, {"", ab, {"a"}}, {"", ab, {"a"}}, {"", ab, {"a"}}, {"", ab, {"a"}},
              {"", ab, {"a"}}, {"", ab, {"a"}}, {"never afresh", ab, {"a"}}});
}

TEST(SelectMultipleTrackedShapes, AnEmptySetLeavesTheBlobsAndLabelsOfTheSlots)
{
    for (const Variant& v : kVariants) {
        Selector selector(v, {{"order", 1}});
        EXPECT_EQ(selector.Select({Sized("a", 5)}), std::vector<std::string>{"a"});
        EXPECT_EQ(selector.Select({}), std::vector<std::string>{""});
        EXPECT_EQ(selector.block.OutputString("label_0"), "a") << v.classID;
        EXPECT_EQ(WidthOf(selector.block.Output("blob_0")), 5) << v.classID;
        // The output took the element class at Init.
        EXPECT_STREQ(selector.block.Output("blob_0")->GetClass()->GetID(), v.rectangleClass);
    }
}

TEST(SelectMultipleTrackedShapes, TheParametersOfTheModesComeAndGo)
{
    for (const Variant& v : kVariants) {
        DrivenBlock block(v.classID);
        auto& pins = Pins(block.Block());
        EXPECT_EQ(OutputIDsOf(block), (std::vector<std::string>{"blob_0", "label_0", "found_0"})) << v.classID;
        EXPECT_FALSE(HasParameter(block, "point"));
        EXPECT_FALSE(HasParameter(block, "autoreset_on_frames"));
        EXPECT_EQ(block.GetInt("num_blobs"), 1);
        EXPECT_EQ(block.GetInt("extraction_type"), 0);
        EXPECT_EQ(block.GetInt("autoreset_on"), 0);
        EXPECT_EQ(block.GetInt("order"), 0);

        const int changes = block.signatureChanges;
        ASSERT_TRUE(block.SetInt("extraction_type", 3));
        ASSERT_TRUE(HasParameter(block, "point"));
        IDatatype* point = pins.GetParameters()->GetItem("point")->GetDatatype();
        EXPECT_STREQ(point->GetClass()->GetID(), v.pointClass);
        ASSERT_TRUE(block.SetValue("point", v.pointClass, nullptr, [&](IDatatype* d) {
            if (IsInt(v))
                dynamic_cast<IPoint2DInt&>(*d).SetPoint(7, 8);
            else
                dynamic_cast<IPoint2DDouble&>(*d).SetPoint(7, 8);
        }, "base"));
        ASSERT_TRUE(block.SetInt("extraction_type", 1));
        EXPECT_FALSE(HasParameter(block, "point"));
        ASSERT_TRUE(block.SetInt("extraction_type", 3));
        point = pins.GetParameters()->GetItem("point")->GetDatatype();
        if (IsInt(v))
            EXPECT_EQ(dynamic_cast<IPoint2DInt&>(*point).GetX() + dynamic_cast<IPoint2DInt&>(*point).GetY(), 0);
        else
            EXPECT_EQ(dynamic_cast<IPoint2DDouble&>(*point).GetX() + dynamic_cast<IPoint2DDouble&>(*point).GetY(), 0);

        ASSERT_TRUE(block.SetInt("autoreset_on", 1));
        EXPECT_EQ(block.GetInt("autoreset_on_frames"), 5);
        ASSERT_TRUE(block.SetInt("autoreset_on_frames", 9));
        ASSERT_TRUE(block.SetInt("autoreset_on", 0));
        EXPECT_FALSE(HasParameter(block, "autoreset_on_frames"));
        ASSERT_TRUE(block.SetInt("autoreset_on", 1));
        EXPECT_EQ(block.GetInt("autoreset_on_frames"), 5);
        EXPECT_EQ(block.signatureChanges - changes, 6) << v.classID;
    }
}

TEST(SelectMultipleTrackedShapes, TheSlotOutputsFollowTheirNumberAtDesignTime)
{
    const std::vector<std::string> three = {"blob_0", "label_0", "found_0", "blob_1", "label_1",
                                            "found_1", "blob_2", "label_2", "found_2"};
    for (const Variant& v : kVariants) {
        DrivenBlock block(v.classID);
        auto* outputs = Pins(block.Block()).GetOutputs();
        ASSERT_TRUE(block.SetInt("num_blobs", 3));
        EXPECT_EQ(OutputIDsOf(block), three) << v.classID;
        IOutputPinSignature* kept = outputs->GetItem("label_1");
        ASSERT_TRUE(block.SetInt("num_blobs", 2));
        EXPECT_EQ(OutputIDsOf(block), std::vector<std::string>(three.begin(), three.begin() + 6)) << v.classID;
        ASSERT_TRUE(block.SetInt("num_blobs", 3));
        EXPECT_EQ(OutputIDsOf(block), three) << v.classID;
        EXPECT_EQ(outputs->GetItem("label_1"), kept) << v.classID;
        EXPECT_FALSE(block.SetInt("num_blobs", 0)) << v.classID;
    }
}

TEST(SelectMultipleTrackedShapes, APatchKeepsTheSlotsAndTheParametersOfTheModes)
{
    const tqc::testing::TestFolder folder;
    for (const Variant& v : kVariants) {
        RunningPatch patch;
        IBlock* block = patch.Add("base", v.classID, "select");
        ASSERT_TRUE(SetInt(block, "num_blobs", 2));
        ASSERT_TRUE(SetInt(block, "extraction_type", 3));
        ASSERT_TRUE(SetInt(block, "autoreset_on", 1));
        ASSERT_TRUE(SetInt(block, "autoreset_on_frames", 7));
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / (std::string(v.classID) + ".qevx"));
        IBlock* restored = Labelled(*loaded.get(), "select");
        ASSERT_NE(restored, nullptr) << v.classID;
        EXPECT_EQ(OutputIDs(restored),
                  (std::vector<std::string>{"blob_0", "label_0", "found_0", "blob_1", "label_1", "found_1"}))
            << v.classID;
        EXPECT_EQ(ParameterInt(restored, "autoreset_on_frames"), 7) << v.classID;
        EXPECT_STREQ(Pins(restored).GetParameters()->GetItem("point")->GetDatatype()->GetClass()->GetID(),
                     v.pointClass);
    }
}

}  // namespace select_tracked_shapes_test
