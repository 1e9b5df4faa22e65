// The image object: layouts, dispatchers, initialisation and release, the ROI,
// copying, swapping and the stored forms.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "catalogs/base_datatypes/image/image_dispatcher.h"
#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "kernel/datatypes/test_support.h"

namespace Qev::testing {
namespace image_test {

class ImageTest : public ::testing::Test {
protected:
    // Every byte of the buffer, row padding included.
    static std::string Bytes(CImageImpl& image)
    {
        return std::string(static_cast<const char*>(image.GetBuffer()), image.GetImageSize());
    }
    // The bytes of the layout's rows, without the padding.
    static std::string Pixels(CImageImpl& image)
    {
        const CImageInitInfoImpl& layout = image.GetLayoutInitInfo();
        const std::size_t row =
            static_cast<std::size_t>(layout.GetWidth()) * image.GetElementChannels() * image.GetBitsPerChannel() / 8;
        std::string pixels;
        for (std::int32_t y = 0; y < layout.GetHeight(); ++y)
            pixels.append(static_cast<const char*>(image.GetBuffer()) + std::size_t(y) * image.GetStep(), row);
        return pixels;
    }
    static void Scribble(CImageImpl& image)
    {
        auto* bytes = static_cast<std::uint8_t*>(image.GetBuffer());
        for (std::uint32_t i = 0; i < image.GetImageSize(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }

    ImageServices services;
};

TEST_F(ImageTest, InitChecksAndLifeCycle)
{
    struct Case {
        std::int32_t colorModel, pixelModel, width, height;
        const char* error;
    };
    const Case cases[] = {
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 0, 480, "Invalid image width"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 640, 0, "Invalid image height"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, -5, -5, "Invalid image width"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_NONE, 4, 4, "Invalid pixel model"},
        {COLOR_MODEL_NONE, PIXEL_MODEL_8U, 4, 4, "Unknown color model 17"},
        // A 4:2:0 image needs two rows.
        {COLOR_MODEL_I420, PIXEL_MODEL_8U, 4, 1, "Invalid image height"},
        {COLOR_MODEL_I420, PIXEL_MODEL_8U, 1'000'000'000, 2, "Invalid image width"},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage();
        EXPECT_EQ(ThrownText([&] {
                      image->Init(services.NewInitInfo(c.colorModel, c.pixelModel, c.width, c.height).get());
                  }),
                  c.error)
            << c.colorModel << " " << c.width << "x" << c.height;
        EXPECT_EQ(image->GetDispatcher(), nullptr);
        EXPECT_EQ(ThrownText([&] { image->GetStep(); }), "Image not initialized");
    }
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 4);
    EXPECT_EQ(ThrownText([&] { image->Init(services.NewInitInfo(COLOR_MODEL_RGB, 0, 4, 4).get()); }),
              "Image already initialized");
    image->Done();
    EXPECT_EQ(image->GetDispatcher(), nullptr);
    // The init infos keep their values after Done.
    EXPECT_EQ(image->GetWidth(), 4);
    image->Init(services.NewInitInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 8, 2).get());
    EXPECT_EQ(image->GetChannelCount(), 4);
    EXPECT_EQ(image->GetBitsPerChannel(), 16);
    // Not an image init info.
    EXPECT_EQ(ThrownText([&] { services.NewImage()->Init(nullptr); }), "Invalid type cast.\n");
    // Too large: the failure says how much the image needs and what it may hold.
    EXPECT_EQ(ThrownText([&] {
                  services.NewImage()->Init(services.NewInitInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 60000, 60000).get());
              }),
              "Memory allocation failed: an image of 60000 x 60000 pixels of 3 channels of 1 bytes needs 10800000000 "
              "bytes; with its rows of 180032 bytes it takes 10801920000 bytes, past the largest buffer of "
              "1073741824 bytes");
}

TEST_F(ImageTest, LayoutsAndDispatchersOfTheModels)
{
    struct Case {
        std::int32_t colorModel, pixelModel;
        std::int32_t layoutWidth, layoutHeight, elementChannels;
        const std::type_info& dispatcher;
    };
    const Case cases[] = {
        {COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 1280, 480, 1, typeid(CImageImpl::COpDispatcher_8u_C1)},
        {COLOR_MODEL_UYVY, PIXEL_MODEL_16U, 1280, 480, 1, typeid(CImageImpl::COpDispatcher_16u_C1)},
        {COLOR_MODEL_I420, PIXEL_MODEL_8U, 1920, 240, 3, typeid(CImageImpl::COpDispatcher_8u_C3)},
        {COLOR_MODEL_I420, PIXEL_MODEL_16S, 1920, 240, 3, typeid(CImageImpl::COpDispatcher_16s_C3)},
        {COLOR_MODEL_YV12, PIXEL_MODEL_32F, 1920, 240, 3, typeid(CImageImpl::COpDispatcher_32f_C3)},
        {COLOR_MODEL_BGRA, PIXEL_MODEL_32F, 640, 480, 4, typeid(CImageImpl::COpDispatcher_32f_C4)},
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, 640, 480, 1, typeid(CImageImpl::COpDispatcher_16s_C1)},
        {COLOR_MODEL_HSV, PIXEL_MODEL_16U, 640, 480, 3, typeid(CImageImpl::COpDispatcher_16u_C3)},
        {COLOR_MODEL_AHSV, PIXEL_MODEL_8U, 640, 480, 4, typeid(CImageImpl::COpDispatcher_8u_C4)},
        {COLOR_MODEL_ARGB, PIXEL_MODEL_16U, 640, 480, 4, typeid(CImageImpl::COpDispatcher_16u_C4)},
        {COLOR_MODEL_RGB, PIXEL_MODEL_16S, 640, 480, 3, typeid(CImageImpl::COpDispatcher_16s_C3)},
        {COLOR_MODEL_YUVA, PIXEL_MODEL_16S, 640, 480, 4, typeid(CImageImpl::COpDispatcher_16s_C4)},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage(c.colorModel, c.pixelModel, 640, 480);
        const CImageInitInfoImpl& layout = image->GetLayoutInitInfo();
        EXPECT_EQ(layout.GetWidth(), c.layoutWidth) << c.colorModel;
        EXPECT_EQ(layout.GetHeight(), c.layoutHeight) << c.colorModel;
        EXPECT_EQ(image->GetElementChannels(), c.elementChannels) << c.colorModel;
        const auto& dispatcher = *image->GetDispatcher();
        EXPECT_EQ(typeid(dispatcher), c.dispatcher) << c.colorModel;
        EXPECT_EQ(image->GetWidth(), 640);
        EXPECT_EQ(image->GetHeight(), 480);
        // The buffer holds the layout's rows.
        EXPECT_GE(image->GetStep(), c.layoutWidth * c.elementChannels * image->GetBitsPerChannel() / 8);
        EXPECT_EQ(image->GetImageSize(), static_cast<std::uint32_t>(c.layoutHeight * image->GetStep()));
        EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, c.layoutWidth, c.layoutHeight}));
        EXPECT_EQ(RequestedRoiOf(*image), (ROI_2D_INT{0, 0, 640, 480}));
    }
    // The packed 4:2:2 rows lie without padding.
    EXPECT_EQ(services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 7, 3)->GetStep(), 14);
}

// Every colour model with every pixel model: the family of its pixel model,
// one element channel per layout element, stored forms that read back.
TEST_F(ImageTest, EveryModelInitialisesAndStores)
{
    const std::int32_t elementChannels[] = {1, 3, 3, 3, 1, 1, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    for (std::int32_t colorModel = 0; colorModel < COLOR_MODEL_NONE; ++colorModel)
        for (std::int32_t pixelModel = 0; pixelModel < PIXEL_MODEL_NONE; ++pixelModel) {
            counted<CImageImpl> image = services.NewImage(colorModel, pixelModel, 6, 4);
            EXPECT_EQ(image->GetElementChannels(), elementChannels[colorModel]) << colorModel;
            const CImageImpl::COpDispatcher* dispatcher = image->GetDispatcher();
            const bool family = pixelModel == PIXEL_MODEL_8U    ? dynamic_cast<const CImageImpl::COpDispatcher8u<1>*>(dispatcher) ||
                                                                   dynamic_cast<const CImageImpl::COpDispatcher8u<3>*>(dispatcher) ||
                                                                   dynamic_cast<const CImageImpl::COpDispatcher8u<4>*>(dispatcher)
                                : pixelModel == PIXEL_MODEL_32F ? dynamic_cast<const CImageImpl::COpDispatcher32f<1>*>(dispatcher) ||
                                                                   dynamic_cast<const CImageImpl::COpDispatcher32f<3>*>(dispatcher) ||
                                                                   dynamic_cast<const CImageImpl::COpDispatcher32f<4>*>(dispatcher)
                                                                : dispatcher != nullptr;
            EXPECT_TRUE(family) << colorModel << "/" << pixelModel;
            Scribble(*image);
            counted<CImageImpl> copy = services.NewImage(colorModel, pixelModel, 6, 4);
            ASSERT_TRUE(copy->UnserializeFromText(TextOf(*image).c_str())) << colorModel << "/" << pixelModel;
            EXPECT_TRUE(copy->IsEqual(image.get()));
            counted<CImageImpl> copied = services.NewImage(colorModel, pixelModel, 6, 4);
            copied->CopyFrom(image.get());
            EXPECT_EQ(Pixels(*copied), Pixels(*image)) << colorModel << "/" << pixelModel;
        }
}

TEST_F(ImageTest, RowSteps)
{
    struct Case {
        std::int32_t width, requestedStep, step;
    };
    // BGR 8-bit: rows of 3 x width bytes, allocated on 64-byte steps.
    const Case cases[] = {
        {10, 0, 64}, {10, -4, 64}, {10, 30, 30}, {10, 40, 40}, {10, 29, 64}, {10, 64, 64}, {10, 200, 64},
    };
    for (const Case& c : cases) {
        counted<CImageInitInfoImpl> info = services.NewInitInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, c.width, 2, c.requestedStep);
        counted<CImageImpl> image = services.NewImage();
        image->Init(info.get());
        EXPECT_EQ(image->GetStep(), c.step) << c.requestedStep;
        EXPECT_EQ(image->GetLayoutInitInfo().GetStepSize(), c.requestedStep > 0 ? c.step : c.requestedStep);
    }
}

TEST_F(ImageTest, ClearedOrNot)
{
    counted<CImageInitInfoImpl> info = services.NewInitInfo(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 5, 5);
    counted<CImageImpl> image = services.NewImage();
    image->Init(info.get());
    EXPECT_EQ(Bytes(*image), std::string(image->GetImageSize(), '\0'));
    EXPECT_TRUE(dynamic_cast<CImageInitInfoImpl*>(image->GetInitInfo())->GetClear());
}

TEST_F(ImageTest, AnAttachedBufferIsNeitherClearedNorFreed)
{
    std::vector<std::uint8_t> pixels(4 * 3 * 3, 0xAB);
    {
        counted<CImageImpl> image = services.NewImage();
        image->InitWithBuffer(services.NewInitInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 3, 12).get(), pixels.data());
        EXPECT_EQ(image->GetBuffer(), pixels.data());
        EXPECT_EQ(image->GetStep(), 12);
        EXPECT_DOUBLE_EQ(image->GetPixel(2, 3, 2), 0xAB / 255.0);
        image->SetPixel(0, 0, 0, 1.0);
        image->Done();
    }
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0xAB);
    // No step given: rows one after another; a step too small for a row and
    // a null buffer are refused.
    counted<CImageImpl> packed = services.NewImage();
    packed->InitWithBuffer(services.NewInitInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 3, 0).get(), pixels.data());
    EXPECT_EQ(packed->GetStep(), 12);
    counted<CImageImpl> narrow = services.NewImage();
    EXPECT_EQ(ThrownText([&] {
                  narrow->InitWithBuffer(services.NewInitInfo(COLOR_MODEL_BGR, 0, 4, 3, 11).get(), pixels.data());
              }),
              "The row step 11 does not hold a row of 12 bytes");
    EXPECT_EQ(narrow->GetDispatcher(), nullptr);
    EXPECT_EQ(ThrownText([&] {
                  services.NewImage()->InitWithBuffer(services.NewInitInfo(COLOR_MODEL_BGR, 0, 4, 3).get(), nullptr);
              }),
              "Null pointer");
    // 16-bit and float rows start on a sample's boundary, or the buffer is refused.
    alignas(16) static std::uint8_t samples[4 * 4 * 3 * 4 + 8] = {};
    struct Case {
        std::int32_t pixelModel, step, offset;
        const char* text;  // null: attached
    };
    const Case cases[] = {
        {PIXEL_MODEL_16U, 25, 0, "The row step 25 is not a multiple of the 2 bytes of a sample"},
        {PIXEL_MODEL_16S, 26, 1, "The buffer does not start on a boundary of the 2 bytes of a sample"},
        {PIXEL_MODEL_32F, 50, 0, "The row step 50 is not a multiple of the 4 bytes of a sample"},
        {PIXEL_MODEL_32F, 48, 2, "The buffer does not start on a boundary of the 4 bytes of a sample"},
        {PIXEL_MODEL_32F, 52, 4, nullptr},
        {PIXEL_MODEL_16U, 26, 2, nullptr},
        {PIXEL_MODEL_8U, 13, 1, nullptr},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage();
        const std::string text = ThrownText([&] {
            image->InitWithBuffer(services.NewInitInfo(COLOR_MODEL_BGR, c.pixelModel, 4, 3, c.step).get(),
                                  samples + c.offset);
        });
        EXPECT_EQ(text, c.text ? c.text : "") << c.pixelModel << " " << c.step << " " << c.offset;
        EXPECT_EQ(image->GetDispatcher() != nullptr, c.text == nullptr);
    }
}

TEST_F(ImageTest, SetRoiClampsToTheImage)
{
    struct Case {
        ROI_2D_INT requested;
        ROI_2D_INT roi;
    };
    const Case cases[] = {
        {{-10, -10, 5000, 5000}, {0, 0, 640, 480}},
        {{700, 500, 10, 10}, {639, 479, 1, 1}},
        {{10, 20, 0, 30}, {10, 20, 0, 30}},
        {{10, 20, -3, 30}, {10, 20, -3, 30}},
        {{600, 400, 100, 100}, {600, 400, 40, 80}},
    };
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480);
    for (const Case& c : cases) {
        image->SetRoi(c.requested);
        EXPECT_EQ(RoiOf(*image), c.roi) << c.requested.x << "," << c.requested.y;
        EXPECT_EQ(RequestedRoiOf(*image), c.requested);
    }
    // An empty ROI makes the operations do nothing.
    image->SetRoi({0, 0, 0, 10});
    EXPECT_NO_THROW(image->SetDouble(1.0));
    EXPECT_NO_THROW(image->Add(services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480).get()));
    double minimum[3] = {5, 5, 5}, maximum[3] = {5, 5, 5};
    image->GetMinMax(minimum, maximum);
    EXPECT_EQ(minimum[2], 0.0);
    EXPECT_EQ(maximum[0], 0.0);
    EXPECT_EQ(image->CountInRange(0.0, 1.0), 0);
    image->ResetRoi();
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, 640, 480}));
    EXPECT_EQ(ThrownText([&] { services.NewImage()->SetRoi({0, 0, 1, 1}); }), "Image not initialized");
}

TEST_F(ImageTest, SubsampledRoisStayInTheLayout)
{
    struct Case {
        std::int32_t colorModel, width, height;
        ROI_2D_INT requested;
        ROI_2D_INT roi;
    };
    const Case cases[] = {
        // 4:2:2: the origin and the width count bytes of the one-channel layout.
        {COLOR_MODEL_YUYV, 640, 480, {0, 0, 640, 480}, {0, 0, 1280, 480}},
        {COLOR_MODEL_UYVY, 640, 480, {600, 0, 100, 10}, {1200, 0, 80, 10}},
        {COLOR_MODEL_YUYV, 640, 480, {639, 2, 5, 1}, {1278, 2, 2, 1}},
        // 4:2:0: the whole image is the whole layout of 3 x width by height / 2.
        {COLOR_MODEL_I420, 640, 480, {0, 0, 640, 480}, {0, 0, 1920, 240}},
        {COLOR_MODEL_YV12, 640, 480, {-5, -5, 9999, 9999}, {0, 0, 1920, 240}},
        {COLOR_MODEL_I420, 640, 480, {100, 100, 10, 11}, {300, 50, 30, 6}},
        {COLOR_MODEL_I420, 640, 480, {639, 479, 50, 50}, {1917, 239, 3, 1}},
        {COLOR_MODEL_I420, 5, 3, {0, 0, 5, 3}, {0, 0, 15, 1}},
        // Negative sizes stay empty, however large.
        {COLOR_MODEL_YUYV, 640, 480, {0, 0, -2071690108, 5}, {0, 0, -2071690108, 5}},
        {COLOR_MODEL_YV12, 640, 480, {3, 4, -2000000000, -2000000000}, {9, 2, -2000000000, -2000000000}},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage(c.colorModel, PIXEL_MODEL_8U, c.width, c.height);
        image->SetRoi(c.requested);
        EXPECT_EQ(RoiOf(*image), c.roi) << c.colorModel << " " << c.requested.x;
        const ROI_2D_INT roi = RoiOf(*image);
        const CImageInitInfoImpl& layout = image->GetLayoutInitInfo();
        EXPECT_LE(roi.x + roi.width, layout.GetWidth());
        EXPECT_LE(roi.y + roi.height, layout.GetHeight());
    }
}

// A 4:2:0 image sets its ROI, copies and stores its whole buffer and nothing
// beyond it (the sanitizer build checks the last).
TEST_F(ImageTest, PlanarImagesCopyAndStoreTheirWholeBuffer)
{
    for (const std::int32_t model : {COLOR_MODEL_I420, COLOR_MODEL_YV12}) {
        counted<CImageImpl> source = services.NewImage(model, PIXEL_MODEL_8U, 64, 48);
        Scribble(*source);
        source->SetRoi({0, 0, 64, 48});
        counted<CImageImpl> copy = services.NewImage(model, PIXEL_MODEL_8U, 64, 48);
        copy->CopyFrom(source.get());
        EXPECT_EQ(RoiOf(*copy), (ROI_2D_INT{0, 0, 192, 24}));
        EXPECT_EQ(Pixels(*copy), Pixels(*source));

        counted<CImageImpl> read = services.NewImage(model, PIXEL_MODEL_8U, 64, 48);
        SERIALIZATION_BUFFER* block = source->Serialize();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->size, source->GetImageSize() + 4);
        EXPECT_TRUE(read->Unserialize(block));
        source->FreeSerializeBuffer(block);
        EXPECT_EQ(Bytes(*read), Bytes(*source));
    }
}

TEST_F(ImageTest, StoredFormsRoundTrip)
{
    for (std::int32_t pixelModel = 0; pixelModel <= PIXEL_MODEL_32F; ++pixelModel) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGRA, pixelModel, 5, 3);
        Scribble(*image);
        image->SetFieldParity(-7);
        const Payload payload = PayloadOf(*image);
        ASSERT_TRUE(payload.present);
        EXPECT_EQ(payload.bytes.size(), image->GetImageSize() + 4u);
        EXPECT_EQ(payload.bytes.substr(0, image->GetImageSize()), Bytes(*image));
        counted<CImageImpl> read = services.NewImage(COLOR_MODEL_BGRA, pixelModel, 5, 3);
        read->SetRoi({1, 1, 1, 1});
        const BlockHolder block(payload.bytes);
        ASSERT_TRUE(read->Unserialize(block.block));
        EXPECT_EQ(Bytes(*read), Bytes(*image));
        EXPECT_EQ(read->GetFieldParity(), -7);
        EXPECT_EQ(RoiOf(*read), (ROI_2D_INT{0, 0, 5, 3}));
        EXPECT_TRUE(read->IsEqual(image.get()));

        counted<CImageImpl> fromText = services.NewImage(COLOR_MODEL_BGRA, pixelModel, 5, 3);
        const std::string text = TextOf(*image);
        EXPECT_EQ(text.substr(0, 2), "0x");
        ASSERT_TRUE(fromText->UnserializeFromText(text.c_str()));
        EXPECT_TRUE(fromText->IsEqual(image.get()));
    }
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 5, 3);
    const Payload payload = PayloadOf(*image);
    // Another size, a short block, no block, a text that does not decode.
    counted<CImageImpl> other = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 5, 4);
    const BlockHolder block(payload.bytes);
    EXPECT_FALSE(other->Unserialize(block.block));
    const BlockHolder shortBlock(payload.bytes.substr(1));
    EXPECT_FALSE(image->Unserialize(shortBlock.block));
    EXPECT_FALSE(image->Unserialize(nullptr));
    EXPECT_FALSE(image->UnserializeFromText("0xzz"));
    EXPECT_TRUE(image->UnserializeFromText(""));
    // Not initialised: no form, and reading raises the initialised check.
    counted<CImageImpl> empty = services.NewImage();
    EXPECT_FALSE(PayloadOf(*empty).present);
    EXPECT_EQ(ThrownText([&] { empty->Unserialize(block.block); }), "Image not initialized");
}

TEST_F(ImageTest, EqualityComparesBytesAndParityNotTheRoi)
{
    counted<CImageImpl> a = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16S, 6, 4);
    counted<CImageImpl> b = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16S, 6, 4);
    b->SetRoi({1, 1, 2, 2});
    EXPECT_TRUE(a->IsEqual(b.get()));
    b->SetFieldParity(1);
    EXPECT_FALSE(a->IsEqual(b.get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST_F(ImageTest, CopyFromTakesTheRequestedRoi)
{
    counted<CImageImpl> source = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    Scribble(*source);
    source->SetRoi({2, 1, 100, 3});
    source->SetFieldParity(2);
    counted<CImageImpl> target = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    target->CopyFrom(source.get());
    EXPECT_EQ(RequestedRoiOf(*target), (ROI_2D_INT{2, 1, 100, 3}));
    EXPECT_EQ(RoiOf(*target), (ROI_2D_INT{2, 1, 6, 3}));
    EXPECT_EQ(target->GetFieldParity(), 2);
    // Only the ROI's pixels are copied.
    for (std::int32_t row = 0; row < 6; ++row)
        for (std::int32_t column = 0; column < 8; ++column) {
            const bool inside = row >= 1 && row < 4 && column >= 2;
            EXPECT_EQ(target->GetPixel(row, column, 1), inside ? source->GetPixel(row, column, 1) : 0.0)
                << row << "," << column;
        }

    // A source whose ROI was narrowed after its last SetRoi (here by the
    // intersection of a two-image operation) is read at its requested
    // rectangle: the copy is the same rectangle, not one shifted to the
    // narrowed origin.
    counted<CImageImpl> moved = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    Scribble(*moved);
    counted<CImageImpl> half = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    half->SetRoi({4, 0, 4, 6});
    moved->Add(half.get());  // the intersection stays
    EXPECT_EQ(RoiOf(*moved), (ROI_2D_INT{4, 0, 4, 6}));
    counted<CImageImpl> whole = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    whole->CopyFrom(moved.get());
    EXPECT_EQ(Pixels(*whole), Pixels(*moved));
}

TEST_F(ImageTest, CopyFromAndSwapRefuseOtherLayouts)
{
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 4);
    counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 4);
    EXPECT_EQ(ThrownText([&] { rgb->CopyFrom(bgr.get()); }), "image not compatible");
    EXPECT_EQ(ThrownText([&] { rgb->Swap(bgr.get()); }), "image not compatible");
    EXPECT_EQ(ThrownText([&] { rgb->CopyFrom(nullptr); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { rgb->Swap(nullptr); }), "Null pointer to datatype.\n");
    // A released image of the same layout has no pixels to give.
    counted<CImageImpl> released = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 4);
    released->Done();
    EXPECT_EQ(ThrownText([&] { rgb->CopyFrom(released.get()); }), "Image not initialized");
    EXPECT_EQ(ThrownText([&] { rgb->Swap(released.get()); }), "Image not initialized");
}

TEST_F(ImageTest, SwapExchangesBuffersWithoutCopying)
{
    counted<CImageImpl> a = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4);
    counted<CImageImpl> b = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4);
    a->SetPixel(0, 0, 0, 1.0);
    a->SetRoi({1, 1, 2, 2});
    a->SetFieldParity(1);
    void* bufferA = a->GetBuffer();
    void* bufferB = b->GetBuffer();
    a->Swap(b.get());
    EXPECT_EQ(a->GetBuffer(), bufferB);
    EXPECT_EQ(b->GetBuffer(), bufferA);
    EXPECT_EQ(b->GetPixel(0, 0, 0), 1.0);
    EXPECT_EQ(RoiOf(*b), (ROI_2D_INT{1, 1, 2, 2}));
    EXPECT_EQ(RoiOf(*a), (ROI_2D_INT{0, 0, 4, 4}));
    EXPECT_EQ(b->GetFieldParity(), 1);
    EXPECT_EQ(static_cast<const std::uint8_t*>(b->GetRoiData()) - static_cast<const std::uint8_t*>(bufferA),
              b->GetStep() + 1);

    std::vector<std::uint8_t> pixels(16);
    counted<CImageImpl> attached = services.NewImage();
    attached->InitWithBuffer(services.NewInitInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 4, 4).get(), pixels.data());
    EXPECT_EQ(ThrownText([&] { a->Swap(attached.get()); }), "image not compatible");
}

TEST_F(ImageTest, TheConversionPlan)
{
    using dispatch::ConversionStep;
    using Steps = std::vector<ConversionStep>;
    const auto ends = [](std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width, std::int32_t height,
                         std::int32_t channels) {
        const std::int32_t bits[] = {8, 16, 16, 32};
        return dispatch::ConversionEnds{colorModel, pixelModel, bits[pixelModel], {width, height},
                                        std::int64_t{channels} * width * height};
    };
    struct Case {
        dispatch::ConversionEnds source, owner;
        Steps steps;
    };
    const Case cases[] = {
        // Widen to float, resize, then the colour model.
        {ends(COLOR_MODEL_YUV, PIXEL_MODEL_8U, 320, 240, 3), ends(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 640, 480, 3),
         {ConversionStep::pixel, ConversionStep::size, ConversionStep::colour}},
        // Equal formats: no step, a plain copy.
        {ends(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 64, 48, 3), ends(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 64, 48, 3), {}},
        // A larger source is resized after its alpha and colour steps, and
        // narrowed last.
        {ends(COLOR_MODEL_RGBA, PIXEL_MODEL_32F, 640, 480, 4), ends(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 320, 240, 3),
         {ConversionStep::alpha, ConversionStep::colour, ConversionStep::size, ConversionStep::pixel}},
        // A source that is not larger is resized first.
        {ends(COLOR_MODEL_BGR, PIXEL_MODEL_16U, 32, 32, 3), ends(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 64, 64, 4),
         {ConversionStep::size, ConversionStep::alpha, ConversionStep::pixel}},
        {ends(COLOR_MODEL_BGR, PIXEL_MODEL_32F, 64, 64, 3), ends(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 32, 32, 3),
         {ConversionStep::size, ConversionStep::pixel}},
        // The alpha toggle alone: RGB to RGBA needs no colour step.
        {ends(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 8, 8, 3), ends(COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 8, 8, 4),
         {ConversionStep::alpha}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatch::PlanConversion(c.source, c.owner), c.steps) << c.source.colorModel;
}

TEST_F(ImageTest, ConvertBetweenEqualFormatsCopiesTheRoi)
{
    counted<CImageImpl> source = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 6, 5);
    Scribble(*source);
    source->SetRoi({1, 1, 3, 2});
    counted<CImageImpl> target = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 6, 5);
    target->SetRoi({2, 2, 3, 2});
    target->Convert(source.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    EXPECT_EQ(target->GetPixel(2, 2, 0), source->GetPixel(1, 1, 0));
    EXPECT_EQ(target->GetPixel(3, 4, 2), source->GetPixel(2, 3, 2));
    EXPECT_EQ(target->GetPixel(1, 1, 0), 0.0);
    // Another colour model goes through the 16-bit conversion.
    counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_16U, 6, 5);
    bgr->SetRoi({1, 1, 3, 2});
    bgr->Convert(source.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    EXPECT_EQ(bgr->GetPixel(1, 1, 0), source->GetPixel(1, 1, 2));
    EXPECT_EQ(bgr->GetPixel(2, 3, 2), source->GetPixel(2, 3, 0));
}

}  // namespace image_test
}  // namespace Qev::testing
