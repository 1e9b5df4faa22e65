// The CUDA font bitmap as the kernel makes it, on the simulated device, with
// the DejaVu faces: its init info's text and binary forms (a block whose path
// name runs past its end refused), compatibility, the font description, copy
// and swap, MeasureText against FreeType's advances, glyphs rendered once,
// a text drawn by a CUDA image equal to FreeType's own bitmaps of its glyphs,
// glyphs kept inside the image's region, and a font released right after a
// posted drawing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "catalogs/cuda/cuda_font_init_info.h"
#include "catalogs/cuda/testing/held_back_job.h"
#include "catalogs/cuda/testing/thrown.h"
#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "common/files/test_folder.h"
#include "kernel/objects/serialize_impl.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/forwarding_backend.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IRoi2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;
using Qev::cuda::testing::Thrown;
namespace cr = Qev::cuda_runtime;

// Before the runtime layer and the font lookup are first used.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;
const bool kFonts = ::setenv("QEV_FONTS_FOLDER", QEV_TEST_FONTS_FOLDER, 1) == 0;
constexpr const char* kFace = "DejaVuSans";
const std::string kFacePath = std::string(QEV_TEST_FONTS_FOLDER) + "/DejaVuSans.ttf";

void SetAsynchronous(bool asynchronous)
{
    ICatalog* catalog = dynamic_cast<IKernelCatalogs*>(&Services())->GetCatalogs()->GetByID("gpgpu");
    catalog->SetPropertyBool("gpgpu", "cuda_use_async_operations", asynchronous);
}

Held<IDatatypeInitInfo> MakeFontInfo()
{
    return Held<IDatatypeInitInfo>(Services().CreateDatatypeInitInfo("gpgpu", "cuda_font_bitmap"));
}
ICUDAFontBitmapInitInfo& Fields(const Held<IDatatypeInitInfo>& info)
{
    return dynamic_cast<ICUDAFontBitmapInitInfo&>(*info.get());
}
ICUDAProperties& Device(const Held<IDatatypeInitInfo>& info) { return dynamic_cast<ICUDAProperties&>(*info.get()); }

std::string Text(IDatatypeInitInfo& info)
{
    char* text = info.SerializeAsText();
    std::string copy = text ? text : "";
    info.FreeSerializeText(text);
    return copy;
}
std::vector<std::uint8_t> Block(IDatatypeInitInfo& info)
{
    SERIALIZATION_BUFFER* block = info.Serialize();
    std::vector<std::uint8_t> bytes(SerializationBufferData(block), SerializationBufferData(block) + block->size);
    info.FreeSerializeBuffer(block);
    return bytes;
}
// A block holding the bytes.
struct OwnBlock {
    explicit OwnBlock(const std::vector<std::uint8_t>& bytes)
        : block(AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size())))
    {
        if (!bytes.empty())
            std::memcpy(SerializationBufferData(block), bytes.data(), bytes.size());
    }
    ~OwnBlock() { FreeSerializationBuffer(&block); }
    SERIALIZATION_BUFFER* block;
};

// A BGR 8-bit font of DejaVu Sans at 12 x 16, on device 0.
Held<IDatatypeInitInfo> Settings(double width = 12, double height = 16, double outline = 0.0,
                                 std::int32_t color = COLOR_MODEL_BGR)
{
    Held<IDatatypeInitInfo> info = MakeFontInfo();
    Fields(info).SetFontPathname(kFace);
    const double size[2] = {width, height};
    Fields(info).SetFontSize(size);
    Fields(info).SetOutlineWidth(outline);
    Fields(info).SetColorModel(color);
    Fields(info).SetPixelModel(PIXEL_MODEL_8U);
    return info;
}

Held<IDatatype> MakeFont(IDatatypeInitInfo* info)
{
    Held<IDatatype> font(Services().CreateDatatype("gpgpu", "cuda_font_bitmap"));
    font->Init(info);
    return font;
}

TEST(CudaFontInitInfo, TheTextFormsTable)
{
    ASSERT_TRUE(kSimulated && kFonts);
    Held<IDatatypeInitInfo> fresh = MakeFontInfo();
    EXPECT_EQ(Fields(fresh).GetPixelModel(), 4);
    EXPECT_EQ(Fields(fresh).GetColorModel(), 17);
    EXPECT_EQ(Thrown([&] { Text(*fresh.get()); }), "logic: Unknown color model 17");

    Held<IDatatypeInitInfo> worked = Settings(7.5, 12, 1.25);
    Fields(worked).SetItalic(true);
    Device(worked).SetDeviceIndex(2);
    const std::string text = Text(*worked.get());
    EXPECT_EQ(text, "cuda_device_index=2;font_bold=0;font_color_model=BGR;font_height=12;font_italic=1;"
                    "font_outline_width=1.25;font_pathname=DejaVuSans;font_pixel_model=8_unsigned;"
                    "font_strikeout=0;font_underlined=0;font_width=7.5");
    Held<IDatatypeInitInfo> back = MakeFontInfo();
    EXPECT_TRUE(back->UnserializeFromText(text.c_str()));
    EXPECT_TRUE(back->IsEqual(worked.get()));

    const std::string all = "font_bold=0;font_color_model=bgr;font_height=12;font_italic=1;font_outline_width=1.5;"
                            "font_pathname=x;font_pixel_model=32_float;font_strikeout=1;font_underlined=0;"
                            "font_width=7";
    struct Row {
        std::string text;
        bool read;
        std::int32_t device, color, pixel;
        double width, height, outline;
        bool italic;
        const char* pathname;
    };
    const Row rows[] = {
        // Without the device index: nothing changes.
        {all, false, 0, 17, 4, 0, 0, 0, false, ""},
        {"cuda_device_index=3;" + all, true, 3, COLOR_MODEL_BGR, PIXEL_MODEL_32F, 7, 12, 1.5, true, "x"},
        // A bold word other than 1 and 0: the index, sizes and italic flag stay stored.
        {"cuda_device_index=3;" + std::string(all).replace(0, 11, "font_bold=yes"), false, 3, 17, 4, 7, 12, 1.5, true,
         ""},
        {"cuda_device_index=x;" + all, false, 0, 17, 4, 0, 0, 0, false, ""},
        {"cuda_device_index=1;font_width=1", false, 0, 17, 4, 0, 0, 0, false, ""},
        {"cuda_device_index=1;" + std::string(all).replace(all.find("font_height=12"), 14, "font_height=a"), false, 1,
         17, 4, 7, 0, 0, false, ""},
        {"cuda_device_index=1;" + std::string(all).replace(all.find("bgr"), 3, "purple"), true, 1, 17,
         PIXEL_MODEL_32F, 7, 12, 1.5, true, "x"},
        {"", false, 0, 17, 4, 0, 0, 0, false, ""},
        {"\xff\xfe=\x80;;==", false, 0, 17, 4, 0, 0, 0, false, ""},
    };
    for (const Row& row : rows) {
        Held<IDatatypeInitInfo> info = MakeFontInfo();
        EXPECT_EQ(info->UnserializeFromText(row.text.c_str()), row.read) << row.text;
        EXPECT_EQ(Device(info).GetDeviceIndex(), row.device) << row.text;
        EXPECT_EQ(Fields(info).GetColorModel(), row.color) << row.text;
        EXPECT_EQ(Fields(info).GetPixelModel(), row.pixel) << row.text;
        EXPECT_EQ(Fields(info).GetFontSize()[0], row.width) << row.text;
        EXPECT_EQ(Fields(info).GetFontSize()[1], row.height) << row.text;
        EXPECT_EQ(Fields(info).GetOutlineWidth(), row.outline) << row.text;
        EXPECT_EQ(Fields(info).GetItalic(), row.italic) << row.text;
        EXPECT_STREQ(Fields(info).GetFontPathname(), row.pathname) << row.text;
    }
    EXPECT_FALSE(MakeFontInfo()->UnserializeFromText(nullptr));
}

TEST(CudaFontInitInfo, TheBinaryFormIsFiftySixBytesAndThePathName)
{
    Held<IDatatypeInitInfo> empty = Settings(9.5, 11, 2);
    Fields(empty).SetFontPathname("");
    Fields(empty).SetBold(true);
    Fields(empty).SetStrikeout(true);
    Device(empty).SetDeviceIndex(1);
    const std::vector<std::uint8_t> bytes = Block(*empty.get());
    ASSERT_EQ(bytes.size(), 56u);
    std::int32_t words[3];
    std::memcpy(words, bytes.data(), sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], PIXEL_MODEL_8U);
    EXPECT_EQ(words[2], COLOR_MODEL_BGR);
    double sizes[3];
    std::memcpy(sizes, bytes.data() + 12, sizeof sizes);
    EXPECT_EQ(sizes[0], 9.5);
    EXPECT_EQ(sizes[1], 11);
    EXPECT_EQ(sizes[2], 2);
    std::int32_t flags[5];
    std::memcpy(flags, bytes.data() + 36, sizeof flags);
    EXPECT_EQ(std::vector<std::int32_t>(flags, flags + 5), (std::vector<std::int32_t>{0, 1, 0, 1, 0}));
    Held<IDatatypeInitInfo> back = MakeFontInfo();
    {
        OwnBlock block(bytes);
        EXPECT_TRUE(back->Unserialize(block.block));
    }
    EXPECT_EQ(Block(*back.get()), bytes);
    EXPECT_TRUE(back->IsEqual(empty.get()));

    Held<IDatatypeInitInfo> named = Settings();
    const std::vector<std::uint8_t> full = Block(*named.get());
    ASSERT_EQ(full.size(), 56u + std::strlen(kFace));
    EXPECT_EQ(std::string(full.begin() + 56, full.end()), kFace);
}

TEST(CudaFontInitInfo, ABlockShorterThanItsPathNameIsRefused)
{
    const std::vector<std::uint8_t> full = Block(*Settings().get());
    std::vector<std::uint8_t> hugeLength = full;
    const std::int32_t huge = 0x7ffffff0;
    std::memcpy(hugeLength.data() + 52, &huge, sizeof huge);
    std::vector<std::uint8_t> negative = full;
    const std::int32_t minusOne = -1;
    std::memcpy(negative.data() + 52, &minusOne, sizeof minusOne);
    const std::vector<std::vector<std::uint8_t>> refused = {
        std::vector<std::uint8_t>(full.begin(), full.end() - 1),   // the name cut short
        std::vector<std::uint8_t>(full.begin(), full.begin() + 56),  // the name gone
        std::vector<std::uint8_t>(full.begin(), full.begin() + 40),  // fields gone
        {},
        hugeLength,
        negative,
    };
    for (const std::vector<std::uint8_t>& bytes : refused) {
        Held<IDatatypeInitInfo> info = MakeFontInfo();
        OwnBlock block(bytes);
        EXPECT_FALSE(info->Unserialize(block.block)) << bytes.size();
        EXPECT_EQ(Fields(info).GetColorModel(), 17) << bytes.size();
        EXPECT_STREQ(Fields(info).GetFontPathname(), "") << bytes.size();
    }
    EXPECT_FALSE(MakeFontInfo()->Unserialize(nullptr));
}

TEST(CudaFontInitInfo, CompatibilityAndTheFontDescription)
{
    Held<IDatatypeInitInfo> a = Settings();
    Held<IDatatypeInitInfo> b = Settings();
    Device(b).SetDeviceIndex(1);
    EXPECT_TRUE(dynamic_cast<cuda_font_init_info_impl&>(*a.get()).IsCompatible(b.get()));
    EXPECT_FALSE(a->IsEqual(b.get()));
    Held<IDatatypeInitInfo> wider = Settings(13);
    EXPECT_FALSE(dynamic_cast<cuda_font_init_info_impl&>(*a.get()).IsCompatible(wider.get()));
    Held<IDatatypeInitInfo> image(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    EXPECT_FALSE(dynamic_cast<cuda_font_init_info_impl&>(*a.get()).IsCompatible(image.get()));
    a->CopyFrom(image.get());  // nothing
    EXPECT_STREQ(Fields(a).GetFontPathname(), kFace);
    b->CopyFrom(a.get());
    EXPECT_TRUE(b->IsEqual(a.get()));

    FONT_VALUE font = Fields(a).GetFont();
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.width, 12);
    EXPECT_EQ(font.weight, 0.0);
    EXPECT_STREQ(font.faceName, kFace);
    for (const auto& [weight, bold] : {std::pair{0.5, false}, std::pair{0.6, true}}) {
        font.weight = weight;
        Fields(a).SetFont(font);
        EXPECT_EQ(Fields(a).GetBold(), bold) << weight;
        EXPECT_EQ(Fields(a).GetFont().weight, bold ? 1.0 : 0.0);
    }
    // A face name that fills the field has no terminator either way.
    std::memset(font.faceName, 'f', sizeof font.faceName);
    Fields(a).SetFont(font);
    EXPECT_EQ(std::strlen(Fields(a).GetFontPathname()), 256u);
    const FONT_VALUE full = Fields(a).GetFont();
    EXPECT_EQ(std::string(full.faceName, sizeof full.faceName), std::string(256, 'f'));
}

// FreeType's own view of the face at a size.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Face(double width, double height)
    {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, kFacePath.c_str(), 0, &face), 0);
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(width * 64), static_cast<FT_F26Dot6>(height * 64), 0, 0);
    }
    ~Face()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    std::int32_t Advance(char c)
    {
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_NO_BITMAP);
        return static_cast<std::int32_t>(face->glyph->advance.x / 64);
    }
    // The glyph's coverage rows, cut to the pixels that have some.
    struct Bitmap {
        std::int32_t width = 0, height = 0;
        std::vector<std::uint8_t> rows;
    };
    Bitmap Render(char c)
    {
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_NO_BITMAP);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& b = face->glyph->bitmap;
        std::int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(b.rows); ++y)
            for (std::int32_t x = 0; x < static_cast<std::int32_t>(b.width); ++x)
                if (b.buffer[y * b.pitch + x]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        Bitmap cut;
        cut.width = right - left + 1;
        cut.height = bottom - top + 1;
        for (std::int32_t y = top; y <= bottom; ++y)
            for (std::int32_t x = left; x <= right; ++x)
                cut.rows.push_back(b.buffer[y * b.pitch + x]);
        return cut;
    }
};

TEST(CudaFont, MeasureTextAddsTheAdvancesOfFreeType)
{
    Held<IDatatypeInitInfo> info = Settings(12.7, 16.9);
    Held<IDatatype> font = MakeFont(info.get());
    Face face(12.7, 16.9);
    auto& measured = dynamic_cast<ICUDAFontBitmap&>(*font.get());
    std::int32_t width = -1, height = -1;
    measured.MeasureText("ab\ncd", &width, &height);
    EXPECT_EQ(width, face.Advance('a') + face.Advance('b') + face.Advance('c') + face.Advance('d'));
    EXPECT_GT(width, 20);
    EXPECT_EQ(height, 16);
    measured.MeasureText(" ", &width, &height);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 0);
    measured.MeasureText("a\r\n\n", &width, &height);
    EXPECT_EQ(width, face.Advance('a'));
    EXPECT_EQ(height, 32);  // trunc(trunc(16.9) + 16.9)
    font->Done();
}

TEST(CudaFont, InitDoneCopyAndSwap)
{
    Held<IDatatype> missing(Services().CreateDatatype("gpgpu", "cuda_font_bitmap"));
    Held<IDatatypeInitInfo> nowhere = Settings();
    Fields(nowhere).SetFontPathname("NoSuchFace");
    EXPECT_EQ(Thrown([&] { missing->Init(nowhere.get()); }),
              "logic: CUDA Font: the font file \"" QEV_TEST_FONTS_FOLDER "/NoSuchFace.ttf\" cannot be opened.\n");
    EXPECT_EQ(Thrown([&] { missing->Done(); }), "");
    // Faces that are not regular font files: refused with the reason, a
    // FIFO never waited on.
    {
        const tqc::testing::TestFolder folder;
        folder.Write("empty.ttf", "");
        folder.Write("junk.ttf", std::string(4096, '\x5a'));
        folder.MakeFolder("folder.ttf");
        ASSERT_EQ(::mkfifo((folder / "fifo.ttf").c_str(), 0600), 0);
        ::setenv("QEV_FONTS_FOLDER", folder.Path().c_str(), 1);
        struct Row {
            const char* face;
            std::string thrown;
        };
        const Row rows[] = {
            {"empty", "logic: CUDA Font: the font file \"" + (folder / "empty.ttf") + "\" cannot be opened.\n"},
            {"junk", "logic: CUDA Font: the font file \"" + (folder / "junk.ttf") + "\" cannot be opened.\n"},
            {"folder", "logic: CUDA Font: \"" + (folder / "folder.ttf") + "\" is a folder, not a file.\n"},
            {"fifo", "logic: CUDA Font: \"" + (folder / "fifo.ttf") +
                         "\" is not a regular file (a FIFO, a device or a socket).\n"},
        };
        for (const Row& row : rows) {
            Held<IDatatypeInitInfo> info = Settings();
            Fields(info).SetFontPathname(row.face);
            EXPECT_EQ(Thrown([&] { missing->Init(info.get()); }), row.thrown) << row.face;
        }
        ::setenv("QEV_FONTS_FOLDER", QEV_TEST_FONTS_FOLDER, 1);
    }
    // Sizes that are no font sizes.
    for (const auto& [width, height, outline] :
         {std::tuple{std::nan(""), 16.0, 0.0}, std::tuple{12.0, -1.0, 0.0}, std::tuple{1e6, 16.0, 0.0},
          std::tuple{12.0, 16.0, HUGE_VAL}}) {
        Held<IDatatypeInitInfo> info = Settings(width, height, outline);
        EXPECT_EQ(Thrown([&] { missing->Init(info.get()); }).rfind("logic: CUDA Font: a size of ", 0), 0u) << width;
    }
    Held<IDatatypeInitInfo> elsewhere = Settings();
    Device(elsewhere).SetDeviceIndex(4);
    EXPECT_EQ(Thrown([&] { missing->Init(elsewhere.get()); }),
              "logic: CUDA Font: device index 4 is not one of the 1 processors of the CUDA computing device.\n");

    Held<IDatatypeInitInfo> info = Settings();
    Held<IDatatype> a = MakeFont(info.get());
    Held<IDatatype> b = MakeFont(info.get());
    EXPECT_EQ(Thrown([&] { a->CopyFrom(b.get()); }), "");
    EXPECT_EQ(Thrown([&] { a->Swap(b.get()); }), "");
    EXPECT_TRUE(a->GetInitInfo()->IsEqual(info.get()));
    Held<IDatatypeInitInfo> outlined = Settings(12, 16, 1.5);
    Held<IDatatype> c = MakeFont(outlined.get());
    EXPECT_EQ(Thrown([&] { a->CopyFrom(c.get()); }), "logic: CUDA Font not compatible");
    EXPECT_EQ(Thrown([&] { a->Swap(c.get()); }), "logic: CUDA Font not compatible");
    Held<IDatatype> image(Services().CreateDatatype("gpgpu", "cuda_image"));
    EXPECT_EQ(Thrown([&] { a->CopyFrom(image.get()); }), "<cast>");
    EXPECT_EQ(Thrown([&] { a->CopyFrom(nullptr); }), "<cast>");
    a->Done();
    a->Done();
    b->Done();
    c->Done();
}

// A CUDA image to draw into, and the text drawing it offers.
struct Canvas {
    static constexpr std::int32_t kWidth = 96;
    static constexpr std::int32_t kHeight = 40;
    Held<IDatatype> image{Services().CreateDatatype("gpgpu", "cuda_image")};
    explicit Canvas(std::int32_t color = COLOR_MODEL_BW)
    {
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
        auto& fields = dynamic_cast<ICUDAImageInitInfo&>(*info.get());
        fields.SetColorModel(color);
        fields.SetPixelModel(PIXEL_MODEL_8U);
        fields.SetWidth(kWidth);
        fields.SetHeight(kHeight);
        image->Init(info.get());
        channels = color == COLOR_MODEL_BW ? 1 : 3;
        std::vector<std::uint8_t> black(static_cast<std::size_t>(kWidth * kHeight * channels), 0);
        Memory().CopyFromBuffer(black.data(), static_cast<std::uint32_t>(kWidth * channels));
    }
    ~Canvas() { image->Done(); }
    IMemoryBuffer& Memory() { return dynamic_cast<IMemoryBuffer&>(*image.get()); }
    IDrawText& Text() { return dynamic_cast<IDrawText&>(*image.get()); }
    Held<IDatatype> Font(double width, double height, double outline = 0.0)
    {
        const double size[2] = {width, height};
        return Held<IDatatype>(Text().CreateFontBitmap(kFace, size, false, false, false, false, outline));
    }
    void Draw(IDatatype* font, ROI_2D_INT region, const char* text, std::int32_t x = 0)
    {
        Text().DrawText(font, region, x, 0, 1.0, 1.0, 1.0, 1.0, 0.5, 0.5, 0.5, 1.0, 0, 0, 0, text);
    }
    std::vector<std::uint8_t> Pixels()
    {
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(kWidth * kHeight * channels), 0xEE);
        Memory().CopyToBuffer(rows.data(), static_cast<std::uint32_t>(kWidth * channels));
        return rows;
    }
    std::int32_t channels = 1;
};

TEST(CudaImageText, ATextIsFreeTypesBitmapsOfItsGlyphs)
{
    SetAsynchronous(true);
    Canvas canvas;
    Held<IDatatype> font = canvas.Font(14, 18);
    ASSERT_TRUE(font);
    // The font has the image's models, on device 0.
    auto* settings = dynamic_cast<ICUDAFontBitmapInitInfo*>(font->GetInitInfo());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(settings->GetPixelModel(), PIXEL_MODEL_8U);
    EXPECT_STREQ(settings->GetFontName(), kFace);
    const ROI_2D_INT region{4, 6, 90, 34};
    canvas.Draw(font.get(), region, "Qev");
    const std::vector<std::uint8_t> drawn = canvas.Pixels();

    // Each glyph's coverage, its top-left corner at the pen, blended over
    // what is there.
    Face face(14, 18);
    std::vector<double> expected(static_cast<std::size_t>(Canvas::kWidth * Canvas::kHeight), 0.0);
    std::int32_t penX = region.x;
    for (const char c : std::string("Qev")) {
        const Face::Bitmap glyph = face.Render(c);
        for (std::int32_t y = 0; y < glyph.height; ++y)
            for (std::int32_t x = 0; x < glyph.width; ++x) {
                const double m = glyph.rows[static_cast<std::size_t>(y * glyph.width + x)] / 255.0;
                double& pixel = expected[static_cast<std::size_t>((region.y + y) * Canvas::kWidth + penX + x)];
                pixel = pixel * (1 - m) + 255 * m;
            }
        penX += face.Advance(c);
    }
    std::int32_t lit = 0, worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        lit += drawn[i] > 0;
        worst = std::max(worst, std::abs(drawn[i] - static_cast<std::int32_t>(std::lround(expected[i]))));
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(worst, 0);
}

TEST(CudaImageText, AnOutlineIsDrawnOverTheGlyphAroundIt)
{
    SetAsynchronous(true);
    const auto lit = [](double outline) {
        Canvas canvas(COLOR_MODEL_BGR);
        Held<IDatatype> font = canvas.Font(20, 24, outline);
        // White text, a pure blue outline (blue is the first byte of BGR).
        canvas.Text().DrawText(font.get(), {10, 5, 80, 34}, 0, 0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0, 0, 0, "o");
        const std::vector<std::uint8_t> pixels = canvas.Pixels();
        std::int32_t any = 0, blue = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 3) {
            any += pixels[i] || pixels[i + 1] || pixels[i + 2];
            blue += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 0;
        }
        return std::pair{any, blue};
    };
    const auto [plain, plainBlue] = lit(0.0);
    const auto [outlined, outlinedBlue] = lit(1.5);
    EXPECT_GT(plain, 30);
    EXPECT_EQ(plainBlue, 0);
    EXPECT_GT(outlined, plain);
    EXPECT_GT(outlinedBlue, 10);
}

// A black grey CUDA image of the canvas's size on the text block's input.
IDatatype* FeedBlackCanvas(DrivenBlock& block)
{
    IDatatype* input = block.Feed("input", "cuda_image", "gpgpu");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    auto& fields = dynamic_cast<ICUDAImageInitInfo&>(*info.get());
    fields.SetColorModel(COLOR_MODEL_BW);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetWidth(Canvas::kWidth);
    fields.SetHeight(Canvas::kHeight);
    input->Init(info.get());
    const std::vector<std::uint8_t> black(Canvas::kWidth * Canvas::kHeight, 0);
    dynamic_cast<IMemoryBuffer&>(*input).CopyFromBuffer(black.data(), Canvas::kWidth);
    return input;
}

// The imaging catalog's text block drawing on a CUDA image, as in a patch:
// the same pixels as the image's own drawing with the block's arguments.
TEST(CudaImageText, TheTextBlockDrawsOnACudaImage)
{
    SetAsynchronous(true);
    std::vector<std::string> faces;
    for (const auto& entry : std::filesystem::directory_iterator(QEV_TEST_FONTS_FOLDER))
        if (entry.path().extension() == ".ttf")
            faces.push_back(entry.path().stem().string());
    const auto face = std::find(faces.begin(), faces.end(), kFace);
    ASSERT_NE(face, faces.end());

    std::vector<std::uint8_t> byBlock;
    {
        DrivenBlock block("draw_text");
        IDatatype* input = FeedBlackCanvas(block);
        const std::vector<std::uint8_t> black(Canvas::kWidth * Canvas::kHeight, 0);
        ASSERT_TRUE(block.SetInt("font_selector", static_cast<std::int32_t>(face - faces.begin())));
        ASSERT_TRUE(block.SetString("text", "Qev"));
        ASSERT_TRUE(block.SetValue("rect", "roi2d_double", nullptr, [](IDatatype* d) {
            dynamic_cast<IRoi2DDouble&>(*d).SetValue(0.0, 0.0, 1.0, 1.0);
        }, "base"));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        byBlock.assign(black.size(), 0xEE);
        dynamic_cast<IMemoryBuffer&>(*input).CopyToBuffer(byBlock.data(), Canvas::kWidth);
        block.Finish();
        EXPECT_TRUE(block.Messages().empty()) << block.Messages().front();
    }
    Canvas canvas;
    const double size[2] = {10, 10};
    Held<IDatatype> font(canvas.Text().CreateFontBitmap(kFace, size, false, false, false, true, 1.0));
    canvas.Text().DrawText(font.get(), {0, 0, Canvas::kWidth, Canvas::kHeight}, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.2, 0.2,
                           0.2, 0.5, 0, 1, 1, "Qev");
    const std::vector<std::uint8_t> direct = canvas.Pixels();
    EXPECT_GT(std::count_if(direct.begin(), direct.end(), [](std::uint8_t p) { return p > 0; }), 50);
    EXPECT_EQ(byBlock, direct);
}

// The text block on a CUDA image with no font in the fonts folder: the one
// warning of Init names the folder; the frames draw nothing and post
// nothing (the image's refusal of a missing font read "Invalid type cast."
// at every frame).
TEST(CudaImageText, TheTextBlockWithoutAFontSaysSoOnce)
{
    SetAsynchronous(false);
    const tqc::testing::TestFolder empty;
    ::setenv("QEV_FONTS_FOLDER", empty.Path().c_str(), 1);
    {
        DrivenBlock block("draw_text");
        IDatatype* input = FeedBlackCanvas(block);
        const std::vector<std::uint8_t> black(Canvas::kWidth * Canvas::kHeight, 0);
        ASSERT_TRUE(block.Start());
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(block.Execute());
        std::vector<std::uint8_t> after(black.size(), 0xEE);
        dynamic_cast<IMemoryBuffer&>(*input).CopyToBuffer(after.data(), Canvas::kWidth);
        block.Finish();
        EXPECT_EQ(after, black);
        ASSERT_EQ(block.Messages().size(), 1u) << ::testing::PrintToString(block.Messages());
        EXPECT_EQ(block.Messages().front().rfind("2: No font is selected: the fonts folder " + empty.Path(), 0), 0u)
            << block.Messages().front();
    }
    ::setenv("QEV_FONTS_FOLDER", QEV_TEST_FONTS_FOLDER, 1);
}

// Counts the allocations of device memory, on whichever thread they come.
class CountingAllocations final : public cr::testing::CForwardingBackend {
public:
    cr::cudaError_t MallocPitch(void** pointer, std::size_t* pitch, std::size_t rowBytes, std::size_t rows) override
    {
        ++count;
        return CForwardingBackend::MallocPitch(pointer, pitch, rowBytes, rows);
    }
    std::atomic<std::int32_t> count{0};
};

TEST(CudaImageText, EachCharacterIsRenderedOnce)
{
    SetAsynchronous(false);
    CountingAllocations backend;
    const cr::ScopedBackend scoped(backend);
    Canvas canvas(COLOR_MODEL_BGR);
    for (const double outline : {0.0, 1.0}) {
        Held<IDatatype> font = canvas.Font(12, 16, outline);
        const auto allocations = [&](const char* text) {
            const std::int32_t before = backend.count;
            canvas.Draw(font.get(), {0, 0, 96, 40}, text);
            return backend.count - before;
        };
        // The first time: both glyph images, the upload, the solid colour.
        EXPECT_EQ(allocations("A"), 4) << outline;
        // Then the solid colour alone, for each drawn glyph.
        EXPECT_EQ(allocations("A"), 1) << outline;
        EXPECT_EQ(allocations("AAA"), 3) << outline;
        EXPECT_EQ(allocations("A B"), 4 + 1) << outline;
        std::int32_t width = 0, height = 0;
        dynamic_cast<ICUDAFontBitmap&>(*font.get()).MeasureText("xyz", &width, &height);
        EXPECT_EQ(allocations("xyz"), 3 * 4) << outline;
        font->Done();
    }
}

TEST(CudaImageText, AGlyphLeftOfTheRegionIsDrawnAtItsEdge)
{
    SetAsynchronous(true);
    const auto drawn = [](std::int32_t regionX, std::int32_t offsetX) {
        Canvas canvas;
        dynamic_cast<IImageRoi&>(*canvas.image.get()).SetRoi({10, 0, 80, 40});
        Held<IDatatype> font = canvas.Font(14, 18);
        canvas.Draw(font.get(), {regionX, 2, 80, 30}, "Q", offsetX);
        dynamic_cast<IImageRoi&>(*canvas.image.get()).ResetRoi();
        return canvas.Pixels();
    };
    const std::vector<std::uint8_t> atEdge = drawn(10, 0);
    EXPECT_GT(std::count_if(atEdge.begin(), atEdge.end(), [](std::uint8_t p) { return p > 0; }), 20);
    EXPECT_EQ(drawn(0, 0), atEdge);
    EXPECT_EQ(drawn(10, -6), atEdge);
    // Not a text drawn from the left of the region: that one is cut off.
    EXPECT_NE(drawn(10, 5), atEdge);
}

TEST(CudaImageText, EmptyTextsAndOtherFontsDrawNothing)
{
    SetAsynchronous(true);
    Canvas canvas;
    Held<IDatatype> font = canvas.Font(14, 18);
    const std::vector<std::uint8_t> black = canvas.Pixels();
    canvas.Draw(font.get(), {0, 0, 96, 40}, "");
    canvas.Draw(font.get(), {0, 0, 96, 40}, nullptr);
    canvas.Draw(font.get(), {0, 0, 96, 40}, "\n \r\t");
    canvas.Draw(font.get(), {0, 0, 0, 40}, "Q");
    EXPECT_EQ(canvas.Pixels(), black);
    EXPECT_EQ(Thrown([&] { canvas.Draw(nullptr, {0, 0, 96, 40}, "Q"); }), "<cast>");
    EXPECT_EQ(Thrown([&] { canvas.Draw(canvas.image.get(), {0, 0, 96, 40}, "Q"); }), "<cast>");
    EXPECT_EQ(canvas.Pixels(), black);
}

using Qev::cuda::testing::HeldBack;

TEST(CudaImageText, AFontReleasedRightAfterAPostedDrawingIsKeptForIt)
{
    SetAsynchronous(true);
    Canvas canvas;
    Held<IDevice> device(Services().CreateDevice("gpgpu", "cuda_computing_device", ""));
    auto& computing = dynamic_cast<ICUDAComputingDevice&>(*device.get());
    computing.Connect();
    HeldBack held;
    computing.GetProcessor(0)->ExecuteAsync(&held, 1);
    ASSERT_EQ(held.started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    {
        Held<IDatatype> font = canvas.Font(14, 18);
        canvas.Draw(font.get(), {0, 0, 96, 40}, "Qev");
    }  // the caller's last reference: the drawing has not run
    held.release.set_value();
    const std::vector<std::uint8_t> pixels = canvas.Pixels();
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p > 0; }), 0);
    // A later drawing lets the font go, on this thread.
    Held<IDatatype> other = canvas.Font(10, 12);
    canvas.Draw(other.get(), {0, 0, 96, 40}, "x");
    computing.Disconnect();
}

}  // namespace
