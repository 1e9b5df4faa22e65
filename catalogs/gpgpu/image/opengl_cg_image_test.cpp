// The GPU image on Mesa: its init info's two forms, its life cycle and
// transfers, its operations against the same sums done on the host, and its
// drawing into a block's window through the canvas the window hands over.
// Images are made through stand-in kernel services; they run on the
// module's worker, whose context is made as the module makes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catalogs/gpgpu/gl/gl_headers.h"
#include "catalogs/gpgpu/gpgpu_worker.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"
#include "catalogs/gpgpu/image/opengl_cg_image_init_info.h"
#include "common/drawing/image_canvas.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/datatypes/test_support.h"
#include "kernel/objects/serialize_impl.h"
#include "kernel/patch/counted.h"

namespace opengl_cg_image_test {

using namespace Qev;
using Qev::testing::FakeDatatypeServices;
using Qev::testing::PayloadOf;
using Qev::testing::TextOf;
using Qev::testing::ThrownText;

constexpr const char* kMismatch = "Datatype initinfo doesn't match";
constexpr const char* kNotImplemented = "Not implemented yet";

// Four floats a texel, rows from the bottom of the texture (its row 0).
using Texels = std::vector<float>;

class OpenGLImage : public ::testing::Test {
protected:
    OpenGLImage()
    {
        services.Register<opengl_cg_image>("gpgpu", "opengl_cg_image");
        services.RegisterInitInfo<opengl_cg_image_init_info>("gpgpu", "opengl_cg_image");
    }

    counted<opengl_cg_image_init_info> Info(std::int32_t width, std::int32_t height,
                                            std::int32_t colorFormat = COLOR_MODEL_BGRA)
    {
        counted<opengl_cg_image_init_info> info(dynamic_cast<opengl_cg_image_init_info*>(
            services.CreateDatatypeInitInfo("gpgpu", "opengl_cg_image")));
        info->SetWidth(width);
        info->SetHeight(height);
        info->SetColorModel(colorFormat);
        return info;
    }
    counted<opengl_cg_image> Image()
    {
        return counted<opengl_cg_image>(
            dynamic_cast<opengl_cg_image*>(services.CreateDatatype("gpgpu", "opengl_cg_image")));
    }
    counted<opengl_cg_image> Image(std::int32_t width, std::int32_t height,
                                   std::int32_t colorFormat = COLOR_MODEL_BGRA)
    {
        counted<opengl_cg_image> image = Image();
        image->Init(Info(width, height, colorFormat).get());
        return image;
    }

    static void OnWorker(const std::function<void()>& call) { gpgpu::CGpgpuWorker::Module().Execute(call); }

    // The current texture's texels as floats, and written from floats.
    static Texels Read(opengl_cg_image& image)
    {
        Texels texels(std::size_t(image.Info().GetWidth()) * std::size_t(image.Info().GetHeight()) * 4);
        const std::uint32_t texture = image.GetTexture();
        OnWorker([&] {
            glBindTexture(GL_TEXTURE_RECTANGLE, texture);
            glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, texels.data());
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        });
        return texels;
    }
    static void Write(opengl_cg_image& image, const Texels& texels)
    {
        const std::uint32_t texture = image.GetTexture();
        OnWorker([&] {
            glBindTexture(GL_TEXTURE_RECTANGLE, texture);
            glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, image.Info().GetWidth(), image.Info().GetHeight(),
                            GL_RGBA, GL_FLOAT, texels.data());
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        });
    }
    static Texels Filled(const opengl_cg_image& image, float r, float g, float b, float a)
    {
        Texels texels;
        for (std::int32_t i = 0; i < image.Info().GetWidth() * image.Info().GetHeight(); ++i)
            texels.insert(texels.end(), {r, g, b, a});
        return texels;
    }

    FakeDatatypeServices services;
};

// ---- The init info ---------------------------------------------------------------

SERIALIZATION_BUFFER* Block(const std::string& bytes)
{
    SERIALIZATION_BUFFER* block = AllocSerializationBuffer(static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(SerializationBufferData(block), bytes.data(), bytes.size());
    return block;
}

std::string Words(std::initializer_list<std::int32_t> words)
{
    std::string bytes;
    for (const std::int32_t w : words)
        bytes.append(reinterpret_cast<const char*>(&w), sizeof w);
    return bytes;
}

TEST_F(OpenGLImage, InitInfoFormsAsTheyReadAndWrite)
{
    counted<opengl_cg_image_init_info> info = Info(0, 0, COLOR_MODEL_RGB);
    EXPECT_EQ(TextOf(*info), "color_format=1;height=0;width=0");
    EXPECT_TRUE(info->UnserializeFromText("color_format=9;height=0;width=0"));
    EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_BGRA);

    struct TextCase {
        const char* text;
        bool read;
        std::int32_t width, height, format;
    };
    const TextCase texts[] = {
        {"width=640;height=480;color_format=2", true, 640, 480, 2},
        {"width=640;color_format=2", false, 7, 5, 9},
        {"width=64x;height=48;color_format=2", false, 7, 5, 9},
        {"width=;height=48;color_format=2", false, 7, 5, 9},
        {"", false, 7, 5, 9},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.text);
        counted<opengl_cg_image_init_info> read = Info(7, 5, 9);
        EXPECT_EQ(read->UnserializeFromText(c.text), c.read);
        EXPECT_EQ(read->GetWidth(), c.width);
        EXPECT_EQ(read->GetHeight(), c.height);
        EXPECT_EQ(read->GetColorModel(), c.format);
    }

    struct BlockCase {
        std::string bytes;
        bool read;
        std::int32_t width, height, format;
    };
    const BlockCase blocks[] = {
        {Words({320, 240, 2}), true, 320, 240, 2},
        {Words({0, 240, 2}), false, 0, 240, 2},
        {Words({320, 0, 10}), false, 320, 0, 10},
        {Words({320, 240, 2}).substr(0, 11), false, 7, 5, 9},
        {Words({320, 240, 2, 0}), false, 7, 5, 9},
    };
    for (const BlockCase& c : blocks) {
        SCOPED_TRACE(c.bytes.size());
        counted<opengl_cg_image_init_info> read = Info(7, 5, 9);
        SERIALIZATION_BUFFER* block = Block(c.bytes);
        EXPECT_EQ(read->Unserialize(block), c.read);
        FreeSerializationBuffer(&block);
        EXPECT_EQ(read->GetWidth(), c.width);
        EXPECT_EQ(read->GetHeight(), c.height);
        EXPECT_EQ(read->GetColorModel(), c.format);
    }
    EXPECT_EQ(PayloadOf(*Info(320, 240, 2)).bytes, Words({320, 240, 2}));

    for (const std::int32_t format : {COLOR_MODEL_RGB, COLOR_MODEL_BGRA}) {
        counted<opengl_cg_image_init_info> wide = Info(640, 480, format);
        wide->SetStepSize(99);
        EXPECT_EQ(wide->GetStepSize(), 1920);
    }
    EXPECT_EQ(info->GetPixelModel(), PIXEL_MODEL_8U);
    EXPECT_EQ(ThrownText([&] { info->SetPixelModel(PIXEL_MODEL_8U); }), "");
    EXPECT_EQ(ThrownText([&] { info->SetPixelModel(PIXEL_MODEL_32F); }), "PIXEL MODEL NOT IMPLEMENTED YET");
    EXPECT_EQ(info->GetPairFirst(), 0);
    EXPECT_FALSE(info->GetClear());
    EXPECT_TRUE(Info(3, 2, COLOR_MODEL_RGB)->HasSameFormat(*Info(3, 2, COLOR_MODEL_RGB)));
    EXPECT_FALSE(Info(3, 2, COLOR_MODEL_RGB)->HasSameFormat(*Info(3, 1, COLOR_MODEL_RGB)));
    EXPECT_FALSE(Info(3, 2, COLOR_MODEL_RGB)->HasSameFormat(*Info(3, 2, COLOR_MODEL_BGR)));
}

// ---- Life cycle and transfers ----------------------------------------------------

TEST_F(OpenGLImage, InitRefusesWhatItCannotHoldAndAllocatesTheRest)
{
    struct Case {
        std::int32_t width, height, format;
        const char* refusal;
    };
    const Case cases[] = {
        {0, 4, COLOR_MODEL_BGRA, "Unserialize failed.\n"},
        {4, 0, COLOR_MODEL_RGB, "Unserialize failed.\n"},
        {-4, 4, COLOR_MODEL_RGB, "Unserialize failed.\n"},
        {4, 4, COLOR_MODEL_BW, kNotImplemented},
        {4, 4, COLOR_MODEL_YUV, kNotImplemented},
        {1 << 20, 4, COLOR_MODEL_RGB, "The OpenGL image of 1048576 x 4 pixels is larger"},
        {5, 3, COLOR_MODEL_RGB, ""},
        {5, 3, COLOR_MODEL_BGR, ""},
        {5, 3, COLOR_MODEL_BGRA, ""},
        {5, 3, COLOR_MODEL_RGBA, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " + std::to_string(c.format));
        counted<opengl_cg_image> image = Image();
        const std::string thrown = ThrownText([&] { image->Init(Info(c.width, c.height, c.format).get()); });
        EXPECT_EQ(thrown.substr(0, std::strlen(c.refusal)), c.refusal);
        // The values were copied either way.
        EXPECT_EQ(image->Info().GetWidth(), c.width);
        EXPECT_EQ(image->Info().GetColorModel(), c.format);
        EXPECT_EQ(image->HasTextures(), *c.refusal == '\0');
        if (!image->HasTextures())
            continue;
        GLint width = 0, height = 0;
        OnWorker([&] {
            glBindTexture(GL_TEXTURE_RECTANGLE, image->GetBackTexture());
            glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &height);
            glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        });
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        image->Done();
        EXPECT_FALSE(image->HasTextures());
        image->Done();
    }
    counted<opengl_cg_image> image = Image();
    EXPECT_EQ(ThrownText([&] { image->Init(nullptr); }), "Invalid type cast.\n");
}

TEST_F(OpenGLImage, SwapAndCopyFromFollowTheInitInfos)
{
    counted<opengl_cg_image> a = Image(4, 3);
    counted<opengl_cg_image> b = Image(4, 3);
    counted<opengl_cg_image> shorter = Image(4, 2);
    Write(*a, Filled(*a, 0.25f, 0.5f, 0.75f, 1.0f));
    Write(*b, Filled(*b, 1.0f, 0.0f, 0.5f, 0.0f));
    const std::uint32_t ta = a->GetTexture(), tb = b->GetTexture();

    a->Swap(b.get());
    EXPECT_EQ(a->GetTexture(), tb);
    EXPECT_EQ(b->GetTexture(), ta);
    EXPECT_EQ(ThrownText([&] { a->Swap(shorter.get()); }), kMismatch);
    EXPECT_EQ(a->GetTexture(), tb);
    EXPECT_EQ(ThrownText([&] { a->Swap(nullptr); }), "Invalid type cast.\n");

    // a holds b's pixels now; CopyFrom draws b's (the former a's) into a's texture.
    a->CopyFrom(b.get());
    EXPECT_EQ(a->GetTexture(), tb);
    EXPECT_EQ(Read(*a), Filled(*a, 0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(shorter.get()); }), kMismatch);
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(Info(4, 3).get()); }), "Invalid type cast.\n");
    Write(*b, Filled(*b, 0.0f, 1.0f, 0.0f, 1.0f));
    a->Convert(b.get(), EInterpolation{}, EAlgorithm{}, 0);
    EXPECT_EQ(Read(*a), Filled(*a, 0.0f, 1.0f, 0.0f, 1.0f));

    EXPECT_EQ(ThrownText([&] { a->SetSize(1); }), kNotImplemented);
    EXPECT_EQ(ThrownText([&] { a->Fill(1); }), kNotImplemented);
    EXPECT_EQ(ThrownText([&] { (void)a->GetSize(); }), kNotImplemented);
    EXPECT_EQ(ThrownText([&] { (void)a->GetBuffer(); }), kNotImplemented);
    a->SetRoi(ROI_2D_INT{1, 1, 2, 2});
    ROI_2D_INT roi{5, 5, 5, 5};
    a->GetRoi(&roi);
    EXPECT_EQ(roi, (ROI_2D_INT{0, 0, 0, 0}));
}

TEST_F(OpenGLImage, TransfersMoveWidthTimesFourBytesOfEachRowWithTheDefaultFormat)
{
    constexpr std::int32_t kWidth = 640, kHeight = 480, kRow = 2560, kStep = 2600;
    counted<opengl_cg_image> image = Image(kWidth, kHeight, COLOR_MODEL_BGR);
    std::vector<std::uint8_t> source(std::size_t(kStep) * kHeight, 0xEE);
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kRow; ++x)
            source[std::size_t(y) * kStep + std::size_t(x)] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
    image->CopyFromBuffer(source.data(), kStep);
    std::vector<std::uint8_t> back(source.size(), 0x11);
    image->CopyToBuffer(back.data(), kStep);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = back.data() + std::size_t(y) * kStep;
        ASSERT_EQ(std::memcmp(row, source.data() + std::size_t(y) * kStep, kRow), 0) << "row " << y;
        // The row's padding is neither read into the texture nor written.
        ASSERT_EQ(row[kRow], 0x11) << "row " << y;
        ASSERT_EQ(row[kStep - 1], 0x11) << "row " << y;
    }
    // The last row ends where its 2560 bytes end.
    std::vector<std::uint8_t> tight(std::size_t(kRow) * kHeight, 0x42);
    image->CopyFromBuffer(tight.data(), kRow);

    counted<opengl_cg_image> bare = Image();
    EXPECT_EQ(ThrownText([&] { bare->CopyFromBuffer(tight.data(), kRow); }),
              "CopyFromBuffer: the OpenGL image is not initialised\n");
}

// ---- Operations ------------------------------------------------------------------

TEST_F(OpenGLImage, OperationsDrawTheBackTextureAndExchangeTheNames)
{
    constexpr float kThreshold = static_cast<float>(100 / 255.0);
    struct Case {
        const char* name;
        Texels a, b;
        std::function<void(opengl_cg_image&, opengl_cg_image&)> run;
        Texels expected;
    };
    const Case cases[] = {
        {"Add", {0.25f, 0.5f, 0.0f, 0.125f}, {0.5f, 0.25f, 1.0f, 0.125f},
         [](opengl_cg_image& a, opengl_cg_image& b) { a.Add(&b); }, {0.75f, 0.75f, 1.0f, 0.25f}},
        // The colours' difference; the picture keeps its alpha.
        {"Subtract", {0.75f, 0.5f, 0.0f, 1.0f}, {0.25f, 0.5f, 0.5f, 0.5f},
         [](opengl_cg_image& a, opengl_cg_image& b) { a.Subtract(&b); }, {0.5f, 0.0f, -0.5f, 1.0f}},
        {"SubtractAbsolute", {0.25f, 0.5f, 0.0f, 1.0f}, {0.75f, 0.5f, 0.5f, 0.5f},
         [](opengl_cg_image& a, opengl_cg_image& b) { a.SubtractAbsolute(&b); }, {0.5f, 0.0f, 0.5f, 0.5f}},
        {"Multiply", {0.25f, 0.25f, 1.0f, 0.0f}, {1.0f, 0.25f, 0.25f, 1.0f},
         [](opengl_cg_image& a, opengl_cg_image& b) { a.Multiply(&b); }, {0.5f, 0.25f, 0.5f, 0.0f}},
        {"Divide", {0.25f, 0.5f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.25f, 2.0f},
         [](opengl_cg_image& a, opengl_cg_image& b) { a.Divide(&b); }, {0.5f, 1.0f, 4.0f, 0.5f}},
        {"Max", {0.25f, 0.5f, 1.0f, 0.0f}, {0.5f, 0.25f, 0.0f, 1.0f},
         [](opengl_cg_image& a, opengl_cg_image& b) { EXPECT_TRUE(a.Max(&b)); }, {0.5f, 0.5f, 1.0f, 1.0f}},
        {"Min", {0.25f, 0.5f, 1.0f, 0.0f}, {0.5f, 0.25f, 0.0f, 1.0f},
         [](opengl_cg_image& a, opengl_cg_image& b) { EXPECT_TRUE(a.Min(&b)); }, {0.25f, 0.25f, 0.0f, 0.0f}},
        // <= the threshold, the threshold itself included; the fourth kept.
        {"ThresholdBelowInt", {kThreshold, 0.2f, 0.5f, 0.1f}, {},
         [](opengl_cg_image& a, opengl_cg_image&) { a.ThresholdBelowInt(100, 0); }, {0.0f, 0.0f, 0.5f, 0.1f}},
        // Strictly above only.
        {"ThresholdAboveInt", {kThreshold, 0.2f, 0.5f, 0.9f}, {},
         [](opengl_cg_image& a, opengl_cg_image&) { a.ThresholdAboveInt(100, 255); }, {kThreshold, 0.2f, 1.0f, 0.9f}},
        {"ThresholdBelowDouble", {0.25f, 0.5f, 0.75f, 0.0f}, {},
         [](opengl_cg_image& a, opengl_cg_image&) { a.ThresholdBelowDouble(0.5, 0.125); },
         {0.125f, 0.125f, 0.75f, 0.0f}},
        // The replacement of a low component is above the high threshold:
        // it is tested again and becomes the value above.
        {"ThresholdOutsideDouble", {0.125f, 0.375f, 0.875f, 0.0f}, {},
         [](opengl_cg_image& a, opengl_cg_image&) { a.ThresholdOutsideDouble(0.25, 0.75, 0.5, 0.625); },
         {0.625f, 0.375f, 0.625f, 0.0f}},
        {"ThresholdOutsideInt", {0.0f, 0.5f, 1.0f, 0.0f}, {},
         [](opengl_cg_image& a, opengl_cg_image&) { a.ThresholdOutsideInt(51, 102, 204, 153); },
         {0.4f, 0.5f, 0.6f, 0.0f}},
        {"ConvertToGray", {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 1.0f, 0.0f},
         [](opengl_cg_image& a, opengl_cg_image& b) { a.ConvertToGray(&b); },
         {0.35729f, 0.35729f, 0.35729f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counted<opengl_cg_image> a = Image(3, 2);
        counted<opengl_cg_image> b = Image(3, 2);
        const Texels before(Filled(*a, c.a[0], c.a[1], c.a[2], c.a[3]));
        Write(*a, before);
        const Texels other = c.b.empty() ? Filled(*b, 0, 0, 0, 0) : Filled(*b, c.b[0], c.b[1], c.b[2], c.b[3]);
        Write(*b, other);
        const std::uint32_t back = a->GetBackTexture();
        c.run(*a, *b);
        EXPECT_EQ(a->GetTexture(), back);
        const Texels result = Read(*a);
        for (std::size_t i = 0; i < result.size(); ++i)
            ASSERT_NEAR(result[i], c.expected[i % 4], 1e-4) << "component " << i;
        EXPECT_EQ(Read(*b), other);
    }
}

// The thresholds, integer and double, on an image uploaded from 8-bit
// samples, at every level: the same levels as the host image's rule (every
// e <= t becomes v; above: every e > t), the threshold's own level included;
// a double threshold of l / 255 is the level l, as on the host.
TEST_F(OpenGLImage, ThresholdsOnEightBitLevelsAreTheHostImagesAtEveryLevel)
{
    // 256 pixels of BGRA, pixel l holding the level l in its three colours.
    std::vector<std::uint8_t> levels(256 * 4);
    for (int l = 0; l < 256; ++l)
        for (int k = 0; k < 4; ++k)
            levels[std::size_t(l) * 4 + std::size_t(k)] = static_cast<std::uint8_t>(k == 3 ? 255 : l);
    const auto below = [](int l, int t) { return l <= t ? 7 : l; };
    const auto above = [](int l, int t) { return l > t ? 250 : l; };
    // Low and high at t and 255 - t (a low replacement above the high
    // threshold is replaced again, as on the host).
    const auto outside = [](int l, int t) {
        const int low = l <= t ? 3 : l;
        return low > 255 - t ? 252 : low;
    };
    struct Form {
        const char* name;
        std::function<void(opengl_cg_image&, int)> run;
        std::function<int(int level, int t)> host;
    };
    const Form forms[] = {
        {"BelowInt", [](opengl_cg_image& a, int t) { a.ThresholdBelowInt(t, 7); }, below},
        {"AboveInt", [](opengl_cg_image& a, int t) { a.ThresholdAboveInt(t, 250); }, above},
        {"OutsideInt", [](opengl_cg_image& a, int t) { a.ThresholdOutsideInt(t, 3, 255 - t, 252); }, outside},
        {"BelowDouble", [](opengl_cg_image& a, int t) { a.ThresholdBelowDouble(t / 255.0, 7 / 255.0); }, below},
        {"AboveDouble", [](opengl_cg_image& a, int t) { a.ThresholdAboveDouble(t / 255.0, 250 / 255.0); }, above},
        {"OutsideDouble",
         [](opengl_cg_image& a, int t) {
             a.ThresholdOutsideDouble(t / 255.0, 3 / 255.0, (255 - t) / 255.0, 252 / 255.0);
         },
         outside},
    };
    counted<opengl_cg_image> image = Image(256, 1, COLOR_MODEL_BGRA);
    std::vector<std::uint8_t> back(levels.size());
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        int wrong = 0;
        for (int t = 0; t < 256; ++t) {
            image->CopyFromBuffer(levels.data(), 256 * 4);
            form.run(*image, t);
            image->CopyToBuffer(back.data(), 256 * 4);
            for (int l = 0; l < 256; ++l)
                for (int k = 0; k < 3; ++k)
                    if (back[std::size_t(l) * 4 + std::size_t(k)] != form.host(l, t) && wrong++ < 5)
                        ADD_FAILURE() << "threshold " << t << ", level " << l << ": "
                                      << int(back[std::size_t(l) * 4 + std::size_t(k)]) << " against "
                                      << form.host(l, t);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(OpenGLImage, EachPassReadsWhatThePassBeforeDrew)
{
    counted<opengl_cg_image> a = Image(64, 48);
    counted<opengl_cg_image> b = Image(64, 48);
    Write(*a, Filled(*a, 0.0f, 0.0f, 0.0f, 0.0f));
    Write(*b, Filled(*b, 0.125f, 0.25f, 0.0f, 0.5f));
    for (int i = 0; i < 5; ++i)
        a->Add(b.get());
    a->ThresholdAboveDouble(0.75, 2.0);
    a->Max(b.get());
    EXPECT_EQ(Read(*a), Filled(*a, 0.625f, 2.0f, 0.0f, 2.5f));
}

TEST_F(OpenGLImage, GrayTakesTheWeightsOfTheRedGreenAndBlueTexels)
{
    counted<opengl_cg_image> gray = Image(2, 2);
    counted<opengl_cg_image> source = Image(2, 2);
    const Texels colours = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0.75f, 0.5f};
    Write(*source, colours);
    gray->ConvertToGray(source.get());
    const Texels result = Read(*gray);
    for (std::size_t p = 0; p < 4; ++p) {
        const float* c = &colours[p * 4];
        const double g = 0.212671 * c[0] + 0.715160 * c[1] + 0.072169 * c[2];
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(result[p * 4 + k], g, 1e-5) << "pixel " << p;
        EXPECT_EQ(result[p * 4 + 3], 1.0f);
    }
    EXPECT_EQ(Read(*source), colours);
    EXPECT_EQ(ThrownText([&] { gray->ConvertToGray(nullptr); }), "Invalid type cast.\n");
}

TEST_F(OpenGLImage, ArithmeticRefusesAnotherFormatAndLeavesTheImage)
{
    counted<opengl_cg_image> a = Image(3, 2, COLOR_MODEL_BGRA);
    counted<opengl_cg_image> rgba = Image(3, 2, COLOR_MODEL_RGBA);
    const std::uint32_t texture = a->GetTexture();
    EXPECT_EQ(ThrownText([&] { a->Add(rgba.get()); }), kMismatch);
    EXPECT_EQ(ThrownText([&] { a->Min(Image(3, 3).get()); }), kMismatch);
    EXPECT_EQ(ThrownText([&] { a->Add(nullptr); }), "Invalid type cast.\n");
    EXPECT_EQ(a->GetTexture(), texture);
}

TEST_F(OpenGLImage, BarycentreOfOneLitPixelIsItsCentre)
{
    counted<opengl_cg_image> image = Image(256, 256);
    for (const auto& [i, j] : {std::pair{0, 0}, std::pair{37, 201}, std::pair{255, 255}}) {
        SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
        Texels texels(256 * 256 * 4, 0.0f);
        texels[(std::size_t(j) * 256 + std::size_t(i)) * 4] = 1.0f;
        Write(*image, texels);
        POINT_2D_DOUBLE centre;
        double area = 0;
        image->GetBarycenterAndArea(&centre, &area);
        EXPECT_DOUBLE_EQ(centre.x, i + 0.5);
        EXPECT_DOUBLE_EQ(centre.y, j + 0.5);
        EXPECT_DOUBLE_EQ(area, 1.0);
        // The image keeps its pixels.
        EXPECT_EQ(Read(*image), texels);
    }
}

TEST_F(OpenGLImage, BarycentreOfImagesOfAnyShapeIsTheWeightedSum)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    for (const auto& [width, height] : {std::pair{200, 120}, std::pair{3, 5}, std::pair{1, 1}, std::pair{5, 3}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        counted<opengl_cg_image> image = Image(width, height);
        Texels texels;
        double sum = 0, sx = 0, sy = 0;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                // Quarters: the sums stay exact in floats.
                const float w = std::round(weight(random) * 4.0f) / 4.0f;
                texels.insert(texels.end(), {w, 0.5f, 0.5f, 0.5f});
                sum += w;
                sx += w * (x + 0.5);
                sy += w * (y + 0.5);
            }
        Write(*image, texels);
        POINT_2D_DOUBLE centre;
        double area = 0;
        image->GetBarycenterAndArea(&centre, &area);
        EXPECT_NEAR(area, sum, 1e-3 * sum);
        EXPECT_NEAR(centre.x, sx / sum, 1e-3);
        EXPECT_NEAR(centre.y, sy / sum, 1e-3);
    }
    counted<opengl_cg_image> dark = Image(4, 4);
    Write(*dark, Texels(64, 0.0f));
    POINT_2D_DOUBLE centre;
    double area = 1;
    dark->GetBarycenterAndArea(&centre, &area);
    EXPECT_EQ(area, 0.0);
    EXPECT_TRUE(std::isnan(centre.x));
}

// ---- Drawing into windows ---------------------------------------------------------

// The block is known by its address alone.
const IBlock* BlockAt(std::uintptr_t address) { return reinterpret_cast<const IBlock*>(address); }

constexpr std::uint32_t kUntouched = 0xFF336699;

// A 400 x 300 window's pixels as BGRX words, and the canvas its hook gets.
struct Window {
    Window() : pixels(400 * 300, kUntouched)
    {
        canvas.attach(tqc::draw::ImageView{reinterpret_cast<std::uint8_t*>(pixels.data()), 400, 300, 400 * 4,
                                           tqc::draw::PixelFormat::Bgrx32});
    }
    std::uint32_t At(int x, int y)
    {
        canvas.flush();
        return pixels[std::size_t(y) * 400 + std::size_t(x)] & 0xFFFFFFu;
    }
    bool Untouched()
    {
        canvas.flush();
        for (const std::uint32_t p : pixels)
            if (p != kUntouched)
                return false;
        return true;
    }
    std::vector<std::uint32_t> pixels;
    tqc::draw::CTQImageCanvas canvas;
};

TEST_F(OpenGLImage, DrawsForRegisteredBlocksWithEqualMargins)
{
    gpgpu::CGpgpuWorker& worker = gpgpu::CGpgpuWorker::Module();
    counted<opengl_cg_image> image = Image(32, 24);
    counted<opengl_cg_image> other = Image(32, 24);
    // Red 128, green 64, blue 255.
    Write(*image, Filled(*image, 128 / 255.0f, 64 / 255.0f, 1.0f, 0.0f));
    Write(*other, Filled(*other, 0.0f, 1.0f, 0.0f, 1.0f));
    const IBlock* block = BlockAt(0x1000);
    const ROI_2D_INT source{0, 0, 32, 24};
    const ROI_2D_INT destination{10, 20, 320, 240};
    std::size_t registrations = 99;
    const auto count = [&] { OnWorker([&] { registrations = worker.WindowRegistrations(); }); };
    count();
    const std::size_t before = registrations;

    Window never;
    image->DrawToWindow(block, &never.canvas, source, destination, ORIENTATION_TOP_DOWN);
    EXPECT_TRUE(never.Untouched());

    EXPECT_TRUE(image->AttachWindow(block, nullptr));
    EXPECT_TRUE(image->AttachWindow(block, nullptr));
    count();
    EXPECT_EQ(registrations, before + 1);

    Window window;
    image->DrawToWindow(block, &window.canvas, source, destination, ORIENTATION_TOP_DOWN);
    // A frame of 340 x 280: the destination, black margins of 10 and 20.
    EXPECT_EQ(window.At(10, 20), 0x8040FFu);
    EXPECT_EQ(window.At(329, 259), 0x8040FFu);
    EXPECT_EQ(window.At(9, 20), 0u);
    EXPECT_EQ(window.At(330, 260), 0u);
    EXPECT_EQ(window.At(339, 279), 0u);
    EXPECT_EQ(window.At(340, 100), kUntouched & 0xFFFFFFu);
    EXPECT_EQ(window.At(100, 280), kUntouched & 0xFFFFFFu);

    // The registration is the block's, whichever image made it.
    Window second;
    other->DrawToWindow(block, &second.canvas, source, destination, ORIENTATION_TOP_DOWN);
    EXPECT_EQ(second.At(100, 100), 0x00FF00u);

    // The next operation draws into the module's frame buffer again.
    GLint bound = -1;
    image->Add(other.get());
    OnWorker([&] { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound); });
    EXPECT_EQ(static_cast<std::uint32_t>(bound), image->GetFramebufferObject());
    const Texels sum = Read(*image);
    EXPECT_NEAR(sum[0], 128 / 255.0f, 1e-6);
    EXPECT_NEAR(sum[1], 1.0f + 64 / 255.0f, 1e-6);

    image->DetachWindow(block);
    count();
    EXPECT_EQ(registrations, before);
    Window after;
    other->DrawToWindow(block, &after.canvas, source, destination, ORIENTATION_TOP_DOWN);
    EXPECT_TRUE(after.Untouched());
}

TEST_F(OpenGLImage, DrawsTheSourceRectangleWithTheFirstRowAtTheTop)
{
    counted<opengl_cg_image> image = Image(4, 2);
    // Row 0 blue, row 1 red.
    Write(*image, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1});
    const IBlock* block = BlockAt(0x2000);
    image->AttachWindow(block, nullptr);
    Window window;
    image->DrawToWindow(block, &window.canvas, ROI_2D_INT{0, 0, 4, 2}, ROI_2D_INT{0, 0, 40, 20},
                        ORIENTATION_TOP_DOWN);
    EXPECT_EQ(window.At(20, 2), 0x0000FFu);
    EXPECT_EQ(window.At(20, 17), 0xFF0000u);
    // Only the second row of the source.
    Window lower;
    image->DrawToWindow(block, &lower.canvas, ROI_2D_INT{0, 1, 4, 1}, ROI_2D_INT{0, 0, 40, 20},
                        ORIENTATION_TOP_DOWN);
    EXPECT_EQ(lower.At(20, 2), 0xFF0000u);
    EXPECT_EQ(lower.At(20, 17), 0xFF0000u);
    image->DetachWindow(block);
}

}  // namespace opengl_cg_image_test
