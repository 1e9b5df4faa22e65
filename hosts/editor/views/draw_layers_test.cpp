// The orientation, rectangle and fill layers on plain draw objects in a view.
#include "hosts/editor/views/draw_layers.h"

#include <gtest/gtest.h>

#include "hosts/editor/canvas/canvas_test_support.h"

namespace qev::editor {
namespace draw_layers_test {

using canvas_test::FakeViewport;
using canvas_test::RecordingSurface;

using Turnable = CTQDrawRectOutlineObject<CTQDrawOrientableObject<CTQDrawObject>>;
using Filled = CTQDrawRectObject<CTQDrawObject>;

class LayersTest : public ::testing::Test {
 protected:
    template <class T>
    T* Add(CTQRectReal rect)
    {
        auto* object = new T();
        view.AddObject(object, true);
        object->SetRect(rect);
        return object;
    }
    ~LayersTest() override
    {
        for (CTQDrawObject* object : std::vector<CTQDrawObject*>(view.GetObjects())) {
            view.RemoveObject(object);
            delete object;
        }
    }
    FakeViewport viewport;
    CTQDrawView view{&viewport};
};

TEST(Orientation, ArithmeticAndAxes)
{
    const int next[] = {2, 3, 4, 1}, previous[] = {4, 1, 2, 3}, opposite[] = {3, 4, 1, 2};
    for (int o = 1; o <= 4; ++o) {
        EXPECT_EQ(NextOrientation(o), next[o - 1]);
        EXPECT_EQ(PreviousOrientation(o), previous[o - 1]);
        EXPECT_EQ(OppositeOrientation(o), opposite[o - 1]);
    }
    for (int bad : {0, 5, -1}) {
        EXPECT_THROW(NextOrientation(bad), CTQLogicException);
        EXPECT_THROW(OppositeOrientation(bad), CTQLogicException);
    }
    EXPECT_TRUE(IsSameOrientationAxis(1, 3));
    EXPECT_TRUE(IsSameOrientationAxis(2, 4));
    EXPECT_FALSE(IsSameOrientationAxis(1, 2));
}

TEST(Clamp, InclusiveBoundsGiveTheBoundExclusiveOnesMoveInwards)
{
    CTQDomainT<double> domain;
    domain.lowerType = CTQDomainT<double>::bdInclusive;
    domain.lower = 10;
    EXPECT_EQ(ClampToDomain(5, domain), 10);
    EXPECT_EQ(ClampToDomain(12, domain), 12);
    domain.lowerType = CTQDomainT<double>::bdExclusive;
    EXPECT_EQ(ClampToDomain(5, domain), 10 + 2.220446049250313e-16);
}

TEST_F(LayersTest, TheRotateCommandsTurnEverySelectedObjectAndUndoInOneStep)
{
    Turnable* a = Add<Turnable>({0, 0, 40, 30});
    Turnable* b = Add<Turnable>({60, 0, 100, 30});
    b->OrientationProperty().SetValue(CTQValue(3L), nullptr);
    view.SelectAll();
    for (int i = 0; i < 4; ++i)
        a->ExecuteCommand(kCmdNextOrientation, {0, 0}, kHitBody, -1);
    EXPECT_EQ(a->GetOrientation(), 1);
    EXPECT_EQ(b->GetOrientation(), 3);
    a->ExecuteCommand(kCmdOppositeOrientation, {0, 0}, kHitBody, -1);
    EXPECT_EQ(a->GetOrientation(), 3);
    EXPECT_EQ(b->GetOrientation(), 1);
    view.GetHistory().Undo();
    EXPECT_EQ(a->GetOrientation(), 1);
    EXPECT_EQ(b->GetOrientation(), 3);
    a->ExecuteCommand(kCmdOrientation1 + 2, {0, 0}, kHitBody, -1);  // the third command sets 2
    EXPECT_EQ(a->GetOrientation(), 2);
    EXPECT_EQ(b->GetOrientation(), 2);
}

TEST_F(LayersTest, SameWidthTakesTheLastSelectedObjectsWidthAndOneUndoRestoresAll)
{
    Turnable* objects[3] = {Add<Turnable>({0, 0, 40, 30}), Add<Turnable>({0, 50, 60, 70}),
                            Add<Turnable>({0, 100, 90, 140})};
    for (Turnable* o : objects)
        view.Select(o);
    objects[0]->ExecuteCommand(kCmdSameWidth, {0, 0}, kHitBody, -1);
    for (Turnable* o : objects)
        EXPECT_EQ(o->GetSize().cx, 90);
    EXPECT_EQ(objects[0]->GetSize().cy, 30);
    EXPECT_EQ(objects[1]->GetSize().cy, 20);
    view.GetHistory().Undo();
    EXPECT_EQ(objects[0]->GetSize().cx, 40);
    EXPECT_EQ(objects[1]->GetSize().cx, 60);
}

TEST_F(LayersTest, ThePositionIsTheCentreAndAClickOnTheRightEdgeMisses)
{
    Turnable* o = Add<Turnable>({10, 20, 110, 60});
    EXPECT_EQ(o->GetPos().x, 60);
    EXPECT_EQ(o->GetPos().y, 40);
    o->SetPos({60, 40}, false);
    EXPECT_EQ(o->CTQDrawObject::GetPos().x, 10);
    EXPECT_EQ(o->CTQDrawObject::GetPos().y, 20);
    int part = -1;
    EXPECT_EQ(o->HitTest({109.9, 30}, part), kHitBody);
    EXPECT_EQ(o->HitTest({110, 30}, part), kHitNothing);
}

TEST_F(LayersTest, ASizeBelowTheLimitIsClamped)
{
    Turnable* o = Add<Turnable>({0, 0, 40, 30});
    CTQDomainT<double> atLeast10;
    atLeast10.lowerType = CTQDomainT<double>::bdInclusive;
    atLeast10.lower = 10;
    o->SizeProperty().SetDomains(atLeast10, atLeast10);
    o->SetSize(5, 50);
    EXPECT_EQ(o->GetSize().cx, 10);
    EXPECT_EQ(o->GetSize().cy, 50);
}

TEST_F(LayersTest, ANotResizableObjectHasNoHandlesNoSizeEditingAndNoSameSizeCommands)
{
    Turnable* o = Add<Turnable>({0, 0, 40, 30});
    CTQDrawCommand* align = o->FindOwnCommand(kCmdAlignMenu);
    ASSERT_NE(align, nullptr);
    EXPECT_NE(align->GetSubCommands().Find(kCmdSameSize, false), nullptr);
    o->SetResizable(false);
    EXPECT_EQ(align->GetSubCommands().Find(kCmdSameSize, false), nullptr);
    EXPECT_FALSE(o->SizeProperty().IsEnabled());
    view.Select(o);
    int part = -1;
    EXPECT_NE(o->HitTest({0, 0}, part), kHitDragPin);
}

TEST_F(LayersTest, ABorderOfZeroDrawsNoOutlineAndATransparentRectangleOnlyItsOutline)
{
    Filled* o = Add<Filled>({0, 0, 40, 30});
    o->FindProperty("Appearance.BorderSize")->SetValue(CTQValue(0L), nullptr);
    RecordingSurface plain;
    o->Draw(plain);
    ASSERT_FALSE(plain.shapes.empty());
    EXPECT_EQ(plain.shapes.front().kind, 'F');
    EXPECT_EQ(std::count_if(plain.shapes.begin(), plain.shapes.end(), [](auto& s) { return s.kind == 'L'; }), 0);

    o->FindProperty("Appearance.BorderSize")->SetValue(CTQValue(2L), nullptr);
    o->FindProperty("Appearance.Transparent")->SetValue(CTQValue(true), nullptr);
    RecordingSurface transparent;
    o->Draw(transparent);
    EXPECT_EQ(std::count_if(transparent.shapes.begin(), transparent.shapes.end(), [](auto& s) { return s.kind == 'F'; }), 0);
    ASSERT_EQ(std::count_if(transparent.shapes.begin(), transparent.shapes.end(), [](auto& s) { return s.kind == 'L'; }), 1);
}

}  // namespace draw_layers_test
}  // namespace qev::editor
