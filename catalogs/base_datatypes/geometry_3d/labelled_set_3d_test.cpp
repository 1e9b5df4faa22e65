#include "catalogs/base_datatypes/geometry_3d/labelled_set_3d.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"
#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"
#include "catalogs/base_datatypes/geometry_2d/labelled_set_2d.h"
#include "catalogs/base_datatypes/testing/geometric_3d_classes.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/module.h"
#include "kernel/patch/counted.h"

namespace Qev {
namespace labelled_set_3d_test {

using testing::Held;
using testing::TextOf;
using testing::ThrownText;

class LabelledSet3DTest : public ::testing::Test {
protected:
    LabelledSet3DTest()
    {
        m_services.Register<CBaseGeometricLabelledSet3DIntImpl>("base", "base_geometric_labelled_set_3d_int");
        m_services.Register<CBaseGeometricLabelledSet3DDoubleImpl>("base", "base_geometric_labelled_set_3d_double");
        testing::RegisterGeometric3DClasses(m_services);
        // The kernel redirects the old spelling to the 2D set; these services have
        // no redirects, so the old spelling is registered itself.
        m_services.Register<CGeometricLabelledSetImpl>("base", "geometric_labeled_set_2d_int");
        m_services.Register<CEllipse2DDoubleImpl>("base", "ellipse_2d_double");
        m_services.Register<CPoint2DIntImpl>("base", "point_2d_int");
        SetModuleStringTable(&base::LookUpBaseMessage);
    }
    counted<ILabelledSet> Set(bool isInt)
    {
        IDatatype* made = m_services.CreateDatatype(
            "base", isInt ? "base_geometric_labelled_set_3d_int" : "base_geometric_labelled_set_3d_double");
        return counted<ILabelledSet>(dynamic_cast<ILabelledSet*>(made));
    }
    counted<IDatatype> Item(const char* shape, const char* text)
    {
        counted<IDatatype> item(m_services.CreateDatatype("base", (std::string("base_geometric_") + shape).c_str()));
        EXPECT_TRUE(item->UnserializeFromText(text)) << text;
        return item;
    }
    void Add(ILabelledSet& set, const char* label, IDatatype* item)
    {
        Held<ILabelledSet::iterator_type>(set.AddItem(label, item));
    }

    testing::FakeDatatypeServices m_services;
};

std::vector<std::string> Labels(ILabelledSet& set)
{
    std::vector<std::string> labels;
    Held<ILabelledSet::iterator_type> at(set.Begin());
    Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next())
        labels.push_back(at->GetLabel());
    return labels;
}

template <class F>
F& Face(ILabelledSet& set)
{
    return dynamic_cast<F&>(static_cast<IDatatype&>(set));
}

std::string ItemText(ILabelledSet& set, const char* label) { return TextOf(*set.GetItem(label)); }

TEST_F(LabelledSet3DTest, ItemsKeepLabelOrderAndAreCopied)
{
    counted<ILabelledSet> set = Set(false);
    counted<IDatatype> point = Item("point_3d_double", "(1;2;3)0,0,0");
    for (const char* label : {"b", "a", "a1"})
        Add(*set, label, point.get());
    EXPECT_EQ(Labels(*set), (std::vector<std::string>{"a", "a1", "b"}));
    dynamic_cast<IGeometricPoint3DDouble*>(point.get())->SetPoint(9, 9, 9);
    EXPECT_EQ(ItemText(*set, "a"), "(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n");  // a copy
    Add(*set, "a", point.get());
    EXPECT_EQ(ItemText(*set, "a"), "(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n");  // the first stays
    set->SetItem(point.get(), "a");
    EXPECT_EQ(set->GetItem("a"), point.get());  // the item itself
    EXPECT_EQ(ThrownText([&] { set->GetItem("zz"); }), "CLabelledCollectionImpl -- item not found");
    set->Remove("zz");
    EXPECT_EQ(set->GetCount(), 3);
}

// The bulk face reads and writes the double points in label order, leaves
// the places of other items alone, and follows items stored anew, of
// another class, added or removed.
TEST_F(LabelledSet3DTest, PointsAreReadAndWrittenInBulkAsTheItemsAre)
{
    constexpr double kUntouched = -99.0;
    const struct {
        const char* name;
        std::function<void(ILabelledSet&)> change;
        // Per label in order: x, y, z and angle X read, or kUntouched.
        std::vector<std::array<double, 4>> read;
    } cases[] = {
        {"as made", [](ILabelledSet&) {},
         {{1, 2, 3, 0.5}, {4, 5, 6, 0}, {kUntouched, kUntouched, kUntouched, kUntouched}}},
        {"a value changed in place",
         [](ILabelledSet& set) {
             dynamic_cast<IGeometricPoint3DDouble*>(set.GetItem("b"))->SetPoint(7, 8, 9);
         },
         {{1, 2, 3, 0.5}, {7, 8, 9, 0}, {kUntouched, kUntouched, kUntouched, kUntouched}}},
        {"a point replaced by a line",
         [this](ILabelledSet& set) {
             set.SetItem(Item("line_3d_double", "(0;0;0)(1;1;1)0,0,0").get(), "a");
         },
         {{kUntouched, kUntouched, kUntouched, kUntouched}, {4, 5, 6, 0},
          {kUntouched, kUntouched, kUntouched, kUntouched}}},
        {"a point added before the others",
         [this](ILabelledSet& set) { Add(set, "0", Item("point_3d_double", "(9;9;9)0,0,1").get()); },
         {{9, 9, 9, 0}, {1, 2, 3, 0.5}, {4, 5, 6, 0}, {kUntouched, kUntouched, kUntouched, kUntouched}}},
        {"a point removed", [](ILabelledSet& set) { set.Remove("a"); },
         {{4, 5, 6, 0}, {kUntouched, kUntouched, kUntouched, kUntouched}}},
        {"the int point replaced by a double one",
         [this](ILabelledSet& set) {
             set.SetItem(Item("point_3d_double", "(-1;-2;-3)0,0,0").get(), "c");
         },
         {{1, 2, 3, 0.5}, {4, 5, 6, 0}, {-1, -2, -3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        counted<ILabelledSet> set = Set(false);
        Add(*set, "a", Item("point_3d_double", "(1;2;3)0.5,0,0").get());
        Add(*set, "b", Item("point_3d_double", "(4;5;6)0,0,0").get());
        Add(*set, "c", Item("point_3d_int", "(7;7;7)0,0,0").get());
        auto& bulk = Face<I3DPointArrayDouble>(*set);
        std::vector<double> xyz(12, kUntouched), angles(12, kUntouched);
        EXPECT_EQ(bulk.GetPoints(xyz.data(), angles.data(), 4), 3);  // the classes are taken
        c.change(*set);
        std::fill(xyz.begin(), xyz.end(), kUntouched);
        std::fill(angles.begin(), angles.end(), kUntouched);
        ASSERT_EQ(bulk.GetPoints(xyz.data(), angles.data(), 4), static_cast<std::int32_t>(c.read.size()));
        for (std::size_t k = 0; k < c.read.size(); ++k) {
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(xyz[3 * k + axis], c.read[k][axis]) << k << " " << axis;
            EXPECT_EQ(angles[3 * k], c.read[k][3]) << k;
        }
        // Written back shifted, then read through each item's own face.
        for (std::size_t k = 0; k < c.read.size(); ++k)
            for (int axis = 0; axis < 3; ++axis) {
                xyz[3 * k + axis] += 10.0;
                angles[3 * k + axis] = 0.25;
            }
        EXPECT_EQ(bulk.SetPoints(xyz.data(), nullptr, 4), static_cast<std::int32_t>(c.read.size()));
        EXPECT_EQ(bulk.SetPoints(xyz.data(), angles.data(), 1), static_cast<std::int32_t>(c.read.size()));
        std::size_t k = 0;
        for (const std::string& label : Labels(*set)) {
            auto* point = dynamic_cast<IGeometricPoint3DDouble*>(set->GetItem(label.c_str()));
            if (c.read[k][0] != kUntouched) {
                ASSERT_NE(point, nullptr) << label;
                EXPECT_EQ(point->GetX(), c.read[k][0] + 10.0) << label;
                EXPECT_EQ(point->GetZ(), c.read[k][2] + 10.0) << label;
                double turned[3];
                dynamic_cast<I3DRotate*>(set->GetItem(label.c_str()))->GetAngles(turned);
                EXPECT_EQ(turned[0], k == 0 ? 0.25 : c.read[k][3]) << label << ": angles only where given";
            } else if (auto* other = dynamic_cast<IGeometricPoint3DInt*>(set->GetItem(label.c_str()))) {
                EXPECT_EQ(other->GetX(), 7) << label << ": not a double point, kept";
            }
            ++k;
        }
    }
}

TEST_F(LabelledSet3DTest, FacesChangeEveryItemOrNone)
{
    counted<ILabelledSet> set = Set(false);
    Add(*set, "e", Item("ellipse_3d_double", "(1;2;3)(4;5;6)0,0,0").get());
    Add(*set, "p", Item("point_3d_double", "(1;1;1)0,0,0").get());
    Face<IScalarArithOpDouble>(*set).AddDouble(2);
    EXPECT_EQ(ItemText(*set, "e"), "(  3.00;  4.00;  5.00)\n(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n");
    EXPECT_EQ(ItemText(*set, "p"), "(  3.00;  3.00;  3.00)\n  0.00,  0.00,  0.00\n");
    Face<I3DRotate>(*set).SetAngleX(0.5);
    EXPECT_EQ(ItemText(*set, "p"), "(  3.00;  3.00;  3.00)\n  0.50,  0.00,  0.00\n");
    double angles[3];
    EXPECT_EQ(ThrownText([&] { Face<I3DRotate>(*set).GetAngles(angles); }),
              "CBaseGeometricLabelledSet3D_T<Interface>::GetRotation -- unimplemented\n");
    // An int item in a double set has no double translation: nothing moves,
    // also not the items before it.
    Add(*set, "q", Item("point_3d_int", "(0;0;0)0,0,0").get());
    const std::string before = TextOf(*set);
    EXPECT_EQ(ThrownText([&] { Face<I3DTranslate_T<double>>(*set).Translate(1, 1, 1); }), "Invalid type cast.\n");
    EXPECT_EQ(TextOf(*set), before);
    // An int item refuses a division by zero: the double items before it take
    // their values back.
    EXPECT_EQ(ThrownText([&] { Face<IScalarArithOpInt>(*set).DivideInt(0); }), "Division by zero");
    EXPECT_EQ(TextOf(*set), before);
    // An empty set does nothing.
    counted<ILabelledSet> empty = Set(true);
    Face<I3DScale>(*empty).Scale(2, 2, 2);
    EXPECT_EQ(TextOf(*empty), "00\n");
}

TEST_F(LabelledSet3DTest, ConvertTo2DMakesThe2DSetOfTheProjections)
{
    counted<ILabelledSet> set = Set(false);
    Add(*set, "e", Item("ellipse_3d_double", "(1;2;3)(4;5;6)0,0,0").get());
    counted<IDatatype> flat(Face<I3DConversion2D>(*set).ConvertTo2D(2));
    auto* set2D = dynamic_cast<CGeometricLabelledSetImpl*>(flat.get());
    ASSERT_NE(set2D, nullptr);
    auto* ellipse = dynamic_cast<IEllipse2D_T<double>*>(set2D->GetItem("e"));
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ((std::vector<double>{ellipse->GetCenterX(), ellipse->GetCenterY(), ellipse->GetRadiusX(),
                                   ellipse->GetRadiusY()}),
              (std::vector<double>{1, 2, 4, 5}));
    counted<IDatatype> none(Face<I3DConversion2D>(*Set(true)).ConvertTo2D(2));
    EXPECT_TRUE(dynamic_cast<ILabelledSet*>(none.get())->IsEmpty());
    // An item without the conversion: the cast exception, no set is left over.
    set->SetItem(flat.get(), "z");
    EXPECT_EQ(ThrownText([&] { Face<I3DConversion2D>(*set).ConvertTo2D(2); }), "Invalid type cast.\n");
}

TEST_F(LabelledSet3DTest, CopyAndSwapNeedTheSameFlavour)
{
    counted<ILabelledSet> ints = Set(true);
    counted<ILabelledSet> doubles = Set(false);
    Add(*doubles, "p", Item("point_3d_double", "(1;2;3)0,0,0").get());
    EXPECT_EQ(ThrownText([&] { ints->Swap(doubles.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { ints->CopyFrom(doubles.get()); }), "Invalid type cast.\n");
    doubles->Swap(doubles.get());
    EXPECT_EQ(Labels(*doubles), (std::vector<std::string>{"p"}));
    counted<ILabelledSet> copy = Set(false);
    copy->CopyFrom(doubles.get());
    EXPECT_TRUE(copy->IsEqual(doubles.get()));
    EXPECT_NE(copy->GetItem("p"), doubles->GetItem("p"));
    counted<ILabelledSet> other = Set(false);
    other->Swap(copy.get());
    EXPECT_EQ(Labels(*other), (std::vector<std::string>{"p"}));
    EXPECT_TRUE(copy->IsEmpty());
}

// The worked texts; what reads into a set is the text it writes again.
TEST_F(LabelledSet3DTest, TextsReadAsTheirItems)
{
    const std::string ellipse = "01\nbase_geometric_ellipse_3d_double\ne\n(  1.00;  2.00;  3.00)\n"
                                "(  4.00;  5.00;  6.00)\n  0.00,  0.00,  0.00\n ";
    struct Case {
        const char* what;
        bool isInt;
        std::string text;
        bool reads;
        std::string written;  // after a successful read
    };
    const Case cases[] = {
        {"an empty set", true, "00\n", true, "00\n"},
        {"an empty text", true, "", true, "00\n"},
        {"the example into a double set", false, ellipse, true, ellipse},
        {"the example into an int set", true, ellipse, true,
         "01\nbase_geometric_ellipse_3d_int\ne\n(  1.00;  2.00;  3.00)\n(  4.00;  5.00;  6.00)\n"
         "  0.00,  0.00,  0.00\n "},
        {"the count is not read", false, "07\nbase_geometric_point_3d_double\np\n(1;2;3)\n0,0,0\n ", true,
         "01\nbase_geometric_point_3d_double\np\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
        {"a class id matches by its start", true, "01\n base_geometric_point_3d_whatever\np\n(1;2;3)\n0,0,0\n", true,
         "01\nbase_geometric_point_3d_int\np\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
        {"spaces leave labels", true, "01\nbase_geometric_size_3d_int\nmy label\n(1;2;3)\n0,0,0\n", true,
         "01\nbase_geometric_size_3d_int\nmylabel\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
        {"a quoted label holds a line feed", true, "01\nbase_geometric_point_3d_int\n*a\nb*\n(1;2;3)\n0,0,0\n", true,
         "01\nbase_geometric_point_3d_int\n*a\nb*\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
        {"a label read twice keeps its first item", true,
         "02\nbase_geometric_point_3d_int\np\n(1;2;3)\n0,0,0\n base_geometric_point_3d_int\np\n(4;5;6)\n0,0,0\n ",
         true, "01\nbase_geometric_point_3d_int\np\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
        {"Windows line ends", true, "01\r\nbase_geometric_point_3d_int\r\np\r\n(1;2;3)\r\n0,0,0\r\n ", true,
         "01\nbase_geometric_point_3d_int\np\r\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
        {"another kind stops the reading", true,
         "02\nbase_geometric_point_3d_int\np\n(1;2;3)\n0,0,0\n int\nq\n(1;2;3)\n0,0,0\n ", false, ""},
        // Reversed: an item text that does not read fails the set.
        {"an item text that does not read", true, "01\nbase_geometric_point_3d_int\np\n(1;2;3)\nx\n ", false, ""},
        {"a triangle of two vertex lines", false,
         "01\nbase_geometric_triangle_3d_double\nt\n(1;2;3)\n(4;5;6)\n0,0,0\n ", false, ""},
        {"a text that ends inside an item", true, "01\nbase_geometric_point_3d_int\np\n(1;2;3)", false, ""},
        {"a label of 256 characters", true,
         "01\nbase_geometric_point_3d_int\n" + std::string(256, 'l') + "\n(1;2;3)\n0,0,0\n ", false, ""},
        {"a label of 255 characters", true,
         "01\nbase_geometric_point_3d_int\n" + std::string(255, 'l') + "\n(1;2;3)\n0,0,0\n ", true,
         "01\nbase_geometric_point_3d_int\n" + std::string(255, 'l') +
             "\n(  1.00;  2.00;  3.00)\n  0.00,  0.00,  0.00\n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counted<ILabelledSet> set = Set(c.isInt);
        Add(*set, "old", Item(c.isInt ? "point_3d_int" : "point_3d_double", "(7;7;7)0,0,0").get());
        const std::string before = TextOf(*set);
        EXPECT_EQ(set->UnserializeFromText(c.text.c_str()), c.reads);
        // A text that fails leaves the set as it was.
        EXPECT_EQ(TextOf(*set), c.reads ? c.written : before);
    }
}

TEST_F(LabelledSet3DTest, LabelsAreWrittenSoThatTheyReadBack)
{
    counted<ILabelledSet> set = Set(false);
    counted<IDatatype> point = Item("point_3d_double", "(1;2;3)0,0,0");
    Add(*set, "two\nlines", point.get());
    Add(*set, "st*ar", point.get());
    Add(*set, "a b", point.get());
    counted<ILabelledSet> read = Set(false);
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*set).c_str()));
    // The line feed stays, the quote is dropped on write as on read; spaces
    // are lost.
    EXPECT_EQ(Labels(*read), (std::vector<std::string>{"ab", "star", "two\nlines"}));
    // Two ellipses round to two decimals in single precision.
    counted<ILabelledSet> ellipses = Set(false);
    Add(*ellipses, "b", Item("ellipse_3d_double", "(1.006;2;3)(4;5;6)0,0,0").get());
    Add(*ellipses, "a", Item("ellipse_3d_double", "(0.333;2;3)(4;5;6)0,0,0.125").get());
    counted<ILabelledSet> again = Set(false);
    ASSERT_TRUE(again->UnserializeFromText(TextOf(*ellipses).c_str()));
    EXPECT_EQ(Labels(*again), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dynamic_cast<IGeometricEllipse3DDouble*>(again->GetItem("a"))->GetX(), static_cast<double>(0.33f));
    EXPECT_EQ(dynamic_cast<IGeometricEllipse3DDouble*>(again->GetItem("b"))->GetX(), static_cast<double>(1.01f));
    // Sets are equal when their texts are: the rounded values count.
    EXPECT_TRUE(again->IsEqual(ellipses.get()));
    EXPECT_EQ(dynamic_cast<IGeometricEllipse3DDouble*>(ellipses->GetItem("a"))->GetX(), static_cast<double>(0.333f));
}

TEST_F(LabelledSet3DTest, BinaryFormIsTheText)
{
    counted<ILabelledSet> set = Set(true);
    Add(*set, "s", Item("size_3d_int", "(1;2;3)0,0,0").get());
    SERIALIZATION_BUFFER* block = set->Serialize();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size), TextOf(*set));
    counted<ILabelledSet> read = Set(true);
    EXPECT_TRUE(read->Unserialize(block));
    EXPECT_TRUE(read->IsEqual(set.get()));
    set->FreeSerializeBuffer(block);
    EXPECT_TRUE(read->Unserialize(nullptr));
    EXPECT_EQ(read->GetCount(), 1);
}

TEST_F(LabelledSet3DTest, ShortStringIsBoundedAndNeedsTheFaceOfEveryItem)
{
    counted<ILabelledSet> set = Set(false);
    Add(*set, "e", Item("ellipse_3d_double", "(1;2;3)(4;5;6)0,0,0").get());
    char buffer[kStringConversionBufferSize];
    Face<IStringConversion>(*set).ConvertToString(false, buffer);
    EXPECT_STREQ(buffer, " e ellipse   1.00   2.00   3.00   4.00   5.00   6.00   0.00   0.00   0.00");
    // A thousand items: a string of far more than 1024 bytes is cut, with its
    // terminator, at the buffer's end; the count is written whole.
    counted<IDatatype> point = Item("point_3d_double", "(1;2;3)0,0,0");
    for (int i = 0; i < 1000; ++i)
        Add(*set, ("p" + std::to_string(1000 + i)).c_str(), point.get());
    std::vector<char> guarded(kStringConversionBufferSize + 16, 'x');
    Face<IStringConversion>(*set).ConvertToString(true, guarded.data());
    EXPECT_EQ(std::strlen(guarded.data()), static_cast<std::size_t>(kStringConversionBufferSize - 1));
    EXPECT_EQ(guarded[kStringConversionBufferSize], 'x');
    const std::string text = TextOf(*set);
    EXPECT_EQ(text.substr(0, 5), "1001\n");
    counted<ILabelledSet> read = Set(false);
    ASSERT_TRUE(read->UnserializeFromText(text.c_str()));
    EXPECT_EQ(read->GetCount(), 1001);
    EXPECT_TRUE(read->IsEqual(set.get()));
    // An item without the short string form: the cast exception, nothing written.
    set->SetItem(m_services.CreateDatatype("base", "point_2d_int"), "a");
    std::strcpy(buffer, "kept");
    EXPECT_EQ(ThrownText([&] { Face<IStringConversion>(*set).ConvertToString(true, buffer); }),
              "Invalid type cast.\n");
    EXPECT_STREQ(buffer, "kept");
}

}  // namespace labelled_set_3d_test
}  // namespace Qev
