// The routines the imaging blocks share: axis and geometry-type parameters,
// region and size pins, pixel sizes and addresses, rectangles, and the
// exception of a failed call into the primitives library.
#include "catalogs/imaging/imaging_routines.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/imaging/font_list.h"
#include "common/files/test_folder.h"
#include "common/primitives/core.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace imaging_routines_test {

using namespace Qev;

std::string Failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ILogicException& e) {
        return e.GetDescription();
    }
    return "no exception";
}

void ExpectCombo(const pin_info& info, const std::vector<std::string>& items)
{
    EXPECT_STREQ(info.get_type_catalog_id(), "kernel");
    EXPECT_STREQ(info.get_type_class_id(), "int");
    const combo_layout* combo = info.get_combo_layout();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->get_item_count(), static_cast<int>(items.size()));
    for (int i = 0; i < combo->get_item_count(); ++i)
        EXPECT_EQ(combo->get_item(i), items[static_cast<std::size_t>(i)]);
    const int_domain* domain = info.get_int_domain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->get_lower_bound(), 0);
    EXPECT_TRUE(domain->is_lower_bound_inclusive());
    EXPECT_EQ(domain->get_upper_bound(), static_cast<int>(items.size()));
    EXPECT_FALSE(domain->is_upper_bound_inclusive());
}

TEST(ImagingRoutines, AxisNamesAndTheirParameter)
{
    EXPECT_EQ(GetAxisName(eaHorizontal), "Horizontal axis");
    EXPECT_EQ(GetAxisName(eaVertical), "Vertical axis");
    EXPECT_EQ(GetAxisName(eaBoth), "Both axis");
    for (const std::int32_t wrong : {3, -1, 1000})
        EXPECT_EQ(Failure([wrong] { GetAxisName(wrong); }),
                  "Invalid value (" + std::to_string(wrong) + ") for the EAxis enumerator");
    const pin_info axis = MakeAxisParameterInfo("axis");
    EXPECT_STREQ(axis.get_id(), "axis");
    EXPECT_STREQ(axis.get_name(), "Axis");
    EXPECT_STREQ(axis.get_description(),
                 "Type of axis. Determines which axis is used in the operation. May be the horizontal axis, the "
                 "vertical axis, or both");
    EXPECT_TRUE(axis.is_run_time());
    ExpectCombo(axis, {"Horizontal axis", "Vertical axis", "Both axis"});
}

TEST(ImagingRoutines, TheGeometryTypeParameterIsChosenAtDesignTime)
{
    const pin_info geometry = MakeGeometryTypeParameterInfo();
    EXPECT_STREQ(geometry.get_id(), "geometry-type");
    EXPECT_STREQ(geometry.get_name(), "Geometry type");
    EXPECT_STREQ(geometry.get_description(), "Geometry type");
    EXPECT_FALSE(geometry.is_run_time());
    EXPECT_TRUE(geometry.is_design_time());
    ExpectCombo(geometry, {"Floating-point geometry", "Integer geometry"});
    EXPECT_STREQ(MakeGeometryTypeParameterInfo("kind").get_id(), "kind");
    EXPECT_EQ(GetGeometryTypeName(egtInteger), "Integer geometry");
    EXPECT_EQ(Failure([] { GetGeometryTypeName(2); }), "Unknown geometry 2");
    EXPECT_EQ(Failure([] { GetGeometryTypeName(-1); }), "Unknown geometry -1");
}

TEST(ImagingRoutines, TheSizePinUnderBothNamesIsNotRunTime)
{
    const pin_info size = MakeSize2DIntPinInfo("size", "Size", "The size");
    const pin_info same = MakeSize2DIntParameterInfo("size", "Size", "The size");
    for (const pin_info* info : {&size, &same}) {
        EXPECT_STREQ(info->get_id(), "size");
        EXPECT_STREQ(info->get_type_catalog_id(), "base");
        EXPECT_STREQ(info->get_type_class_id(), "size2d_int");
        EXPECT_STREQ(info->get_name(), "Size");
        EXPECT_STREQ(info->get_description(), "The size");
        EXPECT_FALSE(info->is_run_time());
    }
}

// A block with the module's combo parameters: the axis, the geometry type and
// the font selector over a folder of two fonts.
class ComboParametersBlock : public CCatalogBlockImplBase {
public:
    explicit ComboParametersBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlockImplBase(context) {}

protected:
    void InitSignature() override
    {
        RegisterParameter(MakeAxisParameterInfo("axis"));
        RegisterParameter(MakeGeometryTypeParameterInfo());
        RegisterParameter(MakeFontSelectorParameterInfo("font_selector"));
    }
};

using ImagingParametersTest = Qev::testing::CatalogBlockTest;

TEST_F(ImagingParametersTest, ABlockTakesTheItemsOfItsComboParametersOnly)
{
    const tqc::testing::TestFolder fonts;
    fonts.Write("one.ttf");
    fonts.Write("two.ttf");
    ::setenv(kFontsFolderVariable, fonts.Path().c_str(), 1);
    counted<ComboParametersBlock> block = MakeBlock<ComboParametersBlock>();
    ::unsetenv(kFontsFolderVariable);
    const struct {
        const char* id;
        std::int32_t items;
    } parameters[] = {{"axis", 3}, {"geometry-type", 2}, {"font_selector", 2}};
    for (const auto& p : parameters) {
        SCOPED_TRACE(p.id);
        EXPECT_EQ(block->GetComboLayout(p.id)->GetItemCount(), p.items);
        IParameterPinSignature* parameter = block->GetParameterSignature(p.id);
        EXPECT_TRUE(block->SetParameterValue(parameter, NewInt(p.items - 1).get()));
        EXPECT_FALSE(block->SetParameterValue(parameter, NewInt(p.items).get()));
        EXPECT_FALSE(block->SetParameterValue(parameter, NewInt(-1).get()));
        EXPECT_EQ(block->GetParameterDatatype<IInt>(p.id)->GetValue(), p.items - 1);
    }
    EXPECT_STREQ(block->GetComboLayout("axis")->GetItem(2), "Both axis");
    EXPECT_STREQ(block->GetComboLayout("geometry-type")->GetItem(1), "Integer geometry");
}

TEST(ImagingRoutines, BitsAndBytesOfPixels)
{
    EXPECT_EQ(GetPixelModelBitCount(0), 8);
    EXPECT_EQ(GetPixelModelBitCount(1), 16);
    EXPECT_EQ(GetPixelModelBitCount(2), 16);
    EXPECT_EQ(GetPixelModelBitCount(3), 32);
    EXPECT_EQ(Failure([] { GetPixelModelBitCount(4); }), "Unknown pixel model 4");
    EXPECT_EQ(Failure([] { GetPixelModelBitCount(-1); }), "Unknown pixel model -1");
    struct Case {
        std::int32_t colorModel, pixelModel, bytes;
    };
    const Case cases[] = {
        {0, 3, 4},   // BW, float
        {1, 0, 3},   // RGB, 8 bits
        {2, 0, 3},   // BGR
        {8, 2, 6},   // HSV, 16 bits signed
        {9, 1, 8},   // BGRA, 16 bits
        {16, 3, 16}, // AHSV, float
        {4, 0, 2},   // YUYV
        {6, 1, 6},   // I420
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBytesPerPixel(c.colorModel, c.pixelModel), c.bytes) << c.colorModel << " " << c.pixelModel;
    EXPECT_EQ(Failure([] { GetBytesPerPixel(0, 4); }), "Unknown pixel model 4");
    EXPECT_EQ(Failure([] { GetBytesPerPixel(17, 0); }), "Unknown color model 17");
}

TEST(ImagingRoutines, PixelAddressesByLayoutAndByRectangle)
{
    std::vector<std::uint8_t> buffer(64 * 10);
    std::uint8_t* base = buffer.data();
    const PixelLayout layout{3, 64};
    EXPECT_EQ(GetPixelAddress(base, layout, 0, 0), base);
    EXPECT_EQ(GetPixelAddress(base, layout, 2, 5), base + 2 * 64 + 5 * 3);
    const std::uint8_t* constant = base;
    EXPECT_EQ(GetPixelAddress(constant, layout, 9, 21), base + 9 * 64 + 63);
    EXPECT_EQ(GetPixelAddress(base, PixelRect{5, 2, 4, 4}, 64, 3), base + 2 * 64 + 5 * 3);
}

TEST(ImagingRoutines, NormalisedRectanglesAreTruncatedNotRounded)
{
    struct Case {
        NormalizedRect rect;
        std::int32_t width, height;
        PixelRect expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    const std::int32_t least = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {{0.5, 0.25, 0.5, 0.5}, 641, 480, {320, 120, 320, 240}},
        {{0.0, 0.0, 1.0, 1.0}, 640, 480, {0, 0, 640, 480}},
        {{0.9999, 0.9999, 0.0001, 0.0001}, 640, 480, {639, 479, 0, 0}},
        {{-0.5, -0.001, 0.25, 0.1}, 641, 480, {-320, 0, 160, 48}},
        // Far outside the image: the ends of the integer range, no wrap.
        {{1e12, -1e12, inf, std::nan("")}, 640, 480, {most, least, most, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DenormalizeRect(c.rect, c.width, c.height), c.expected) << c.rect.x << " " << c.width;
        EXPECT_EQ(DenormalizeRoi(c.rect, c.width, c.height), c.expected);
    }
}

TEST(ImagingRoutines, TheExceptionOfAFailedPrimitiveNamesTheLibraryItsVersionAndTheStatus)
{
    const prim::LibraryInfo& library = prim::library_info();
    for (const prim::Status status : {prim::Status::SizeErr, prim::Status::NullPtrErr, prim::Status::DivByZero}) {
        char expected[1024];
        std::snprintf(expected, sizeof expected,
                      "Ipp library returned an error.\nIpp library info: %s %s %d.%d.%d.%d.\nIpp error description: "
                      "\"%s\".\n",
                      library.name, library.version, library.major, library.minor, library.major_build, library.build,
                      prim::status_text(status));
        try {
            throw CIppExceptionImpl(status);
        } catch (const ILogicException& e) {
            EXPECT_STREQ(e.GetDescription(), expected);
            const auto* ipp = dynamic_cast<const CIppExceptionImpl*>(&e);
            ASSERT_NE(ipp, nullptr);
            EXPECT_EQ(ipp->GetStatus(), status);
        }
        EXPECT_NE(std::string(prim::status_text(status)), "");
        EXPECT_THROW(CheckIppStatus(status), CIppExceptionImpl);
    }
    EXPECT_NO_THROW(CheckIppStatus(prim::Status::Ok));
}

}  // namespace imaging_routines_test
