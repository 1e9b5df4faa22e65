#include "tools/query/bitmap_export.h"

#include <cstring>
#include <filesystem>
#include <sstream>

#include <cairo.h>

#include <gtest/gtest.h>

#include "kernel/objects/module_bitmaps.h"

namespace Qev::query {
namespace bitmap_export_test {

using tqc::draw::CTQBitmap;
using tqc::draw::Rgba8;

constexpr Rgba8 TEAL = {0, 128, 128, 255};
constexpr Rgba8 WHITE = {255, 255, 255, 255};
constexpr Rgba8 BLACK = {0, 0, 0, 255};

class BitmapExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("qev_bitmap_export_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    class_descriptor Descriptor(HBITMAP bitmap) const
    {
        class_descriptor descriptor;
        descriptor.catalogID = "kernel";
        descriptor.classID = "int_generator";
        descriptor.bitmap = bitmap;
        return descriptor;
    }

    // The PNG file as it reads back (its pixels are opaque, so the
    // premultiplied form of the reader is the plain colour).
    CTQBitmap ReadBack(const std::string& name) const
    {
        cairo_surface_t* surface = cairo_image_surface_create_from_png((m_folder / name).c_str());
        CTQBitmap picture;
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(surface);
            const int width = cairo_image_surface_get_width(surface);
            const int height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            picture = CTQBitmap(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    std::uint32_t argb = 0;
                    std::memcpy(&argb, data + y * stride + x * 4, 4);
                    picture.setPixel(x, y, {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                            static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
                }
        }
        cairo_surface_destroy(surface);
        return picture;
    }

    std::filesystem::path m_folder;
};

TEST_F(BitmapExport, FileNamesKeepTheClassIdsAndLoseWhatBreaksTheDocument)
{
    class_descriptor descriptor = Descriptor(nullptr);
    EXPECT_EQ(BitmapFileName("", descriptor), "kernel_int_generator.png");
    descriptor.classID = "{A B}%x/y";
    EXPECT_EQ(BitmapFileName("", descriptor), "kernel__A_B__x_y.png");
    EXPECT_EQ(BitmapFileName("pics/one.png", descriptor), "pics/one.png");
}

TEST_F(BitmapExport, TealBecomesWhiteInsideABlackFrame)
{
    HBITMAP__ handle{CTQBitmap(4, 3, TEAL)};
    handle.picture.setPixel(1, 1, {0, 128, 128, 7});  // alpha is ignored
    handle.picture.setPixel(2, 1, {10, 20, 30, 255});
    const std::string path = (m_folder / "sub.png").string();
    std::ostringstream err;
    EXPECT_EQ(export_block_bitmap(path, Descriptor(&handle), true, err), "sub.png");
    EXPECT_TRUE(err.str().empty()) << err.str();

    const CTQBitmap written = ReadBack("sub.png");
    ASSERT_EQ(written.width(), 4);
    ASSERT_EQ(written.height(), 3);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(written.pixel(x, 0), BLACK);
        EXPECT_EQ(written.pixel(x, 2), BLACK);
    }
    EXPECT_EQ(written.pixel(0, 1), BLACK);
    EXPECT_EQ(written.pixel(3, 1), BLACK);
    EXPECT_EQ(written.pixel(1, 1), WHITE);
    EXPECT_EQ(written.pixel(2, 1), (Rgba8{10, 20, 30, 255}));
}

TEST_F(BitmapExport, OnePixelIsAllFrameAndNoBitmapWritesNothing)
{
    HBITMAP__ handle{CTQBitmap(1, 1, TEAL)};
    std::ostringstream err;
    EXPECT_EQ(export_block_bitmap((m_folder / "one.png").string(), Descriptor(&handle), true, err), "one.png");
    EXPECT_EQ(ReadBack("one.png").pixel(0, 0), BLACK);

    EXPECT_EQ(export_block_bitmap((m_folder / "none.png").string(), Descriptor(nullptr), true, err), "");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "none.png"));

    EXPECT_EQ(export_block_bitmap((m_folder / "missing" / "x.png").string(), Descriptor(&handle), true, err), "");
    EXPECT_NE(err.str().find("Failure: "), std::string::npos);
}

}  // namespace bitmap_export_test
}  // namespace Qev::query
