#include "catalogs/base_datatypes/geometry_2d/labelled_set_2d.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/module.h"
#include "kernel/patch/counted.h"

namespace Qev {
namespace labelled_set_2d_test {

using testing::Held;
using testing::TextOf;
using testing::ThrownText;

class LabelledSet2DTest : public ::testing::Test {
protected:
    LabelledSet2DTest()
    {
        m_services.Register<CGeometricLabelledSetImpl>("base", "geometric_labelled_set_2d_double");
        m_services.Register<CGraphicLabelledSetImpl>("base", "graphic_labeled_set_2d_int");
        m_services.Register<CPoint2DDoubleImpl>("base", "point_2d_double");
        m_services.Register<CGraphicPoint2DIntImpl>("base", "graphic_point_2d_int");
        m_services.Register<CGraphicLine2DIntImpl>("base", "graphic_line_2d_int");
        SetModuleStringTable(&base::LookUpBaseMessage);
    }
    template <class C>
    counted<C> New(const char* classID)
    {
        return counted<C>(dynamic_cast<C*>(m_services.CreateDatatype("base", classID)));
    }
    counted<CPoint2DDoubleImpl> Point(double x, double y)
    {
        counted<CPoint2DDoubleImpl> point = New<CPoint2DDoubleImpl>("point_2d_double");
        point->Set(x, y);
        return point;
    }

    testing::FakeDatatypeServices m_services;
};

double XAt(ILabelledSet& set, const char* label)
{
    return dynamic_cast<IPoint2DDouble*>(set.GetItem(label))->GetX();
}

TEST_F(LabelledSet2DTest, ItemsAreCopiedOrKeptUnderTheirLabels)
{
    counted<CGeometricLabelledSetImpl> set = New<CGeometricLabelledSetImpl>("geometric_labelled_set_2d_double");
    set->Init(nullptr);
    counted<CPoint2DDoubleImpl> wrist = Point(1, 2);
    Held<ILabelledSet::iterator_type>(set->AddItem("wrist", wrist.get()));
    wrist->SetX(5);
    EXPECT_EQ(XAt(*set, "wrist"), 1);  // a copy
    Held<ILabelledSet::iterator_type>(set->AddItem("wrist", Point(7, 7).get()));
    EXPECT_EQ(XAt(*set, "wrist"), 1);  // the first item stays
    counted<CPoint2DDoubleImpl> elbow = Point(3, 4);
    set->SetItem(elbow.get(), "elbow");
    elbow->SetX(6);
    EXPECT_EQ(XAt(*set, "elbow"), 6);  // the object itself
    EXPECT_EQ(set->GetCount(), 2);
    Held<ILabelledSet::iterator_type> first(set->Begin());
    EXPECT_STREQ(first->GetLabel(), "elbow");
    Held<ILabelledSet::iterator_type> found(set->Find("wrist"));
    EXPECT_EQ(dynamic_cast<IPoint2DDouble*>(found->Get())->GetY(), 2);
    set->EraseLabel("elbow");
    EXPECT_EQ(set->GetCount(), 1);

    // The forms carry each item's class, and read back into equal items.
    set->SetItem(elbow.get(), "elbow");
    const std::string text = TextOf(*set);
    counted<CGeometricLabelledSetImpl> copy = New<CGeometricLabelledSetImpl>("geometric_labelled_set_2d_double");
    ASSERT_TRUE(copy->UnserializeFromText(text.c_str())) << text;
    EXPECT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(XAt(*copy, "elbow"), 6);
    EXPECT_TRUE(copy->IsEqual(set.get()));
    counted<CGeometricLabelledSetImpl> other = New<CGeometricLabelledSetImpl>("geometric_labelled_set_2d_double");
    other->Swap(copy.get());
    EXPECT_EQ(other->GetCount(), 2);
    EXPECT_EQ(copy->GetCount(), 0);
    counted<CIntMatrixInitInfoImpl> info(m_services.MakeObject<CIntMatrixInitInfoImpl>());
    EXPECT_EQ(ThrownText([&] { set->Init(info.get()); }), "The geometric datatypes do not expect an initinfo");
}

TEST_F(LabelledSet2DTest, AGraphicSetDrawsItsDrawableItemsInLabelOrder)
{
    counted<CGraphicLabelledSetImpl> set = New<CGraphicLabelledSetImpl>("graphic_labeled_set_2d_int");
    counted<CGraphicLine2DIntImpl> line = New<CGraphicLine2DIntImpl>("graphic_line_2d_int");
    line->SetPoints(0, 2, 9, 2);
    line->SetRed(1.0);
    line->SetThickness(1.0);
    counted<CGraphicPoint2DIntImpl> point = New<CGraphicPoint2DIntImpl>("graphic_point_2d_int");
    point->Set(5, 2);
    point->SetThickness(1.0);  // black, drawn after the line ("b" after "a")
    set->SetItem(line.get(), "a");
    set->SetItem(point.get(), "b");
    set->SetItem(Point(0.5, 0.5).get(), "c");  // nothing to draw
    std::vector<std::uint8_t> pixels(10 * 5 * 3, 255);
    static_cast<IDrawing&>(*set).Draw(pixels.data(), 10, 5, 30, DRAWING_FORMAT_RGB, 0);
    const auto at = [&](int x, int y, int channel) { return pixels[(y * 10 + x) * 3 + channel]; };
    EXPECT_GT(at(1, 2, 0), 200);  // the red line
    EXPECT_LT(at(1, 2, 1), 150);
    EXPECT_LT(at(5, 2, 0), 100);  // the black point over it
    EXPECT_EQ(at(1, 0, 1), 255);  // nothing above
}

}  // namespace labelled_set_2d_test
}  // namespace Qev
