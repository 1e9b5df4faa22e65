// RemoveShape2D, int and double, made by the kernel from the module and fed
// with lists of the base module's rectangles: the worked examples as a table,
// the list pruned in place, and the element classes it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/IList.h"
#include "catalogs/imaging/shapes/testing/shape_inputs.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"

namespace remove_shape_test {

using namespace Qev;
using namespace Qev::testing;

// The two classes and the rectangles each reads.
struct Variant {
    const char* classID;
    const char* rectangleClass;
};
constexpr Variant kVariants[] = {{"RemoveShapeInt", "rectangle_2d_int"}, {"RemoveShapeDouble", "rectangle_2d_double"}};

// A rectangle: its top-left corner and size; its centre is (x + w / 2, y + h / 2)
// (the int rectangle truncates the halves) and its area w x h.
struct Rect {
    std::int32_t x, y, width, height;
};

IList& FeedList(DrivenBlock& block, const char* catalogID, const char* elementClass)
{
    return dynamic_cast<IList&>(
        *FeedCollection<IListInitInfo>(block, "input_shape_list", "list", catalogID, elementClass));
}

void Append(IList& list, const char* rectangleClass, const Rect& r)
{
    list.PushBack(MakeRectangle(rectangleClass, r.x, r.y, r.width, r.height).get());
}

// The x of each rectangle left in the list (the cases give each its own).
std::vector<std::int32_t> Remaining(IList& list)
{
    std::vector<std::int32_t> xs;
    const Held<IList::iterator> end(list.End());
    for (Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next())
        xs.push_back(BoxOf(at->Get()).x);
    return xs;
}

struct RemoveCase {
    const char* name;
    std::int32_t mode, area, height;
    std::vector<Rect> shapes;
    std::vector<std::int32_t> kept;  // the x of the rectangles that stay, in order
};

TEST(RemoveShape, ErasesTheSmallShapesPastTheLine)
{
    // With area 10 and line 20: small is 2 x 2 (area 4), large 5 x 2 (10);
    // "low" centres lie at y 31, "high" at 11, "on" exactly at 20.
    const RemoveCase cases[] = {
        {"the defaults remove nothing", 0, 0, 0, {{1, 30, 2, 2}, {2, 0, 1, 1}}, {1, 2}},
        {"a centre on the line and an area at the minimum stay",
         0, 10, 20, {{1, 19, 2, 2}, {2, 30, 5, 2}, {3, 30, 2, 2}, {4, 10, 2, 2}}, {1, 2, 4}},
        {"consecutive erasures, first and last too",
         0, 10, 20, {{1, 30, 2, 2}, {2, 30, 2, 2}, {3, 30, 5, 2}, {4, 30, 2, 2}, {5, 30, 2, 2}}, {3}},
        {"every shape erased", 0, 10, 20, {{1, 30, 2, 2}, {2, 40, 1, 1}}, {}},
        {"Linear passes the list", 1, 10, 20, {{1, 30, 2, 2}, {2, 30, 2, 2}, {3, 30, 5, 2}}, {1, 2, 3}},
        {"an empty list", 0, 10, 20, {}, {}},
    };
    for (const Variant& v : kVariants)
        for (const RemoveCase& c : cases) {
            const std::string name = std::string(v.classID) + ": " + c.name;
            DrivenBlock block(v.classID);
            ASSERT_TRUE(block.SetInt("par_mode", c.mode)) << name;
            const bool integer = std::string(v.classID) == "RemoveShapeInt";
            if (integer) {
                ASSERT_TRUE(block.SetInt("par_area", c.area)) << name;
                ASSERT_TRUE(block.SetInt("par_height", c.height)) << name;
            } else {
                ASSERT_TRUE(block.SetDouble("par_area", c.area)) << name;
                ASSERT_TRUE(block.SetDouble("par_height", c.height)) << name;
            }
            IList& list = FeedList(block, "base", v.rectangleClass);
            for (const Rect& r : c.shapes)
                Append(list, v.rectangleClass, r);
            const TIME stamped = Renew(&list);
            ASSERT_TRUE(block.Start()) << name;
            ASSERT_TRUE(block.Execute()) << name;
            EXPECT_EQ(Remaining(list), c.kept) << name;
            // The output is the input's own list, its time unchanged.
            EXPECT_EQ(block.Output("input_shape_list"), static_cast<IDatatype*>(&list)) << name;
            EXPECT_EQ(list.GetCreationTime(), stamped) << name;
            block.Finish();
        }
}

TEST(RemoveShape, TheDoubleVariantComparesFractions)
{
    // Centres at y 20.5 and 19.5 against the line 20; areas 0.25 and 1.
    DrivenBlock block("RemoveShapeDouble");
    ASSERT_TRUE(block.SetDouble("par_area", 0.5));
    ASSERT_TRUE(block.SetDouble("par_height", 20.0));
    IList& list = FeedList(block, "base", "rectangle_2d_double");
    const struct {
        double x, y, w, h;
    } shapes[] = {{1, 20.25, 0.5, 0.5}, {2, 19.25, 0.5, 0.5}, {3, 20.0, 1, 1}};
    for (const auto& s : shapes)
        list.PushBack(MakeRectangle("rectangle_2d_double", s.x, s.y, s.w, s.h).get());
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Remaining(list), (std::vector<std::int32_t>{2, 3}));
    block.Finish();
}

TEST(RemoveShape, DeclaresItsPinsAndParameters)
{
    for (const Variant& v : kVariants) {
        DrivenBlock block(v.classID);
        auto& pins = Pins(block.Block());
        IOutputPinSignature* output = pins.GetOutputs()->GetItem("input_shape_list");
        EXPECT_STREQ(output->GetInPlaceId(), "input_shape_list") << v.classID;
        EXPECT_STREQ(output->GetName(), "OutputList") << v.classID;
        EXPECT_STREQ(pins.GetInputs()->GetItem("input_shape_list")->GetName(), "InputList") << v.classID;
        EXPECT_EQ(block.GetInt("par_mode"), 0) << v.classID;
        const std::string kind =
            pins.GetParameters()->GetItem("par_area")->GetDatatype()->GetClass()->GetID();
        EXPECT_EQ(kind, std::string(v.classID) == "RemoveShapeInt" ? "int" : "double") << v.classID;
    }
}

TEST(RemoveShape, AStoredOutputOutOfPlaceIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    for (const Variant& v : kVariants)
        ExpectInPlaceIdRestored("base", v.classID, "input_shape_list", "input_shape_list", folder);
}

}  // namespace remove_shape_test
