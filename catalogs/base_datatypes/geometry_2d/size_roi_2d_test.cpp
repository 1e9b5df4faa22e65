#include <string>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/geometry_2d/roi2d.h"
#include "catalogs/base_datatypes/geometry_2d/size2d.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/module.h"
#include "kernel/patch/counted.h"

namespace Qev {
namespace size_roi_2d_test {

using testing::BlockHolder;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class SizeRoiTest : public ::testing::Test {
protected:
    SizeRoiTest()
    {
        m_services.Register<CSize2DIntImpl>("base", "size2d_int");
        m_services.Register<CSize2DDoubleImpl>("base", "size2d_double");
        m_services.Register<CRoi2DIntImpl>("base", "roi2d_int");
        m_services.Register<CRoi2DDoubleImpl>("base", "roi2d_double");
        SetModuleStringTable(&base::LookUpBaseMessage);
    }
    template <class C>
    counted<C> New(const char* classID)
    {
        return counted<C>(dynamic_cast<C*>(m_services.CreateDatatype("base", classID)));
    }

    testing::FakeDatatypeServices m_services;
};

TEST_F(SizeRoiTest, SizesHoldWidthAndHeight)
{
    counted<CSize2DIntImpl> size = New<CSize2DIntImpl>("size2d_int");
    EXPECT_EQ(size->GetWidth(), 0);
    ISize2DInt& face = *size;
    face.SetValue(SIZE_2D_INT{640, 480});
    EXPECT_EQ(face.GetSize(), (SIZE_2D_INT{640, 480}));
    EXPECT_EQ(size->GetValue()[1], 480);
    EXPECT_EQ(PayloadOf(*size).bytes, std::string("\x80\x02\x00\x00\xe0\x01\x00\x00", 8));
    EXPECT_EQ(TextOf(*size), "0x80020000e0010000");
    counted<CSize2DIntImpl> copy = New<CSize2DIntImpl>("size2d_int");
    copy->CopyFrom(size.get());
    EXPECT_TRUE(copy->IsEqual(size.get()));
    ASSERT_TRUE(copy->UnserializeFromText("0x0100000002000000"));
    EXPECT_EQ(copy->GetHeight(), 2);
    BlockHolder shortBlock(std::string(7, '\0'));
    EXPECT_FALSE(copy->Unserialize(shortBlock.block));
    EXPECT_EQ(copy->GetWidth(), 1);
    copy->Swap(size.get());
    EXPECT_EQ(copy->GetWidth(), 640);
    EXPECT_EQ(size->GetWidth(), 1);

    counted<CSize2DDoubleImpl> real = New<CSize2DDoubleImpl>("size2d_double");
    const double pair[] = {0.5, 0.25};
    static_cast<ISize2DDouble&>(*real).SetValue(pair);
    EXPECT_EQ(real->GetHeight(), 0.25);
    EXPECT_EQ(PayloadOf(*real).bytes.size(), 16u);
    EXPECT_EQ(ThrownText([&] { size->Swap(real.get()); }).empty(), false);
}

TEST_F(SizeRoiTest, GeometricValuesRefuseAnInitInfo)
{
    counted<CSize2DIntImpl> size = New<CSize2DIntImpl>("size2d_int");
    counted<CRoi2DIntImpl> roi = New<CRoi2DIntImpl>("roi2d_int");
    size->Init(nullptr);
    roi->Init(nullptr);
    counted<CIntMatrixInitInfoImpl> info(m_services.MakeObject<CIntMatrixInitInfoImpl>());
    EXPECT_EQ(ThrownText([&] { size->Init(info.get()); }), "The geometric datatypes do not expect an initinfo");
    EXPECT_EQ(ThrownText([&] { roi->Init(info.get()); }), "The geometric datatypes do not expect an initinfo");
}

// The whole-image flag: set, or implied by a width or height of 0; the text
// form writes it first.
TEST_F(SizeRoiTest, RegionsAndTheWholeImageFlag)
{
    struct Case {
        bool flag;
        int x, y, width, height;
        bool wholeImage;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 0, true, "0;0;0;0;0"},
        {false, 1, 2, 3, 4, false, "0;1;2;3;4"},
        {true, 1, 2, 3, 4, true, "1;1;2;3;4"},
        {false, 5, 5, 0, 7, true, "0;5;5;0;7"},
        {false, 5, 5, 7, 0, true, "0;5;5;7;0"},
        {false, -5, -6, 10, 20, false, "0;-5;-6;10;20"},
    };
    for (const Case& c : cases) {
        counted<CRoi2DIntImpl> roi = New<CRoi2DIntImpl>("roi2d_int");
        IRoi2DInt& face = *roi;
        face.SetValue(ROI_2D_INT{c.x, c.y, c.width, c.height});
        face.SetNull(c.flag);
        EXPECT_EQ(face.IsNull(), c.wholeImage) << c.text;
        EXPECT_EQ(TextOf(*roi), c.text);
        counted<CRoi2DIntImpl> copy = New<CRoi2DIntImpl>("roi2d_int");
        ASSERT_TRUE(copy->UnserializeFromText(c.text)) << c.text;
        EXPECT_TRUE(copy->IsEqual(roi.get())) << c.text;
        EXPECT_EQ(copy->GetRoi(), (ROI_2D_INT{c.x, c.y, c.width, c.height})) << c.text;
        std::int32_t rect[4];
        face.GetRect(rect);
        EXPECT_EQ(rect[0] + rect[2], c.x + c.width);
    }
    counted<CRoi2DIntImpl> roi = New<CRoi2DIntImpl>("roi2d_int");
    roi->SetValue(1, 2, 3, 4);
    roi->SetWholeImage(true);
    EXPECT_EQ(PayloadOf(*roi).bytes, std::string("\x01\0\0\0\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 20));
    for (const char* bad : {"", "1;2;3;4", "2;0;0;1;1", "1;0;0;1;1;5", "1;a;0;1;1", "1;0;0;1;99999999999"}) {
        EXPECT_FALSE(roi->UnserializeFromText(bad)) << bad;
        EXPECT_EQ(TextOf(*roi), "1;1;2;3;4") << bad;
    }

    counted<CRoi2DDoubleImpl> real = New<CRoi2DDoubleImpl>("roi2d_double");
    real->SetValue(ROI_2D_DOUBLE{0, 0, 1.0, 1.0});
    real->SetWholeImage(true);
    EXPECT_EQ(TextOf(*real), "1;0;0;1;1");
    real->SetValue(0.1, 0.2, 0.5, 0.25);
    counted<CRoi2DDoubleImpl> copy = New<CRoi2DDoubleImpl>("roi2d_double");
    ASSERT_TRUE(copy->UnserializeFromText(TextOf(*real).c_str()));
    EXPECT_EQ(copy->GetValue()[0], 0.1);
    EXPECT_TRUE(copy->IsWholeImage());
    copy->CopyFrom(real.get());
    EXPECT_EQ(PayloadOf(*copy).bytes.size(), 36u);
}

}  // namespace size_roi_2d_test
}  // namespace Qev
