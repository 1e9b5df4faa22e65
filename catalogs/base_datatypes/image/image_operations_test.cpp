// The image's operations: the checks before dispatching, and the per-type
// operations built so far (fills, buffer copies, the 8-bit mirror, single
// samples).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "kernel/datatypes/test_support.h"

namespace Qev::testing {
namespace image_operations_test {

class ImageOperationsTest : public ::testing::Test {
protected:
    // The Qev exception's text, the standard exception's with "std: " before
    // it, or "" when nothing is thrown.
    static std::string Failure(const std::function<void()>& f) { return FailureText(f); }
    template <class T>
    static T Sample(CImageImpl& image, std::int32_t row, std::int32_t element)
    {
        T value;
        std::memcpy(&value, static_cast<const std::uint8_t*>(image.GetBuffer()) + row * image.GetStep() +
                                element * sizeof(T),
                    sizeof value);
        return value;
    }

    ImageServices services;
};

TEST_F(ImageOperationsTest, ChecksComeBeforeTheWorkInTheirOrder)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 6);
    counted<CImageImpl> empty = services.NewImage();
    counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    counted<CImageImpl> narrow = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 7, 6);
    counted<CImageImpl> low = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 5);
    counted<CImageImpl> wide = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 8, 6);
    counted<CImageImpl> byteMap = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 6);
    counted<CImageImpl> floatMap = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 8, 6);
    std::uint8_t buffer[4] = {};
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* failure;
    };
    const Case cases[] = {
        {"not initialised", [&] { empty->SetDouble(0.5); }, "Image not initialized"},
        {"argument not initialised", [&] { image->Add(empty.get()); }, "Image not initialized"},
        {"argument not an image", [&] { image->Add(nullptr); }, "Invalid type cast.\n"},
        {"height before colour", [&] { bgr->Add(low.get()); }, "Image height mismatch"},
        {"width", [&] { image->Add(narrow.get()); }, "Image width mismatch"},
        {"colour model", [&] { image->Add(bgr.get()); }, "Color model mismatch"},
        {"pixel model", [&] { image->Or(wide.get()); }, "Pixel model mismatch"},
        {"comparison", [&] { image->CompareLess(bgr.get()); }, "Color model mismatch"},
        {"mirror", [&] { image->Mirror(narrow.get(), AXIS_BOTH); }, "Image width mismatch"},
        {"channel of the source", [&] { byteMap->GetChannel(image.get(), 3); }, "Invalid channel number."},
        {"negative channel", [&] { byteMap->GetChannel(image.get(), -1); }, "Invalid channel number."},
        {"channel of this image", [&] { image->SetChannel(byteMap.get(), 3); }, "Invalid channel number."},
        {"x map", [&] { image->Remap(image.get(), byteMap.get(), floatMap.get(), INTERPOLATION_LINEAR); },
         "XMap Pixel model not supported (Float only)"},
        {"y map", [&] { image->Remap(image.get(), floatMap.get(), byteMap.get(), INTERPOLATION_LINEAR); },
         "YMap Pixel model not supported (Float only)"},
        {"null buffer", [&] { image->CopyFromBuffer(nullptr, 24); }, "Null pointer(image) is not valid"},
        {"null buffer out", [&] { image->CopyToBuffer(nullptr, 24); }, "Null pointer(image) is not valid"},
        {"set size", [&] { image->SetSize(10); }, "Not implemented"},
        {"fields of other layouts", [&] { image->SplitFields(bgr.get(), image.get()); }, "image not compatible"},
        {"field source", [&] { image->CopyField(bgr.get(), true, false); }, "image not compatible"},
        {"median without a mask", [&] { image->FilterMedian(image.get(), nullptr, nullptr); }, "Null pointer"},
        {"reserved", [&] { image->ReservedImageOp1(image.get()); }, "std: Not implemented yet"},
        {"exp of the base", [&] { image->Exp(); }, "Not implemented yet"},
        {"alpha toggled buffer", [&] { image->CopyFromAlphaToggledBuffer(nullptr, 4); },
         "Null pointer(image) is not valid"},
        {"from buffer", [&] { image->ConvertFromBuffer(buffer, -1, 1, 4, COLOR_MODEL_BW, 0, INTERPOLATION_LINEAR,
                                                       ALGORITHM_AUTOMATIC, 1); },
         "Invalid image width"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Failure(c.call), c.failure) << c.name;
}

TEST_F(ImageOperationsTest, AnEmptyRoiDoesNothing)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 6);
    counted<CImageImpl> other = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 6);
    other->SetRoi({0, 0, 5, 0});
    std::uint8_t buffer[8 * 6 * 3] = {};
    const std::function<void()> calls[] = {
        [&] { image->Add(other.get()); },
        [&] { image->Xnor(other.get()); },
        [&] { image->CompareGreater(other.get()); },
        [&] { image->Convert(other.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1); },
        [&] { image->Mirror(other.get(), AXIS_BOTH); },
        [&] { image->AlphaComposite(other.get(), 0); },
        [&] { image->CrossCorrFull(other.get(), image.get()); },
        [&] { image->FilterSobelVert(other.get()); },
        [&] { other->SetDouble(1.0); },
        [&] { other->Fill(1, 1, 1, 1); },
        [&] { other->MirrorInPlace(AXIS_BOTH); },
        [&] { other->Sqrt(); },
        [&] { other->ThresholdOutsideInt(1, 2, 3, 4); },
        [&] { other->CopyFromBuffer(buffer, 24); },
        [&] { other->Transpose(image.get()); },
        [&] { other->Rotate(image.get(), 30.0, 1, 1); },
        [&] { other->ConvertColorModelFromBuffer(buffer, 24, COLOR_MODEL_BW, {0, 0, 8, 6}); },
        [&] { image->ConvertColorModelFromBuffer(buffer, 24, COLOR_MODEL_BW, {0, 0, 0, 6}); },
        [&] { image->ConvertFromBuffer(buffer, 0, 6, 24, COLOR_MODEL_BW, 0, INTERPOLATION_LINEAR,
                                       ALGORITHM_AUTOMATIC, 1); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(Failure(call), "");
    double sum[3] = {9, 9, 9};
    other->GetSum(sum);
    EXPECT_EQ(sum[0], 0.0);
    EXPECT_EQ(sum[2], 0.0);
    EXPECT_EQ(other->CountInRange(0, 1), 0);
    // The intersection of a two-image operation stays, even when it ends at once.
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, 8, 6}));
}

TEST_F(ImageOperationsTest, TwoImageOperationsKeepTheIntersection)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 640, 480);
    counted<CImageImpl> left = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 640, 480);
    left->SetRoi({0, 0, 320, 480});
    image->SetRoi({100, 100, 400, 100});
    EXPECT_EQ(Failure([&] { image->Add(left.get()); }), "");
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{100, 100, 220, 100}));
    // Comparisons do not narrow.
    image->SetRoi({100, 100, 400, 100});
    EXPECT_EQ(Failure([&] { image->CompareGreater(left.get()); }), "");
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{100, 100, 400, 100}));
}

// What the 16-bit and float images do not have answers the standard "Not
// implemented yet" exception once the checks pass.
TEST_F(ImageOperationsTest, OperationsOtherFamiliesDoNotHaveAreNotImplementedYet)
{
    for (std::int32_t pixelModel = PIXEL_MODEL_16U; pixelModel <= PIXEL_MODEL_32F; ++pixelModel) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGR, pixelModel, 8, 6);
        counted<CImageImpl> other = services.NewImage(COLOR_MODEL_BGR, pixelModel, 8, 6);
        counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 8, 6);
        std::vector<std::function<void()>> calls = {
            [&] { image->Erode(); },
            [&] { image->AlphaPremultiply(); },
            [&] { image->AlphaCompositeInPlace(other.get(), 0); },
            [&] { image->CountInRange(0.0, 0.5); },
            [&] { image->ReservedImageOp2(other.get()); },
        };
        if (pixelModel != PIXEL_MODEL_32F) {
            calls.push_back([&] { image->Remap(other.get(), floats.get(), floats.get(), INTERPOLATION_NEAREST); });
            calls.push_back([&] { image->RotateNormalized(other.get(), 30.0, 0.5, 0.5); });
            calls.push_back([&] { image->SqrDistanceSame(other.get(), other.get()); });
            calls.push_back([&] { image->ReservedPairOp1(other.get(), other.get()); });
            calls.push_back([&] { image->PasteRoi(other.get()); });
        }
        int index = 0;
        for (const auto& call : calls)
            EXPECT_EQ(Failure(call), "std: Not implemented yet") << pixelModel << " call " << index++;
    }
}

TEST_F(ImageOperationsTest, SetDoubleOfEveryFamily)
{
    struct Case {
        std::int32_t colorModel, pixelModel;
        double value;
        // The first samples of the first row, as the sample type's integers
        // (or the float value).
        std::vector<double> samples;
    };
    const Case cases[] = {
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, 0.5, {127, 127}},
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, 2.0, {255}},
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, -1.0, {0}},
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, std::nan(""), {0}},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 1.0, {255, 255, 255, 255}},
        // Four channels: the alpha channel is left as it was (cleared at Init).
        {COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 1.0, {255, 255, 255, 0, 255}},
        {COLOR_MODEL_BW, PIXEL_MODEL_16U, 0.5, {32767}},
        {COLOR_MODEL_BW, PIXEL_MODEL_16U, 1e9, {65535}},
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, 0.5, {16383}},
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, -0.5, {0}},
        // Three and four channels of 16 bits keep the low 16 bits unclamped.
        {COLOR_MODEL_RGB, PIXEL_MODEL_16S, -0.5, {-16383, -16383, -16383}},
        // 1.5 x 65535 truncated is 98302, of which the low 16 bits are 32766.
        {COLOR_MODEL_RGB, PIXEL_MODEL_16U, 1.5, {32766, 32766, 32766}},
        {COLOR_MODEL_RGBA, PIXEL_MODEL_16U, 1.0, {65535, 65535, 65535, 0}},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, 0.25, {0.25}},
        {COLOR_MODEL_HSVA, PIXEL_MODEL_32F, -3.0, {-3, -3, -3, 0}},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage(c.colorModel, c.pixelModel, 3, 2);
        image->SetDouble(c.value);
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            double sample = 0;
            switch (c.pixelModel) {
            case PIXEL_MODEL_8U: sample = Sample<std::uint8_t>(*image, 1, static_cast<std::int32_t>(i)); break;
            case PIXEL_MODEL_16U: sample = Sample<std::uint16_t>(*image, 1, static_cast<std::int32_t>(i)); break;
            case PIXEL_MODEL_16S: sample = Sample<std::int16_t>(*image, 1, static_cast<std::int32_t>(i)); break;
            default: sample = Sample<float>(*image, 1, static_cast<std::int32_t>(i)); break;
            }
            EXPECT_EQ(sample, c.samples[i]) << c.colorModel << "/" << c.pixelModel << " " << c.value << " #" << i;
        }
    }
}

TEST_F(ImageOperationsTest, SetDoubleCoversTheRoiOrTheWholeFloatImage)
{
    for (const std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_16U, PIXEL_MODEL_32F}) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BW, pixelModel, 4, 3);
        image->SetRoi({1, 1, 2, 1});
        image->SetDouble(1.0);
        const bool whole = pixelModel == PIXEL_MODEL_32F;
        for (std::int32_t row = 0; row < 3; ++row)
            for (std::int32_t column = 0; column < 4; ++column) {
                const bool inRoi = row == 1 && (column == 1 || column == 2);
                EXPECT_EQ(image->GetPixel(row, column, 0), whole || inRoi ? 1.0 : 0.0)
                    << pixelModel << " " << row << "," << column;
            }
    }
}

// The buffer copies take the ROI's extent: the source buffer is read from its
// start over the ROI's size, never over the whole image.
TEST_F(ImageOperationsTest, BufferCopiesAtTheRoiExtent)
{
    for (std::int32_t pixelModel = 0; pixelModel <= PIXEL_MODEL_32F; ++pixelModel) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, pixelModel, 6, 5);
        image->SetRoi({2, 1, 3, 2});
        const std::int32_t bytes = image->GetBitsPerChannel() / 8;
        // Exactly the ROI's bytes, packed: a wider read would leave the buffer.
        const std::int32_t step = 3 * 3 * bytes;
        std::vector<std::uint8_t> in(static_cast<std::size_t>(2 * step));
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<std::uint8_t>(i + 1);
        image->CopyFromBuffer(in.data(), static_cast<std::uint32_t>(step));
        const auto* buffer = static_cast<const std::uint8_t*>(image->GetBuffer());
        for (std::int32_t row = 0; row < 5; ++row)
            for (std::int32_t byte = 0; byte < 6 * 3 * bytes; ++byte) {
                const bool inRoi = row >= 1 && row < 3 && byte >= 2 * 3 * bytes && byte < 5 * 3 * bytes;
                const std::uint8_t expected =
                    inRoi ? in[static_cast<std::size_t>((row - 1) * step + byte - 2 * 3 * bytes)] : 0;
                ASSERT_EQ(buffer[row * image->GetStep() + byte], expected) << pixelModel << " " << row << "," << byte;
            }
        // Out again: 8-bit images write at the ROI's place in a buffer of the
        // image's layout, the others at the buffer's start.
        const std::int32_t outStep = 6 * 3 * bytes;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(5 * outStep), 0);
        image->CopyToBuffer(out.data(), static_cast<std::uint32_t>(outStep));
        const std::size_t origin = pixelModel == PIXEL_MODEL_8U ? static_cast<std::size_t>(outStep + 2 * 3 * bytes) : 0;
        for (std::int32_t row = 0; row < 2; ++row)
            EXPECT_EQ(std::memcmp(out.data() + origin + row * outStep, in.data() + row * step, step), 0)
                << pixelModel << " row " << row;
        // A step that does not hold the ROI's row is refused by the primitives.
        EXPECT_NE(Failure([&] { image->CopyFromBuffer(in.data(), 1); }).find("Ipp library returned an error."),
                  std::string::npos);
    }
}

TEST_F(ImageOperationsTest, MemoryFaceFillsAndShowsTheBuffer)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 5, 2);
    IMemoryBuffer& memory = *image;
    memory.Fill(std::uint8_t{0x5A});
    EXPECT_EQ(memory.GetSize(), image->GetImageSize());
    EXPECT_EQ(memory.GetBuffer(), image->GetBuffer());
    const auto* bytes = static_cast<const std::uint8_t*>(memory.GetBuffer());
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[memory.GetSize() - 1], 0x5A);
}

TEST_F(ImageOperationsTest, MirrorInPlaceOfEightBitImages)
{
    struct Case {
        EAxis axis;
        // The BW image [0 1 2; 3 4 5] after the mirror, row by row.
        std::vector<int> pixels;
    };
    const Case cases[] = {
        {AXIS_HORIZONTAL, {3, 4, 5, 0, 1, 2}},
        {AXIS_VERTICAL, {2, 1, 0, 5, 4, 3}},
        {AXIS_BOTH, {5, 4, 3, 2, 1, 0}},
        {static_cast<EAxis>(7), {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 2);
        for (int i = 0; i < 6; ++i)
            image->SetPixel(i / 3, i % 3, 0, (i + 0.5) / 255.0);
        image->MirrorInPlace(c.axis);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::lround(image->GetPixel(i / 3, i % 3, 0) * 255), c.pixels[static_cast<std::size_t>(i)])
                << c.axis << " " << i;
    }
    // Within the ROI only; packed 4:2:2 rows are mirrored byte by byte.
    counted<CImageImpl> colour = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 1);
    colour->SetPixel(0, 1, 0, 1.0);
    colour->SetRoi({1, 0, 3, 1});
    colour->MirrorInPlace(AXIS_VERTICAL);
    EXPECT_EQ(colour->GetPixel(0, 3, 0), 1.0);
    EXPECT_EQ(colour->GetPixel(0, 1, 0), 0.0);
    counted<CImageImpl> yuyv = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 2, 1);
    static_cast<std::uint8_t*>(yuyv->GetBuffer())[0] = 9;
    yuyv->MirrorInPlace(AXIS_VERTICAL);
    EXPECT_EQ(static_cast<const std::uint8_t*>(yuyv->GetBuffer())[3], 9);
}

// Row, column and channel are checked against the layout; the packed 4:2:2
// models read Y, U and V as channels 0, 1 and 2.
TEST_F(ImageOperationsTest, SingleSamplesAreChecked)
{
    struct Case {
        std::int32_t colorModel, pixelModel, row, column, channel;
        const char* getFailure;
        const char* setFailure;
    };
    const Case cases[] = {
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 0, 0, 3, "Invalid channel index", "Invalid channel index"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 0, 0, -1, "Invalid channel index", "Invalid channel index"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 0, 0, "Invalid row index", "Invalid row index"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, -1, 0, 0, "Invalid row index", "Invalid row index"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_16U, 0, 5, 0, "Invalid column index", "Invalid column index"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 0, -1, 2, "Invalid column index", "Invalid column index"},
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, 0, 0, 1, "Invalid channel index", "Invalid channel index"},
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, 0, 5, 0, "Invalid column index", "Invalid column index"},
        {COLOR_MODEL_BGRA, PIXEL_MODEL_16S, 3, 4, 3, "", ""},
        {COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 0, 3, 2, "", "Invalid channel index"},
        // An odd width: the last pixel's pair has no V in the row.
        {COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 0, 4, 2, "Invalid column index", "Invalid channel index"},
        {COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 0, 5, 0, "Invalid column index", ""},
        // Read by pixel, written by byte.
        {COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 3, 9, 1, "Invalid column index", ""},
        {COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 0, 0, 3, "Invalid channel index", "Invalid channel index"},
        // The 4:2:0 layout: three times the width by half the height.
        {COLOR_MODEL_I420, PIXEL_MODEL_8U, 2, 0, 0, "Invalid row index", "Invalid row index"},
        {COLOR_MODEL_I420, PIXEL_MODEL_8U, 1, 14, 2, "", ""},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage(c.colorModel, c.pixelModel, 5, 4);
        EXPECT_EQ(Failure([&] { image->GetPixel(c.row, c.column, c.channel); }), c.getFailure)
            << c.colorModel << " " << c.row << "," << c.column << "," << c.channel;
        EXPECT_EQ(Failure([&] { image->SetPixel(c.row, c.column, c.channel, 0.5); }), c.setFailure)
            << c.colorModel << " " << c.row << "," << c.column << "," << c.channel;
    }
    EXPECT_EQ(Failure([&] { services.NewImage()->GetPixel(0, 0, 0); }), "Image not initialized");
}

TEST_F(ImageOperationsTest, SingleSampleValues)
{
    // Each type's full scale; a written value reads back within one step.
    const struct {
        std::int32_t pixelModel;
        double value, read;
    } cases[] = {
        {PIXEL_MODEL_8U, 0.5, 127 / 255.0},      {PIXEL_MODEL_16U, 0.5, 32767 / 65535.0},
        {PIXEL_MODEL_16S, 0.5, 16383 / 32767.0}, {PIXEL_MODEL_16S, -0.5, -16383 / 32767.0},
        {PIXEL_MODEL_32F, -2.25, -2.25},         {PIXEL_MODEL_8U, 1.5, 126 / 255.0},
        {PIXEL_MODEL_8U, std::nan(""), 0.0},     {PIXEL_MODEL_16U, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, c.pixelModel, 2, 2);
        image->SetPixel(1, 1, 2, c.value);
        EXPECT_DOUBLE_EQ(image->GetPixel(1, 1, 2), c.read) << c.pixelModel << " " << c.value;
        EXPECT_EQ(image->GetPixel(1, 1, 1), 0.0);
    }
    // YUYV by pixel: x = 3 reads Y from byte 6, U from byte 5 and V from byte 7.
    counted<CImageImpl> yuyv = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 4, 1);
    auto* bytes = static_cast<std::uint8_t*>(yuyv->GetBuffer());
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(10 + i);
    EXPECT_EQ(std::lround(yuyv->GetPixel(0, 3, 0) * 255), 16);
    EXPECT_EQ(std::lround(yuyv->GetPixel(0, 3, 1) * 255), 15);
    EXPECT_EQ(std::lround(yuyv->GetPixel(0, 3, 2) * 255), 17);
    counted<CImageImpl> uyvy = services.NewImage(COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 4, 1);
    bytes = static_cast<std::uint8_t*>(uyvy->GetBuffer());
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(10 + i);
    EXPECT_EQ(std::lround(uyvy->GetPixel(0, 3, 0) * 255), 17);
    EXPECT_EQ(std::lround(uyvy->GetPixel(0, 3, 1) * 255), 14);
    EXPECT_EQ(std::lround(uyvy->GetPixel(0, 3, 2) * 255), 16);
    // The one-channel 8-bit class writes the column's byte.
    uyvy->SetPixel(0, 7, 1, 1.0);
    EXPECT_EQ(bytes[7], 255);
}

TEST_F(ImageOperationsTest, FilledShapesOutsideTheRoiOrWithoutThicknessChangeNothing)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 8);
    image->SetRoi({0, 0, 4, 4});
    const RGBCOLOR red{1.0, 0.0, 0.0};
    EXPECT_EQ(Failure([&] { image->DrawFramePixels({1, 1, 2, 2}, red, 1.0, 0); }), "");
    EXPECT_EQ(Failure([&] { image->FillRectanglePixels({5, 5, 2, 2}, red, 1.0); }), "");
    EXPECT_EQ(Failure([&] { image->FillRectangle({0.9, 0.9, 0.5, 0.5}, red, 1.0); }), "");
    EXPECT_EQ(Failure([&] { image->DrawFrame({std::nan(""), 0.0, 1e300, -1e300}, red, 1.0, 0); }), "");
    // A frame far outside meets no ROI, even when its sides overflow 32 bits.
    EXPECT_EQ(Failure([&] {
                  image->DrawFramePixels({std::numeric_limits<std::int32_t>::max() - 1, 0, 5, 5}, red, 1.0,
                                         std::numeric_limits<std::int32_t>::max());
              }),
              "");
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, 4, 4}));
    // Inside, the rectangle is filled and the ROI put back.
    EXPECT_EQ(Failure([&] { image->FillRectanglePixels({1, 1, 2, 2}, red, 1.0); }), "");
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, 4, 4}));
    EXPECT_EQ(image->GetPixel(2, 2, 0), 1.0);
    EXPECT_EQ(image->GetPixel(2, 3, 0), 0.0);
    EXPECT_EQ(image->GetPixel(0, 1, 0), 0.0);
}

TEST_F(ImageOperationsTest, CopyShortcutsStayWithinTheSource)
{
    // Same pixel model: the pixel-model conversion is a copy from the
    // source's start, limited to what the source holds.
    counted<CImageImpl> big = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 12);
    counted<CImageImpl> small = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 3);
    small->SetDouble(1.0);
    big->ConvertPixelModel(small.get(), ALGORITHM_AUTOMATIC);
    EXPECT_EQ(big->GetPixel(2, 3, 0), 1.0);
    EXPECT_EQ(big->GetPixel(3, 0, 0), 0.0);
    EXPECT_EQ(big->GetPixel(0, 4, 0), 0.0);
    // Elements of another size are not copied as bytes.
    counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 12);
    EXPECT_EQ(Failure([&] { grey->ConvertPixelModel(small.get(), ALGORITHM_AUTOMATIC); }), "image not compatible");
    // CopyRegion: the intersection with the source's ROI, from its start; this
    // image's ROI is put back.
    big->SetRoi({2, 2, 10, 10});
    small->SetRoi({0, 0, 4, 3});
    counted<CImageImpl> source = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 12);
    source->SetPixel(0, 0, 0, 0.5);
    big->CopyRegion(source.get());
    EXPECT_EQ(RoiOf(*big), (ROI_2D_INT{2, 2, 10, 10}));
    EXPECT_EQ(std::lround(big->GetPixel(2, 2, 0) * 255), 127);
}

}  // namespace image_operations_test
}  // namespace Qev::testing
