#include "hosts/controls/picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstring>

#include "common/files/module_resources.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/shared_resources.h"
#include "hosts/controls/testing/qt_testing.h"

namespace picture_test {

using tqc::testing::PixelAt;

constexpr COLORREF kKey = tqc::kSharedBitmapKeyColor;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGround = RGB(90, 90, 90);

// A GIF89a of one white pixel.
constexpr unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                  0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                  0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

HGLOBAL Global(const void* data, std::size_t size)
{
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    return memory;
}

QImage Solid(int width, int height, COLORREF colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(tqc::ToQColor(colour));
    return image;
}

// A 16 x 16 picture: the left half red, the right half blue.
QImage Halves()
{
    QImage image = Solid(16, 16, kRed);
    QPainter(&image).fillRect(8, 0, 8, 16, tqc::ToQColor(kBlue));
    return image;
}

// ---- Holder ------------------------------------------------------------------------

TEST(PictureHolder, AnEmptyHolder)
{
    CTQPicture picture;
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(picture.GetSize().cx, 0);
    EXPECT_EQ(picture.GetSize().cy, 0);
    EXPECT_FALSE(picture.PickTransparentColour(0, 0));
    EXPECT_EQ(picture.GetTransparentColour(), RGB(192, 192, 192));
    EXPECT_FALSE(picture.SetBitmap(QImage()));
    EXPECT_FALSE(picture.CreateCompatible(nullptr, 0, 5));
    QPainter idle;
    EXPECT_EQ(picture.Draw(idle, {0, 0, 5, 5}, 0), 0);  // an empty source draws nothing
}

TEST(PictureHolder, LoadingAMissingResourceKeepsThePicture)
{
    CTQPicture picture(TRUE);
    ASSERT_TRUE(picture.LoadFromResource(142, tqc::kBitmapType, TQShared_GetModuleHINSTANCE()));
    EXPECT_EQ(picture.GetSize().cx, 16);
    // Auto-transparent: the colour of pixel (0, 0), the key colour.
    EXPECT_EQ(picture.GetTransparentColour(), kKey);
    EXPECT_FALSE(picture.LoadFromResource(999, tqc::kBitmapType, TQShared_GetModuleHINSTANCE()));
    EXPECT_FALSE(picture.LoadFromResource(142, tqc::kBitmapType, nullptr));  // not the program's
    EXPECT_FALSE(picture.LoadFromResource(nullptr, tqc::kBitmapType, TQShared_GetModuleHINSTANCE()));
    EXPECT_EQ(picture.GetSize().cx, 16);
}

TEST(PictureHolder, OtherResourceTypesGoThroughMemory)
{
    static const char kModule = 0;
    const QByteArray jpeg = Encoded(Solid(12, 9, kBlue), "JPEG");
    const QByteArray broken("not a picture");
    const tqc::ResourceData data[] = {
        {"#5", "JPEG", jpeg.constData(), static_cast<std::uint32_t>(jpeg.size())},
        {"#6", "GIF", kGif, sizeof kGif},
        {"#7", "JPEG", broken.constData(), static_cast<std::uint32_t>(broken.size())},
    };
    const tqc::ModuleResourceTable table{data, std::size(data), nullptr, 0};
    tqc::RegisterControlsResources(&kModule, &table);
    CTQPicture picture;
    EXPECT_TRUE(picture.LoadFromResource(5, "JPEG", &kModule));
    EXPECT_EQ(picture.GetSize().cx, 12);
    EXPECT_TRUE(picture.LoadFromResource("#6", "GIF", &kModule));
    EXPECT_EQ(picture.GetSize().cx, 1);
    EXPECT_FALSE(picture.LoadFromResource(7, "JPEG", &kModule));
    EXPECT_EQ(picture.GetSize().cx, 1);
    tqc::RegisterControlsResources(&kModule, nullptr);
}

TEST(PictureHolder, LoadsPngJpegAndGifFromMemory)
{
    CTQPicture picture;
    const QByteArray png = Encoded(Halves(), "PNG");
    const QByteArray jpeg = Encoded(Solid(20, 10, kBlue), "JPEG");
    const struct {
        const void* data;
        std::size_t size;
        int width;
    } cases[] = {{png.constData(), static_cast<std::size_t>(png.size()), 16},
                 {jpeg.constData(), static_cast<std::size_t>(jpeg.size()), 20},
                 {kGif, sizeof kGif, 1}};
    for (const auto& c : cases) {
        const HGLOBAL memory = Global(c.data, c.size);
        EXPECT_TRUE(picture.LoadFromMemory(memory, static_cast<DWORD>(c.size)));
        EXPECT_EQ(picture.GetSize().cx, c.width);
        GlobalFree(memory);
    }
    // Bytes that are no picture, or a size beyond the block, keep the picture.
    const char junk[] = "GIF89a but nothing more";
    const HGLOBAL memory = Global(junk, sizeof junk);
    EXPECT_FALSE(picture.LoadFromMemory(memory, sizeof junk));
    EXPECT_FALSE(picture.LoadFromMemory(memory, sizeof junk + 100));
    EXPECT_FALSE(picture.LoadFromMemory(memory, 0));
    EXPECT_FALSE(picture.LoadFromMemory(nullptr, 10));
    GlobalFree(memory);
    EXPECT_EQ(picture.GetSize().cx, 1);
}

TEST(PictureHolder, TakingCreatingAndGivingAway)
{
    CTQPicture picture(TRUE);
    QImage image = Solid(3, 2, RGB(1, 2, 3));
    ASSERT_TRUE(picture.SetFromPicture(image));
    EXPECT_EQ(picture.GetTransparentColour(), RGB(1, 2, 3));
    EXPECT_TRUE(picture.PickTransparentColour(2, 1));
    EXPECT_FALSE(picture.PickTransparentColour(3, 0));
    EXPECT_FALSE(picture.PickTransparentColour(-1, 0));
    const QImage taken = picture.Detach();
    EXPECT_EQ(taken.size(), QSize(3, 2));
    EXPECT_TRUE(picture.IsEmpty());
    QImage reference(1, 1, QImage::Format_RGB888);
    ASSERT_TRUE(picture.CreateCompatible(&reference, 7, 5));
    EXPECT_EQ(picture.GetBitmap().format(), QImage::Format_RGB888);
    ASSERT_TRUE(picture.CreateCompatible(nullptr, 7, 5));
    EXPECT_EQ(picture.GetBitmap().format(), QImage::Format_ARGB32_Premultiplied);
    picture.Clear();
    EXPECT_TRUE(picture.IsEmpty());
}

// ---- Drawing -----------------------------------------------------------------------

class PictureDrawing : public ::testing::Test {
 protected:
    void SetUp() override
    {
        target = Solid(64, 40, kGround);
        tqc::SetSysColor(COLOR_BTNHIGHLIGHT, RGB(250, 250, 250));
        tqc::SetSysColor(COLOR_BTNSHADOW, RGB(120, 120, 120));
    }
    int Draw(CTQPicture& picture, const CTQRect& destination, std::uint32_t flags)
    {
        QPainter painter(&target);
        return picture.Draw(painter, destination, flags);
    }
    QImage target;
};

TEST_F(PictureDrawing, ReversedRectanglesAreNormalisedAndEmptyOnesDrawNothing)
{
    CTQPicture picture;
    picture.SetBitmap(Halves());
    EXPECT_EQ(Draw(picture, {32, 16, 0, 0}, 0), 1);
    const QImage normal = target;
    target = Solid(64, 40, kGround);
    EXPECT_EQ(Draw(picture, {0, 0, 32, 16}, 0), 1);
    EXPECT_EQ(target, normal);
    target = Solid(64, 40, kGround);
    EXPECT_EQ(Draw(picture, {5, 5, 5, 20}, 0), 0);
    QPainter painter(&target);
    EXPECT_EQ(picture.DrawRect(painter, {3, 0, 3, 16}, {0, 0, 20, 20}, 0), 0);
    painter.end();
    EXPECT_EQ(target, Solid(64, 40, kGround));
}

TEST_F(PictureDrawing, AStretchedAxisTakesTheWholeSourceOnce)
{
    CTQPicture picture;
    picture.SetBitmap(Halves());
    Draw(picture, {0, 0, 32, 8}, 0);  // 16 x 16 into 32 x 8
    EXPECT_EQ(PixelAt(target, 0, 0), kRed);
    EXPECT_EQ(PixelAt(target, 15, 7), kRed);
    EXPECT_EQ(PixelAt(target, 16, 0), kBlue);
    EXPECT_EQ(PixelAt(target, 31, 7), kBlue);
    EXPECT_EQ(PixelAt(target, 32, 0), kGround);
    EXPECT_EQ(PixelAt(target, 0, 8), kGround);
}

TEST_F(PictureDrawing, ATiledAxisRepeatsTheSourceAndCutsTheLastTile)
{
    CTQPicture picture;
    picture.SetBitmap(Halves());
    Draw(picture, {0, 0, 40, 10}, tqc::TQPICTURE_TILE_HORZ);  // tiles of 16, 16 and 8
    const COLORREF expected[] = {kRed, kBlue, kRed, kBlue, kRed};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PixelAt(target, i * 8, 5), expected[i]) << i;
        EXPECT_EQ(PixelAt(target, i * 8 + 7, 9), expected[i]) << i;
    }
    EXPECT_EQ(PixelAt(target, 40, 5), kGround);
    EXPECT_EQ(PixelAt(target, 3, 10), kGround);
}

TEST_F(PictureDrawing, TheTransparentColourIsNotDrawn)
{
    CTQPicture picture(TRUE);
    QImage image = Solid(8, 8, kKey);
    QPainter(&image).fillRect(2, 2, 4, 4, tqc::ToQColor(kRed));
    picture.SetBitmap(image);
    Draw(picture, {10, 10, 18, 18}, tqc::TQPICTURE_TRANSPARENT);
    EXPECT_EQ(PixelAt(target, 10, 10), kGround);
    EXPECT_EQ(PixelAt(target, 12, 12), kRed);
    target = Solid(64, 40, kGround);
    Draw(picture, {10, 10, 18, 18}, 0);
    EXPECT_EQ(PixelAt(target, 10, 10), kKey);
}

TEST_F(PictureDrawing, TheDisabledLookIsEmbossed)
{
    // The key colour around a black square that holds one white pixel.
    CTQPicture picture(TRUE);
    QImage image = Solid(8, 8, kKey);
    QPainter painter(&image);
    painter.fillRect(2, 2, 4, 4, Qt::black);
    painter.fillRect(3, 3, 1, 1, Qt::white);
    painter.end();
    picture.SetBitmap(image);
    Draw(picture, {10, 10, 18, 18}, tqc::TQPICTURE_DISABLED);
    const QImage disabled = target;
    // The shape in the shadow colour, its highlight one pixel down and right; the
    // key colour and white never drawn.
    EXPECT_EQ(PixelAt(target, 12, 12), RGB(120, 120, 120));
    EXPECT_EQ(PixelAt(target, 15, 15), RGB(120, 120, 120));
    EXPECT_EQ(PixelAt(target, 16, 16), RGB(250, 250, 250));
    EXPECT_EQ(PixelAt(target, 16, 13), RGB(250, 250, 250));
    EXPECT_EQ(PixelAt(target, 13, 13), RGB(250, 250, 250));  // white: the highlight of its neighbour shows
    EXPECT_EQ(PixelAt(target, 11, 11), kGround);
    EXPECT_EQ(PixelAt(target, 17, 17), kGround);
    // Disabled and transparent is the same look.
    target = Solid(64, 40, kGround);
    Draw(picture, {10, 10, 18, 18}, tqc::TQPICTURE_DISABLED | tqc::TQPICTURE_TRANSPARENT);
    EXPECT_EQ(target, disabled);
}

}  // namespace picture_test
