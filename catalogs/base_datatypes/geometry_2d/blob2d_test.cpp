#include "catalogs/base_datatypes/geometry_2d/blob2d.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/base_datatypes/geometry_2d/blob2d_init_info.h"
#include "catalogs/base_datatypes/geometry_2d/blob2d_runs.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/patch/counted.h"

namespace Qev {
namespace blob2d_test {

using testing::BlockHolder;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class BlobTest : public ::testing::Test {
protected:
    BlobTest()
    {
        m_services.Register<CBlob2DImpl>("base", "blob2d");
        m_services.RegisterInitInfo<CBlob2DInitInfoImpl>("base", "blob2d");
    }

    counted<CBlob2DInitInfoImpl> NewInitInfo(std::int32_t width, std::int32_t height)
    {
        counted<CBlob2DInitInfoImpl> info(
            dynamic_cast<CBlob2DInitInfoImpl*>(m_services.CreateDatatypeInitInfo("base", "blob2d")));
        info->SetImageWidth(width);
        info->SetImageHeight(height);
        return info;
    }
    counted<CBlob2DImpl> NewBlob()
    {
        return counted<CBlob2DImpl>(dynamic_cast<CBlob2DImpl*>(m_services.CreateDatatype("base", "blob2d")));
    }
    counted<CBlob2DImpl> NewBlob(std::int32_t originWidth, std::int32_t originHeight)
    {
        counted<CBlob2DImpl> blob = NewBlob();
        blob->Init(NewInitInfo(originWidth, originHeight).get());
        return blob;
    }
    // A blob whose mask rows are the given texts ('#' set, '.' clear).
    counted<CBlob2DImpl> BlobOf(const std::vector<std::string>& rows, std::int32_t x = 0, std::int32_t y = 0,
                                std::int32_t originWidth = 100, std::int32_t originHeight = 100)
    {
        counted<CBlob2DImpl> blob = NewBlob(originWidth, originHeight);
        blob->SetSize(static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size()),
                      static_cast<std::int32_t>(rows.size()));
        blob->SetPosition(x, y);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            std::vector<std::uint8_t> bytes;
            for (const char c : rows[row])
                bytes.push_back(c == '#' ? 255 : 0);
            blob->SetRow(0, static_cast<std::int32_t>(row), static_cast<std::int32_t>(bytes.size()), bytes.data());
        }
        return blob;
    }

    testing::FakeDatatypeServices m_services;
};

std::vector<std::uint8_t> MaskOf(CBlob2DImpl& blob)
{
    const std::uint8_t* data = blob.GetData();
    return data ? std::vector<std::uint8_t>(data, data + blob.GetWidth() * blob.GetHeight())
                : std::vector<std::uint8_t>();
}

// A block of the property block of a mask of width x height at (0, 0) and the
// given run data.
std::string BlockOf(std::int32_t width, std::int32_t height, const std::string& runs)
{
    CBlob2DImpl::Properties properties;
    properties.width = width;
    properties.height = height;
    std::string bytes(reinterpret_cast<const char*>(&properties), sizeof properties);
    return bytes + runs;
}

TEST_F(BlobTest, InitNeedsAnOriginSizeAboveZero)
{
    counted<CBlob2DImpl> blob = NewBlob();
    EXPECT_EQ(ThrownText([&] { blob->Init(nullptr); }),
              "Blob2d needs to be initialised with the Size of the original image");
    struct Case {
        std::int32_t width, height;
    };
    for (const Case c : {Case{0, 10}, Case{10, 0}, Case{-4, 5}, Case{4, -5}, Case{-5, -5}}) {
        EXPECT_EQ(ThrownText([&] { blob->Init(NewInitInfo(c.width, c.height).get()); }),
                  "Blob2D origin size should be greater then 0")
            << c.width << " x " << c.height;
    }
    // Past 32 bits the product is not taken as negative.
    blob->Init(NewInitInfo(70000, 70000).get());
    std::int32_t width = 0, height = 0;
    blob->GetOriginSize(&width, &height);
    EXPECT_EQ(width, 70000);
    EXPECT_EQ(height, 70000);
    auto* info = dynamic_cast<IBlob2DInitInfo*>(blob->GetInitInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetOriginWidth(), 70000);
    blob->Done();
    EXPECT_EQ(blob->GetInitInfo(), nullptr);
    EXPECT_FALSE(PayloadOf(*blob).present);
}

TEST_F(BlobTest, ANewBlobHasThePropertyDefaults)
{
    counted<CBlob2DImpl> blob = NewBlob(10, 3);
    EXPECT_EQ(blob->GetData(), nullptr);
    EXPECT_EQ(blob->GetWidth(), 0);
    EXPECT_TRUE(blob->IsFilled());
    EXPECT_EQ(blob->GetFillAlpha(), 0.5);
    EXPECT_EQ(blob->GetFillRed(), 0.5);
    EXPECT_EQ(blob->GetThickness(), 1.0);
    EXPECT_EQ(blob->GetAlpha(), 1.0);
    EXPECT_EQ(blob->GetBlue(), 0.5);
    // The faces as callers reach them.
    IGraphicShape2D& shape = *blob;
    shape.SetRed(0.25);
    shape.SetAlpha(0.75);
    EXPECT_EQ(blob->GetFillRed(), 0.25);
    EXPECT_EQ(blob->GetFillAlpha(), 0.75);
    EXPECT_EQ(blob->GetAlpha(), 1.0);
    IStrokeProperties& stroke = *blob;
    stroke.SetWidth(3.0);
    EXPECT_EQ(blob->GetThickness(), 3.0);
}

TEST_F(BlobTest, MaskOperations)
{
    counted<CBlob2DImpl> blob = NewBlob(20, 10);
    blob->SetSize(4, 2);
    EXPECT_EQ(MaskOf(*blob), std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(blob->GetStep(), 4);
    const std::uint8_t run[] = {255, 255};
    blob->SetRow(1, 1, 2, run);
    EXPECT_EQ(MaskOf(*blob), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 255, 0}));
    // Runs outside the mask are refused and write nothing.
    struct Case {
        std::int32_t x, row, length;
    };
    for (const Case c : {Case{3, 0, 2}, Case{-1, 0, 1}, Case{0, 2, 1}, Case{0, -1, 1}, Case{0, 0, -1},
                         Case{2147483647, 0, 2}}) {
        EXPECT_EQ(ThrownText([&] { blob->SetRow(c.x, c.row, c.length, run); }), "Blob2D row run is outside the mask")
            << c.x << "," << c.row << "," << c.length;
    }
    EXPECT_EQ(MaskOf(*blob), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 255, 0}));
    blob->Clear();
    EXPECT_EQ(MaskOf(*blob), std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(ThrownText([&] { blob->SetSize(-1, 2); }), "Blob2D mask size is not valid");
    EXPECT_EQ(ThrownText([&] { blob->SetSize(65536, 65536); }), "Blob2D mask size is not valid");
    blob->SetSize(0, 0);
    EXPECT_EQ(blob->GetData(), nullptr);
}

TEST_F(BlobTest, PixelCountAndShape)
{
    counted<CBlob2DImpl> blob = BlobOf({"##..", ".#..", "...."}, 10, 20, 100, 50);
    std::int32_t area = 0;
    static_cast<IShape2DInt&>(*blob).GetArea(&area);
    EXPECT_EQ(area, 3);
    EXPECT_DOUBLE_EQ(blob->GetContractionIndex(), 3.0 / 12.0);
    double normalisedArea = 0;
    static_cast<IShape2DDouble&>(*blob).GetArea(&normalisedArea);
    EXPECT_DOUBLE_EQ(normalisedArea, 3.0 / 5000.0);
    // The count as the extractors keep it, and recounted from the mask.
    blob->ResetPixelCount();
    blob->AddPixelCount(7);
    EXPECT_EQ(blob->GetPixelCount(), 7);
    blob->CountPixels();
    EXPECT_EQ(blob->GetPixelCount(), 3);
    // A changed mask is counted again.
    const std::uint8_t one = 255;
    blob->SetRow(3, 2, 1, &one);
    EXPECT_EQ(blob->GetPixelCount(), 4);

    std::int32_t rect[4];
    static_cast<IBlob2D&>(*blob).GetBoundingBox(rect);
    EXPECT_EQ((std::vector<std::int32_t>(rect, rect + 4)), (std::vector<std::int32_t>{10, 20, 4, 3}));
    double normalised[4];
    blob->GetNormalizedBoundingBox(normalised);
    EXPECT_EQ((std::vector<double>(normalised, normalised + 4)), (std::vector<double>{0.1, 0.4, 0.04, 0.06}));
    EXPECT_DOUBLE_EQ(BlobOf({}, 0, 0)->GetContractionIndex(), 0.0);
}

// Centroid and barycentre of blobs in a 100 x 50 origin; the integer centroid
// is in origin pixels, the integer barycentre in mask pixels.
TEST_F(BlobTest, CentroidAndBarycentre)
{
    struct Case {
        std::vector<std::string> rows;
        std::int32_t x, y;
        double nx, ny;           // normalised centroid
        std::int32_t cx, cy;     // integer centroid
        std::int32_t bx, by;     // integer barycentre
    };
    const Case cases[] = {
        {{"#"}, 10, 20, 0.10, 0.40, 10, 20, 0, 0},
        {{"##", "##"}, 10, 20, 10.5 / 100, 20.5 / 50, 10, 20, 0, 0},
        {{"...#", "...#", "...#"}, 0, 0, 0.03, 0.02, 3, 1, 3, 1},
        {{"#..#"}, 50, 25, 51.5 / 100, 0.5, 51, 25, 1, 0},
        {{"....", "...."}, 10, 20, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        counted<CBlob2DImpl> blob = BlobOf(c.rows, c.x, c.y, 100, 50);
        double nx = -1, ny = -1;
        blob->GetCentroidNormalized(&nx, &ny);
        EXPECT_DOUBLE_EQ(nx, c.nx) << c.rows[0];
        EXPECT_DOUBLE_EQ(ny, c.ny) << c.rows[0];
        std::int32_t cx = -1, cy = -1;
        static_cast<IShape2DInt&>(*blob).GetCenter(&cx, &cy);
        EXPECT_EQ(cx, c.cx) << c.rows[0];
        EXPECT_EQ(cy, c.cy) << c.rows[0];
        double bnx = -1, bny = -1;
        blob->GetBarycenterNormalized(&bnx, &bny);
        EXPECT_DOUBLE_EQ(bnx, c.nx) << c.rows[0];
        EXPECT_DOUBLE_EQ(bny, c.ny) << c.rows[0];
        std::int32_t bx = -1, by = -1;
        blob->GetBarycenter(&bx, &by);
        EXPECT_EQ(bx, c.bx) << c.rows[0];
        EXPECT_EQ(by, c.by) << c.rows[0];
    }
    // A centroid past the int range stays at its end.
    counted<CBlob2DImpl> far = BlobOf({"..##"}, 2147483647, 0, 100, 50);
    std::int32_t fx = 0, fy = 0;
    far->GetCentroid(&fx, &fy);
    EXPECT_EQ(fx, 2147483647);
    // The barycentre weighs the mask values, the centroid does not.
    counted<CBlob2DImpl> blob = NewBlob(100, 50);
    blob->SetSize(2, 1);
    const std::uint8_t values[] = {255, 85};
    blob->SetRow(0, 0, 2, values);
    double nx = 0, ny = 0;
    blob->GetCentroidNormalized(&nx, &ny);
    EXPECT_DOUBLE_EQ(nx, 0.5 / 100);
    blob->GetBarycenterNormalized(&nx, &ny);
    EXPECT_DOUBLE_EQ(nx, 0.25 / 100);
}

// Axes sqrt(8 l1) >= sqrt(8 l2) and the orientation's cases.
TEST_F(BlobTest, EquivalentEllipse)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        std::vector<std::string> rows;
        double major, minor, orientation;
    };
    const Case cases[] = {
        {{"#####"}, 4.0, 0.0, 0.0},                               // d > 0
        {{"#", "#", "#", "#", "#"}, 4.0, 0.0, -pi / 2},           // d < 0, mu11 = 0
        {{"#..", ".#.", "..#"}, std::sqrt(32.0 / 3), 0.0, pi / 4},   // d = 0, mu11 > 0
        {{"..#", ".#.", "#.."}, std::sqrt(32.0 / 3), 0.0, -pi / 4},  // d = 0, mu11 < 0
        {{"#"}, 0.0, 0.0, 0.0},                                   // d = 0, mu11 = 0
        {{"##", "##"}, std::sqrt(2.0), std::sqrt(2.0), 0.0},
        {{"#.", "##", ".#", ".#"}, 0.0, 0.0, 0.0},  // d < 0, mu11 > 0: checked below
    };
    for (const Case& c : cases) {
        counted<CBlob2DImpl> blob = BlobOf(c.rows);
        double major = -1, minor = -1;
        blob->GetEllipseAxes(&major, &minor);
        if (&c == &cases[6]) {
            // Pixels (0,0) (0,1) (1,1) (1,2) (1,3): central moments per pixel.
            const double mu20 = 0.24, mu02 = 1.04, mu11 = 0.36;
            const double root = std::sqrt(4 * mu11 * mu11 + (mu20 - mu02) * (mu20 - mu02)) / 2;
            EXPECT_NEAR(major, std::sqrt(8 * ((mu20 + mu02) / 2 + root)), 1e-12);
            EXPECT_NEAR(minor, std::sqrt(8 * ((mu20 + mu02) / 2 - root)), 1e-12);
            EXPECT_NEAR(blob->GetOrientation(), 0.5 * std::atan(2 * mu11 / (mu20 - mu02)) + pi / 2, 1e-12);
            continue;
        }
        EXPECT_NEAR(major, c.major, 1e-12) << c.rows[0];
        EXPECT_NEAR(minor, c.minor, 1e-12) << c.rows[0];
        EXPECT_NEAR(blob->GetOrientation(), c.orientation, 1e-12) << c.rows[0];
    }
}

// The run-length form's cases: sizes, number widths, the example row.
TEST_F(BlobTest, BinaryFormCases)
{
    struct Case {
        std::int32_t originWidth, originHeight, maskWidth, maskHeight;
        std::uint32_t blockSize;
    };
    const Case cases[] = {
        {10, 3, 10, 3, 96 + 3},          // empty rows, 1-byte numbers
        {300, 10, 10, 3, 96 + 3 * 2},    // 2-byte numbers
        {70000, 1, 10, 3, 96 + 3 * 4},   // 4-byte numbers
        {255, 255, 4, 5, 96 + 5},        // below 256 on both sides
        {65535, 2, 4, 5, 96 + 5 * 2},
        {65536, 2, 4, 5, 96 + 5 * 4},
    };
    for (const Case& c : cases) {
        counted<CBlob2DImpl> blob = NewBlob(c.originWidth, c.originHeight);
        blob->SetSize(c.maskWidth, c.maskHeight);
        EXPECT_EQ(PayloadOf(*blob).bytes.size(), c.blockSize) << c.originWidth << " x " << c.originHeight;
    }

    counted<CBlob2DImpl> blob = NewBlob(6, 1);
    blob->SetSize(6, 1);
    const std::uint8_t row[] = {0, 0, 7, 7, 0, 9};
    blob->SetRow(0, 0, 6, row);
    const std::string bytes = PayloadOf(*blob).bytes;
    EXPECT_EQ(bytes.substr(96), std::string("\x02\x02\x02\x05\x01", 5));
    counted<CBlob2DImpl> copy = NewBlob(6, 1);
    BlockHolder block(bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    EXPECT_EQ(MaskOf(*copy), (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 255}));
}

TEST_F(BlobTest, FormsRoundTripThePropertyBlockByteForByte)
{
    counted<CBlob2DImpl> blob = BlobOf({"#.##.", "..#..", "#####"}, -3, 7, 300, 10);
    blob->SetFilled(false);
    blob->SetFillBlue(0.125);
    blob->SetThickness(2.5);
    blob->SetGreen(0.75);
    const std::string bytes = PayloadOf(*blob).bytes;
    counted<CBlob2DImpl> copy = NewBlob(300, 10);
    BlockHolder block(bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    EXPECT_EQ(PayloadOf(*copy).bytes, bytes);
    EXPECT_TRUE(copy->IsEqual(blob.get()));
    EXPECT_EQ(MaskOf(*copy), MaskOf(*blob));
    std::int32_t rect[4];
    copy->GetBoundingRect(rect);
    EXPECT_EQ(rect[0], -3);
    EXPECT_EQ(rect[1], 7);
    EXPECT_FALSE(copy->IsFilled());
    EXPECT_EQ(copy->GetGreen(), 0.75);

    // The text form is the block's hexadecimal digits, read back alike.
    const std::string text = TextOf(*blob);
    EXPECT_EQ(text.substr(0, 2), "0x");
    counted<CBlob2DImpl> fromText = NewBlob(300, 10);
    ASSERT_TRUE(fromText->UnserializeFromText(text.c_str()));
    EXPECT_TRUE(fromText->IsEqual(blob.get()));
    // The reserved bytes come back as they were stored.
    std::string reserved = bytes;
    reserved[20] = '\x5a';
    BlockHolder reservedBlock(reserved);
    ASSERT_TRUE(copy->Unserialize(reservedBlock.block));
    EXPECT_EQ(PayloadOf(*copy).bytes, reserved);
    // Values other than 0 and 255 come back as 255.
    counted<CBlob2DImpl> grey = NewBlob(10, 10);
    grey->SetSize(3, 1);
    const std::uint8_t values[] = {1, 128, 0};
    grey->SetRow(0, 0, 3, values);
    BlockHolder greyBlock(PayloadOf(*grey).bytes);
    counted<CBlob2DImpl> binary = NewBlob(10, 10);
    ASSERT_TRUE(binary->Unserialize(greyBlock.block));
    EXPECT_EQ(MaskOf(*binary), (std::vector<std::uint8_t>{255, 255, 0}));
}

// A mask wider than the origin size's numbers hold is written with the next
// wider numbers, and read so on the other side: nothing is cut.
TEST_F(BlobTest, AMaskWiderThanItsOriginKeepsItsRuns)
{
    counted<CBlob2DImpl> blob = NewBlob(100, 100);
    blob->SetSize(300, 1);
    std::vector<std::uint8_t> row(300, 0);
    std::fill(row.begin() + 260, row.begin() + 290, 255);
    blob->SetRow(0, 0, 300, row.data());
    const std::string bytes = PayloadOf(*blob).bytes;
    EXPECT_EQ(bytes.size(), 96u + 3 * 2);
    counted<CBlob2DImpl> copy = NewBlob(100, 100);
    BlockHolder block(bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    EXPECT_EQ(MaskOf(*copy), row);
    EXPECT_EQ(blob_runs::NumberWidth(10, 10, 255), 1);
    EXPECT_EQ(blob_runs::NumberWidth(10, 10, 256), 2);
    EXPECT_EQ(blob_runs::NumberWidth(10, 10, 65536), 4);
    EXPECT_EQ(blob_runs::NumberWidth(300, 10, 65535), 2);
}

// Blocks the blob refuses; it stays as it was.
TEST_F(BlobTest, UnserializeRefusesBlocksThatLeaveTheRowOrTheBlock)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"shorter than the property block", std::string(95, '\0')},
        {"rows missing", BlockOf(4, 3, std::string("\x00\x00", 2))},
        {"run past the row end", BlockOf(4, 1, std::string("\x01\x03\x02", 3))},
        {"run starting past the row", BlockOf(4, 1, std::string("\x01\x05\x00", 3))},
        {"pair cut short", BlockOf(4, 1, std::string("\x01\x01", 2))},
        {"bytes after the last row", BlockOf(4, 1, std::string("\x00\x00", 2))},
        {"negative width", BlockOf(-4, 1, std::string("\x00", 1))},
        {"negative height", BlockOf(4, -1, "")},
        {"height beyond the data", BlockOf(1, 1000000, std::string(10, '\0'))},
        {"mask past 1 GiB", BlockOf(2147483647, 2, std::string(2, '\0'))},
        {"run count beyond the data", BlockOf(4, 1, std::string("\xff\x00\x01", 3))},
    };
    counted<CBlob2DImpl> blob = BlobOf({"#.", ".#"}, 1, 2, 10, 10);
    const std::string before = PayloadOf(*blob).bytes;
    for (const Case& c : cases) {
        BlockHolder block(c.bytes);
        EXPECT_FALSE(blob->Unserialize(block.block)) << c.what;
        EXPECT_EQ(PayloadOf(*blob).bytes, before) << c.what;
    }
    EXPECT_FALSE(blob->Unserialize(nullptr));
    // An empty run in a mask without columns is read (no byte is touched).
    BlockHolder empty(BlockOf(0, 2, std::string("\x01\x00\x00\x00", 4)));
    ASSERT_TRUE(blob->Unserialize(empty.block));
    EXPECT_EQ(blob->GetData(), nullptr);
    EXPECT_EQ(blob->GetHeight(), 2);
    // Two-byte numbers: an odd run data size is refused.
    counted<CBlob2DImpl> wide = NewBlob(300, 10);
    BlockHolder odd(BlockOf(4, 1, std::string("\x00\x00\x00", 3)));
    EXPECT_FALSE(wide->Unserialize(odd.block));
    // Without an init info nothing is read.
    counted<CBlob2DImpl> bare = NewBlob();
    BlockHolder block(before);
    EXPECT_FALSE(bare->Unserialize(block.block));
}

TEST_F(BlobTest, CopyFromAndSwapNeedEqualOrigins)
{
    counted<CBlob2DImpl> source = BlobOf({"##", ".#"}, 3, 4, 50, 40);
    counted<CBlob2DImpl> target = NewBlob(50, 40);
    target->CopyFrom(source.get());
    EXPECT_TRUE(target->IsEqual(source.get()));
    EXPECT_EQ(target->GetPixelCount(), 3);
    counted<CBlob2DImpl> other = NewBlob(60, 40);
    EXPECT_EQ(ThrownText([&] { other->CopyFrom(source.get()); }), "Blob2D init infos are not compatible");
    EXPECT_EQ(ThrownText([&] { other->Swap(source.get()); }), "Blob2D init infos are not compatible");
    // A blob not yet initialised takes the origin of the one it copies.
    counted<CBlob2DImpl> bare = NewBlob();
    bare->CopyFrom(source.get());
    EXPECT_TRUE(bare->IsEqual(source.get()));

    counted<CBlob2DImpl> second = BlobOf({"#"}, 9, 9, 50, 40);
    const std::string first = PayloadOf(*source).bytes, last = PayloadOf(*second).bytes;
    source->Swap(second.get());
    EXPECT_EQ(PayloadOf(*source).bytes, last);
    EXPECT_EQ(PayloadOf(*second).bytes, first);
    EXPECT_EQ(source->GetPixelCount(), 1);
}

TEST_F(BlobTest, DrawPaintsTheScaledMask)
{
    // Origin 4 x 2, buffer 8 x 4 grey: each mask pixel covers 2 x 2.
    counted<CBlob2DImpl> blob = BlobOf({"#"}, 1, 0, 4, 2);
    blob->SetFillRed(1.0);
    blob->SetFillGreen(1.0);
    blob->SetFillBlue(1.0);
    blob->SetFillAlpha(1.0);
    blob->SetThickness(0.0);
    std::vector<std::uint8_t> grey(8 * 4, 0);
    blob->Draw(grey.data(), 8, 4, 8, DRAWING_FORMAT_GREY, 1);
    std::vector<std::uint8_t> expected(8 * 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            expected[y * 8 + x] = 255;
    EXPECT_EQ(grey, expected);

    // Half alpha over BGR, red into the third byte; RGB puts it first.
    blob->SetFillGreen(0.0);
    blob->SetFillBlue(0.0);
    blob->SetFillAlpha(0.5);
    std::vector<std::uint8_t> bgr(4 * 2 * 3, 100);
    blob->Draw(bgr.data(), 4, 2, 12, DRAWING_FORMAT_BGR, 0);
    EXPECT_EQ((std::vector<std::uint8_t>(bgr.begin() + 3, bgr.begin() + 6)), (std::vector<std::uint8_t>{50, 50, 178}));
    EXPECT_EQ(bgr[0], 100);
    std::vector<std::uint8_t> rgb(4 * 2 * 3, 100);
    blob->Draw(rgb.data(), 4, 2, 12, DRAWING_FORMAT_RGB, 0);
    EXPECT_EQ(rgb[3], 178);

    // Nothing when not filled, without fill alpha, or with bad buffer arguments.
    for (int variant = 0; variant < 5; ++variant) {
        counted<CBlob2DImpl> quiet = BlobOf({"#"}, 1, 0, 4, 2);
        quiet->SetFillAlpha(1.0);
        std::vector<std::uint8_t> pixels(8 * 4, 7);
        std::int32_t step = 8, format = DRAWING_FORMAT_GREY;
        if (variant == 0)
            quiet->SetFilled(false);
        if (variant == 1)
            quiet->SetFillAlpha(0.0);
        if (variant == 2)
            step = 7;
        if (variant == 3)
            format = 9;
        if (variant == 4)
            quiet->SetFillAlpha(std::nan(""));
        quiet->Draw(pixels.data(), 8, 4, step, format, 0);
        EXPECT_EQ(pixels, std::vector<std::uint8_t>(8 * 4, 7)) << variant;
    }

    // A stroke paints the mask's border pixels in the stroke colour.
    counted<CBlob2DImpl> square = BlobOf({"###", "###", "###"}, 0, 0, 3, 3);
    square->SetFillAlpha(1.0);
    square->SetFillRed(0.0);
    square->SetFillGreen(0.0);
    square->SetFillBlue(0.0);
    square->SetRed(1.0);
    square->SetGreen(1.0);
    square->SetBlue(1.0);
    std::vector<std::uint8_t> pixels(9, 100);
    square->Draw(pixels.data(), 3, 3, 3, DRAWING_FORMAT_GREY, 0);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 255, 255, 255, 255}));
}

TEST_F(BlobTest, TheInitInfoForms)
{
    counted<CBlob2DInitInfoImpl> info = NewInitInfo(640, 480);
    EXPECT_EQ(TextOf(*info), "height=480;width=640");
    counted<CBlob2DInitInfoImpl> copy = NewInitInfo(0, 0);
    ASSERT_TRUE(copy->UnserializeFromText("height=2;width=3"));
    EXPECT_EQ(copy->GetImageWidth(), 3);
    EXPECT_EQ(copy->GetImageHeight(), 2);
    for (const char* bad : {"height=2", "width=x;height=2", "height=2;width=99999999999", "garbage"}) {
        EXPECT_FALSE(copy->UnserializeFromText(bad)) << bad;
        EXPECT_EQ(copy->GetImageWidth(), 3) << bad;
    }
    copy->CopyFrom(info.get());
    EXPECT_EQ(copy->GetImageWidth(), 640);
    EXPECT_EQ(PayloadOf(*info).bytes, std::string("\x80\x02\x00\x00\xe0\x01\x00\x00", 8));
    BlockHolder shortBlock(std::string(7, '\0'));
    EXPECT_FALSE(copy->Unserialize(shortBlock.block));
    EXPECT_EQ(copy->GetImageHeight(), 480);
}

}  // namespace blob2d_test
}  // namespace Qev
