// The mouse position block made by the kernel from the module QevSystem, on
// an X server (DISPLAY): the pointer moved through XTest with
// the shared X pointer library, read back as coordinates or a point, in
// pixels or scaled by the resolution; its pins following Type and Domain, an
// old patch without Domain, and no display at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "common/files/test_folder.h"
#include "libs/x_pointer/x_pointer.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace get_mouse_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr const char* kClass = "GetMouse";
constexpr const char* kSystem = "system";

std::string OutputClass(IBlock* block, const char* id)
{
    return Pins(block).GetOutputs()->GetItem(id)->GetDatatypeClass()->GetID();
}
bool HasOutput(IBlock* block, const char* id) { return Pins(block).GetOutputs()->Contains(id); }

class GetMouseOnAScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server (qev_system_mouse_xvfb_test runs the cases on one)";
        ASSERT_NE(Pointer(), nullptr);
        pointer = Pointer();
        before = pointer->Where();
    }
    // The display is the whole test run's: the pointer goes back where it
    // was, so that no window of another test finds it over itself.
    void TearDown() override
    {
        if (pointer && before)
            pointer->MoveTo(before->x, before->y);
    }
    // One connection for the whole run: the server does not reset between
    // the cases for want of clients.
    static XPointer* Pointer()
    {
        static const std::unique_ptr<XPointer> shared = [] {
            std::string why;
            auto opened = XPointer::Open(why);
            EXPECT_NE(opened, nullptr) << why;
            return opened;
        }();
        return shared.get();
    }
    // Moves the pointer and runs the block once on a new Sync value.
    void ReadAt(DrivenBlock& block, int x, int y)
    {
        pointer->MoveTo(x, y);
        IDatatype* sync = Pins(block.Block()).GetInputs()->GetItem("Sync")->GetDatatype();
        Renew(sync);
        EXPECT_TRUE(block.Execute());
    }
    XPointer* pointer = nullptr;
    std::optional<XPointer::Position> before;
};

struct ReadingCase {
    std::int32_t type, domain;
    int x, y;
    std::int32_t xResolution, yResolution;
    const char* classID;
    double expectedX, expectedY;
};

// Printed by its fields (printed as bytes, a case would show its class id's
// address, and its test's name would change from run to run).
void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << "type " << c.type << " domain " << c.domain << " at " << c.x << "," << c.y << " of " << c.xResolution
        << "x" << c.yResolution;
}

class GetMouseReadings : public GetMouseOnAScreen, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(GetMouseReadings, GivesThePointerInTheOutputsOfTypeAndDomain)
{
    const ReadingCase c = GetParam();
    DrivenBlock block(kClass, kSystem);
    ASSERT_TRUE(block.SetInt("Type", c.type));
    ASSERT_TRUE(block.SetInt("Domain", c.domain));
    ASSERT_TRUE(block.SetInt("XResolution", c.xResolution));
    ASSERT_TRUE(block.SetInt("YResolution", c.yResolution));
    block.Feed("Sync", "int");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ReadAt(block, c.x, c.y);
    if (c.type == 0) {
        EXPECT_EQ(OutputClass(block.Block(), "OutputX"), c.classID);
        EXPECT_EQ(OutputClass(block.Block(), "OutputY"), c.classID);
        EXPECT_TRUE(block.Renewed("OutputX"));
        EXPECT_TRUE(block.Renewed("OutputY"));
        if (c.domain == 1) {
            EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("OutputX")).GetValue(), c.expectedX);
            EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("OutputY")).GetValue(), c.expectedY);
        } else {
            EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output("OutputX")).GetValue(), c.expectedX);
            EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output("OutputY")).GetValue(), c.expectedY);
        }
    } else {
        EXPECT_EQ(OutputClass(block.Block(), "OutputPoint"), c.classID);
        EXPECT_TRUE(block.Renewed("OutputPoint"));
        double point[2] = {-1, -1};
        if (c.domain == 1) {
            std::int32_t ints[2] = {-1, -1};
            dynamic_cast<IPoint2DInt&>(*block.Output("OutputPoint")).GetValue(ints);
            point[0] = ints[0];
            point[1] = ints[1];
        } else {
            dynamic_cast<IPoint2DDouble&>(*block.Output("OutputPoint")).GetValue(point);
        }
        EXPECT_DOUBLE_EQ(point[0], c.expectedX);
        EXPECT_DOUBLE_EQ(point[1], c.expectedY);
    }
    // The resolution may change while running: the next reading uses it.
    if (c.domain == 0 && c.type == 0) {
        ASSERT_TRUE(block.SetInt("XResolution", 1));
        ReadAt(block, c.x, c.y);
        EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output("OutputX")).GetValue(), c.x);
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Screen, GetMouseReadings,
    ::testing::Values(ReadingCase{0, 0, 704, 144, 352, 288, "double", 2.0, 0.5},  // not clamped to [0, 1]
                      ReadingCase{0, 1, 704, 144, 352, 288, "int", 704, 144},
                      ReadingCase{1, 0, 100, 50, 200, 100, "point_2d_double", 0.5, 0.5},
                      ReadingCase{1, 1, 5, 7, 352, 288, "point_2d_int", 5, 7},
                      ReadingCase{0, 0, 0, 0, 352, 288, "double", 0.0, 0.0}));

TEST(GetMouse, TheDefaultsAreDoubleCoordinatesAtThreeFiftyTwoByTwoEightyEight)
{
    DrivenBlock block(kClass, kSystem);
    EXPECT_EQ(block.GetInt("Type"), 0);
    EXPECT_EQ(block.GetInt("Domain"), 0);
    EXPECT_EQ(block.GetInt("XResolution"), 352);
    EXPECT_EQ(block.GetInt("YResolution"), 288);
    EXPECT_EQ(OutputClass(block.Block(), "OutputX"), "double");
    EXPECT_FALSE(HasOutput(block.Block(), "OutputPoint"));
    IInputPinSignature* sync = Pins(block.Block()).GetInputs()->GetItem("Sync");
    EXPECT_STREQ(sync->GetName(), "Clock");
    EXPECT_TRUE(sync->IsRequiredForExecution());
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("OutputX")->GetName(), "X");
}

TEST(GetMouse, AResolutionOfZeroIsRefused)
{
    DrivenBlock block(kClass, kSystem);
    for (const char* id : {"XResolution", "YResolution"}) {
        EXPECT_FALSE(block.SetInt(id, 0)) << id;
        EXPECT_FALSE(block.SetInt(id, -3)) << id;
    }
    EXPECT_EQ(block.GetInt("XResolution"), 352);
    EXPECT_EQ(block.GetInt("YResolution"), 288);
}

TEST(GetMouse, WithoutADisplayInitFailsWithAnError)
{
    std::optional<std::string> old;
    if (const char* display = std::getenv("DISPLAY"))
        old = display;
    unsetenv("DISPLAY");
    DrivenBlock block(kClass, kSystem);
    block.Feed("Sync", "int");
    EXPECT_FALSE(block.Start());
    if (old)
        setenv("DISPLAY", old->c_str(), 1);
    ASSERT_FALSE(block.messages.empty());
    EXPECT_THAT(block.messages.front(), HasSubstr("3: The mouse position cannot be read, no X display"));
}

TEST(GetMousePatch, TypePointRemovesTheCoordinatesAndTheirLinks)
{
    RunningPatch patch;
    IBlock* mouse = patch.Add(kSystem, kClass, "mouse");
    IBlock* evaluator = patch.Add(kSystem, "function_evaluator", "x");
    patch.Link(mouse, "OutputX", evaluator, "input_1");
    ASSERT_EQ(patch.Patch().GetLinks()->GetCount(), 1);
    ASSERT_TRUE(SetInt(mouse, "Type", 1));
    EXPECT_FALSE(HasOutput(mouse, "OutputX"));
    EXPECT_FALSE(HasOutput(mouse, "OutputY"));
    EXPECT_EQ(OutputClass(mouse, "OutputPoint"), "point_2d_double");
    EXPECT_EQ(patch.Patch().GetLinks()->GetCount(), 0);
    ASSERT_TRUE(SetInt(mouse, "Domain", 1));
    EXPECT_EQ(OutputClass(mouse, "OutputPoint"), "point_2d_int");
    ASSERT_TRUE(SetInt(mouse, "Type", 0));
    EXPECT_EQ(OutputClass(mouse, "OutputX"), "int");
    EXPECT_FALSE(HasOutput(mouse, "OutputPoint"));
}

TEST(GetMousePatch, APatchSavedWithoutDomainLoadsWithIntegerCoordinates)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    patch.Add(kSystem, kClass, "mouse");
    const Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    IBlock* same = Labelled(*kept.get(), "mouse");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(ParameterInt(same, "Domain"), 0);
    EXPECT_EQ(OutputClass(same, "OutputX"), "double");

    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "old.qevx", [](const std::string& text) {
        return WithoutParameter(text, "Domain");
    });
    IBlock* copy = Labelled(*loaded.get(), "mouse");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "Domain"), 1);
    EXPECT_EQ(OutputClass(copy, "OutputX"), "int");
    EXPECT_EQ(OutputClass(copy, "OutputY"), "int");
    EXPECT_EQ(ParameterInt(copy, "XResolution"), 352);
}

}  // namespace get_mouse_test
