// The CUDA font bitmap as the kernel makes it, on the simulated device, with
// the DejaVu faces: its init info's text and binary forms (a block whose path
// name runs past its end refused), compatibility, the font description, copy
// and swap, MeasureText against FreeType's advances.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_font_init_info.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

// Before the runtime layer and the font lookup are first used.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;
const bool kFonts = ::setenv("QEV_FONTS_FOLDER", QEV_TEST_FONTS_FOLDER, 1) == 0;
constexpr const char* kFace = "DejaVuSans";
const std::string kFacePath = std::string(QEV_TEST_FONTS_FOLDER) + "/DejaVuSans.ttf";

std::string Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ICastException&) {
        return "<cast>";
    } catch (const IException& e) {
        return e.GetDescription();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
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
    EXPECT_EQ(Thrown([&] { Text(*fresh.get()); }), "Unknown color model 17");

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
              "CUDA Font: the font file \"" QEV_TEST_FONTS_FOLDER "/NoSuchFace.ttf\" cannot be opened.\n");
    EXPECT_EQ(Thrown([&] { missing->Done(); }), "");
    Held<IDatatypeInitInfo> elsewhere = Settings();
    Device(elsewhere).SetDeviceIndex(4);
    EXPECT_EQ(Thrown([&] { missing->Init(elsewhere.get()); }),
              "CUDA Font: device index 4 is not one of the 1 processors of the CUDA computing device.\n");

    Held<IDatatypeInitInfo> info = Settings();
    Held<IDatatype> a = MakeFont(info.get());
    Held<IDatatype> b = MakeFont(info.get());
    EXPECT_EQ(Thrown([&] { a->CopyFrom(b.get()); }), "");
    EXPECT_EQ(Thrown([&] { a->Swap(b.get()); }), "");
    EXPECT_TRUE(a->GetInitInfo()->IsEqual(info.get()));
    Held<IDatatypeInitInfo> outlined = Settings(12, 16, 1.5);
    Held<IDatatype> c = MakeFont(outlined.get());
    EXPECT_EQ(Thrown([&] { a->CopyFrom(c.get()); }), "CUDA Font not compatible");
    EXPECT_EQ(Thrown([&] { a->Swap(c.get()); }), "CUDA Font not compatible");
    Held<IDatatype> image(Services().CreateDatatype("gpgpu", "cuda_image"));
    EXPECT_EQ(Thrown([&] { a->CopyFrom(image.get()); }), "<cast>");
    EXPECT_EQ(Thrown([&] { a->CopyFrom(nullptr); }), "<cast>");
    a->Done();
    a->Done();
    b->Done();
    c->Done();
}

}  // namespace
