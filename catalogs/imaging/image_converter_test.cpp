// The image converter made by the kernel from the module: its worked
// examples, every combo value against the image datatype's own conversion of
// the same frame, and the older stored signatures it rebuilds, each written
// to a patch file by the patch storage and loaded again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace image_converter_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

// The colour model's name as the messages give it.
std::string ColorModelText(std::int32_t code)
{
    switch (code) {
    case COLOR_MODEL_ARGB: return "ARGB";
    case COLOR_MODEL_ABGR: return "ABGR";
    default: return std::to_string(code);
    }
}

struct Format {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t width;
    std::int32_t height;
};

Held<IDatatypeInitInfo> ImageInitInfo(const Format& format)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(format.colorModel);
    image.SetPixelModel(format.pixelModel);
    image.SetWidth(format.width);
    image.SetHeight(format.height);
    return info;
}

// The image initialised to the format, its bytes random.
void Fill(IDatatype* image, const Format& format, unsigned seed)
{
    image->Init(ImageInitInfo(format).get());
    auto& memory = dynamic_cast<IMemoryBuffer&>(*image);
    auto* bytes = static_cast<std::uint8_t*>(memory.GetBuffer());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 255);
    for (std::uint32_t i = 0; i < memory.GetSize(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value(random));
    // Floats within 0..1, as the image datatype's own tests make them.
    if (format.pixelModel == PIXEL_MODEL_32F) {
        auto* floats = reinterpret_cast<float*>(bytes);
        for (std::uint32_t i = 0; i < memory.GetSize() / 4; ++i)
            floats[i] = static_cast<float>(value(random)) / 255.0f;
    }
}

// The combo layout of a block's parameter (null when it has none).
IComboDatatypeLayout* ComboOf(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    return layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
}

IImage& Image(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

ROI_2D_INT RequestedRoi(IDatatype* image)
{
    ROI_2D_INT roi{};
    dynamic_cast<IImageRoi&>(*image).GetRequestedRoi(&roi);
    return roi;
}

// The number of bytes of the two images' pixels that differ; -1 when their
// formats differ (images of models that are not subsampled).
long DifferingBytes(IDatatype* a, IDatatype* b)
{
    IImage& first = Image(a);
    IImage& second = Image(b);
    if (first.GetColorModel() != second.GetColorModel() || first.GetPixelModel() != second.GetPixelModel() ||
        first.GetWidth() != second.GetWidth() || first.GetHeight() != second.GetHeight())
        return -1;
    const auto& bufferA = dynamic_cast<IMemoryBuffer&>(*a);
    const auto& bufferB = dynamic_cast<IMemoryBuffer&>(*b);
    const std::int32_t rows = first.GetHeight();
    const std::int32_t rowBytes = first.GetWidth() * first.GetChannelCount() * first.GetBitsPerChannel() / 8;
    long differing = 0;
    for (std::int32_t y = 0; y < rows; ++y) {
        const auto* rowA = static_cast<const std::uint8_t*>(bufferA.GetBuffer()) + std::ptrdiff_t(y) * first.GetStep();
        const auto* rowB = static_cast<const std::uint8_t*>(bufferB.GetBuffer()) + std::ptrdiff_t(y) * second.GetStep();
        for (std::int32_t i = 0; i < rowBytes; ++i)
            differing += rowA[i] != rowB[i];
    }
    return differing;
}

// A converter driven by the test, its output linked to a second converter in
// a patch that does not run, so that the output has a reader.
class LinkedConverter {
public:
    LinkedConverter()
    {
        m_patch.Patch().AddBlock(block.Block(), "converter");
        IBlock* reader = m_patch.Add("base", "image_converter", "reader");
        m_patch.Link(block.Block(), "output", reader, "input");
    }
    // A frame of the format on the input.
    IDatatype* Feed(const Format& format, unsigned seed = 7)
    {
        IDatatype* input = block.Feed("input", "image", "base");
        Fill(input, format, seed);
        return input;
    }
    bool SetSize(std::int32_t width, std::int32_t height)
    {
        Held<IDatatype> size(Services().CreateDatatype("base", "size2d_int"));
        dynamic_cast<ISize2DInt&>(*size.get()).SetValue(width, height);
        return block.Operations().SetParameterValue(Pins(block.Block()).GetParameters()->GetItem("size"), size.get());
    }
    IDatatype* Output() const { return block.Output("output"); }

    DrivenBlock block{"image_converter"};

private:
    RunningPatch m_patch;
};

TEST(ImageConverter, DeclaresItsPinsWithTheirDefaults)
{
    DrivenBlock block("image_converter");
    IBlockSignatureOperations& pins = Pins(block.Block());
    IInputPinSignature* input = pins.GetInputs()->GetItem("input");
    EXPECT_STREQ(input->GetName(), "Input image");
    EXPECT_TRUE(input->GetRequiredInterfaces()->Contains("base", "image_conversion"));
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output")->GetInheritedId(), "input");
    const struct {
        const char* id;
        std::int32_t value;
        std::int32_t items;
        const char* name;
    } parameters[] = {{"color_model", 0, 18, "Color model"},
                      {"pixel_model", 0, 5, "Pixel model"},
                      {"letterbox_mode", 0, 16, "LetterBox Mode"},
                      {"interpolation", 1, 3, "Interpolation"}};
    for (const auto& p : parameters) {
        SCOPED_TRACE(p.id);
        EXPECT_EQ(block.GetInt(p.id), p.value);
        EXPECT_STREQ(pins.GetParameters()->GetItem(p.id)->GetName(), p.name);
        IComboDatatypeLayout* combo = ComboOf(block.Block(), p.id);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetItemCount(), p.items);
    }
    IComboDatatypeLayout* colors = ComboOf(block.Block(), "color_model");
    ASSERT_NE(colors, nullptr);
    const char* const items[] = {"Same as input", "BW",   "RGB",  "BGR",  "YUV",  "YUYV", "UYVY", "I420", "YV12",
                                 "HSV",           "RGBA", "BGRA", "YUVA", "HSVA", "ARGB", "ABGR", "AYUV", "AHSV"};
    for (int i = 0; i < 18; ++i)
        EXPECT_STREQ(colors->GetItem(i), items[i]) << i;
    EXPECT_FALSE(pins.GetParameters()->GetItem("color_model")->IsRunTime());
    EXPECT_FALSE(pins.GetParameters()->GetItem("size")->IsRunTime());
    EXPECT_TRUE(pins.GetParameters()->GetItem("interpolation")->IsRunTime());
    EXPECT_STREQ(pins.GetParameters()->GetItem("preserve_roi")->GetName(), "Preserve ROI");
    const auto& size = dynamic_cast<ISize2DInt&>(*pins.GetParameters()->GetItem("size")->GetDatatype());
    EXPECT_EQ(size.GetWidth(), 0);
    EXPECT_EQ(size.GetHeight(), 0);
    EXPECT_FALSE(dynamic_cast<IBool&>(*pins.GetParameters()->GetItem("preserve_roi")->GetDatatype()).GetValue());
}

// The worked examples: the settings, the input and what the output must be.
TEST(ImageConverter, WorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t colorModel;
        SIZE_2D_INT size;
        bool preserveRoi;
        Format input;
        ROI_2D_INT inputRoi;
        Format output;
        ROI_2D_INT outputRoi;
        ROI_2D_INT previousOutputRoi = {0, 0, 0, 0};  // what an earlier frame left on the output, if set
        // The image datatype converts into no model with alpha first: the
        // output has the format, the failure is posted, the times stay.
        const char* error = nullptr;
    };
    const Format bgr{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 320, 240};
    const ROI_2D_INT whole{0, 0, 0, 0};  // no ROI set
    const Case cases[] = {
        {"defaults copy", 0, {0, 0}, false, bgr, whole, bgr, {0, 0, 320, 240}},
        {"value 10 is RGBA", 10, {0, 0}, false, bgr, whole, {COLOR_MODEL_RGBA, 0, 320, 240}, {0, 0, 320, 240}},
        {"value 11 is BGRA", 11, {0, 0}, false, bgr, whole, {COLOR_MODEL_BGRA, 0, 320, 240}, {0, 0, 320, 240}},
        {"value 14 is ARGB", 14, {0, 0}, false, bgr, whole, {COLOR_MODEL_ARGB, 0, 320, 240}, {0, 0, 320, 240},
         whole, "3: Invalid color model"},
        {"value 15 is ABGR", 15, {0, 0}, false, bgr, whole, {COLOR_MODEL_ABGR, 0, 320, 240}, {0, 0, 320, 240},
         whole, "3: Invalid color model"},
        {"one dimension kept", 0, {640, 0}, false, bgr, whole, {COLOR_MODEL_BGR, 0, 640, 240}, {0, 0, 640, 240}},
        {"ROI scaled", 0, {640, 480}, true, bgr, {10, 20, 100, 50}, {COLOR_MODEL_BGR, 0, 640, 480},
         {20, 40, 200, 100}},
        {"ROI through fractions", 0, {0, 0}, true, {COLOR_MODEL_BGR, 0, 49, 30}, {1, 3, 20, 10},
         {COLOR_MODEL_BGR, 0, 49, 30}, {0, 3, 20, 10}},
        {"ROI copied at the same size", 0, {49, 30}, true, {COLOR_MODEL_BGR, 0, 49, 30}, {1, 3, 20, 10},
         {COLOR_MODEL_BGR, 0, 49, 30}, {1, 3, 20, 10}},
        {"ROI not preserved", 0, {0, 0}, false, bgr, whole, bgr, {0, 0, 320, 240}, {10, 20, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedConverter converter;
        ASSERT_TRUE(converter.block.SetInt("color_model", c.colorModel));
        ASSERT_TRUE(converter.SetSize(c.size.width, c.size.height));
        ASSERT_TRUE(converter.block.SetBool("preserve_roi", c.preserveRoi));
        IDatatype* input = converter.Feed(c.input);
        if (c.inputRoi.width > 0)
            dynamic_cast<IImageRoi&>(*input).SetRoi(c.inputRoi);
        input->SetPresentationTime(1234);
        input->SetMediaTime(99);
        input->SetDuration(40);
        input->SetMediaDuration(41);
        ASSERT_TRUE(converter.block.Start());
        if (c.previousOutputRoi.width > 0)
            dynamic_cast<IImageRoi&>(*converter.Output()).SetRoi(c.previousOutputRoi);
        const TIME created = Renew(input);
        ASSERT_TRUE(converter.block.Execute());
        IDatatype* output = converter.Output();
        ASSERT_NE(output, nullptr);
        IImage& image = Image(output);
        EXPECT_EQ(image.GetColorModel(), c.output.colorModel);
        EXPECT_EQ(image.GetPixelModel(), c.output.pixelModel);
        EXPECT_EQ(image.GetWidth(), c.output.width);
        EXPECT_EQ(image.GetHeight(), c.output.height);
        EXPECT_EQ(RequestedRoi(output), c.outputRoi);
        if (c.error) {
            // Said once at Init, with the pair; then the datatype's failure.
            ASSERT_EQ(converter.block.messages.size(), 2u);
            EXPECT_EQ(converter.block.messages[0].rfind("2: The colour model " + ColorModelText(c.output.colorModel) +
                                                            " cannot be made of a BGR picture (Invalid color model)",
                                                        0),
                      0u)
                << converter.block.messages[0];
            EXPECT_EQ(converter.block.messages[1], c.error);
            EXPECT_NE(output->GetCreationTime(), created);
            continue;
        }
        EXPECT_EQ(output->GetCreationTime(), created);
        EXPECT_EQ(output->GetPresentationTime(), 1234);
        EXPECT_EQ(output->GetDuration(), 40);
        EXPECT_EQ(output->GetMediaTime(), 99);
        EXPECT_EQ(output->GetMediaDuration(), 41);
        if (c.colorModel == 0 && c.size.width == 0 && c.size.height == 0 && c.inputRoi.width == 0) {
            EXPECT_EQ(DifferingBytes(output, input), 0);
        }
        EXPECT_TRUE(converter.block.messages.empty()) << ::testing::PrintToString(converter.block.messages);
    }
}

TEST(ImageConverter, AnOutputWithoutReadersIsLeftUntouched)
{
    DrivenBlock block("image_converter");
    IDatatype* input = block.Feed("input", "image", "base");
    Fill(input, {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 16, 8}, 3);
    ASSERT_TRUE(block.Start());
    IDatatype* output = block.Output("output");
    ASSERT_NE(output, nullptr);
    const TIME before = output->GetCreationTime();
    Renew(input);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(output->GetCreationTime(), before);
    EXPECT_FALSE(output->IsEqual(input));
}

// One setting of the converter against the image datatype's own conversion
// of the same frame into an image of the format the setting selects: the same
// pixels, or the same failure posted as an Error.
struct Setting {
    const char* parameter;
    std::int32_t value;
    Format input;
    Format expected;  // colour model NONE: the conversion is refused
    std::int32_t interpolation = 1;
    std::int32_t letterbox = 0;
};

void ExpectLikeTheDatatype(const Setting& s)
{
    SCOPED_TRACE(std::string(s.parameter) + " " + std::to_string(s.value));
    LinkedConverter converter;
    ASSERT_TRUE(converter.block.SetInt(s.parameter, s.value));
    if (std::string(s.parameter) != "interpolation") {
        ASSERT_TRUE(converter.block.SetInt("interpolation", s.interpolation));
    }
    ASSERT_TRUE(converter.block.SetInt("letterbox_mode", s.letterbox));
    if (s.input.width != s.expected.width || s.input.height != s.expected.height) {
        ASSERT_TRUE(converter.SetSize(s.expected.width, s.expected.height));
    }
    IDatatype* input = converter.Feed(s.input, 11);
    ASSERT_TRUE(converter.block.Start());
    Renew(input);
    ASSERT_TRUE(converter.block.Execute());
    IDatatype* output = converter.Output();
    EXPECT_EQ(Image(output).GetColorModel(), s.expected.colorModel);
    EXPECT_EQ(Image(output).GetPixelModel(), s.expected.pixelModel);

    Held<IDatatype> reference(Services().CreateDatatype("base", "image"));
    reference->Init(ImageInitInfo(s.expected).get());
    std::string failure;
    try {
        dynamic_cast<IImageConversion&>(*reference.get())
            .ConvertFrom(input, static_cast<EInterpolation>(s.interpolation), ALGORITHM_ACCURATE, s.letterbox);
    } catch (const IException& e) {
        failure = e.GetDescription();
    }
    if (failure.empty()) {
        EXPECT_TRUE(output->IsEqual(reference.get()));
        EXPECT_TRUE(converter.block.messages.empty()) << ::testing::PrintToString(converter.block.messages);
    } else {
        // The pair is said to fail at Init, and then fails.
        ASSERT_EQ(converter.block.messages.size(), 2u) << failure;
        EXPECT_EQ(converter.block.messages[0].rfind("2: The colour model ", 0), 0u) << converter.block.messages[0];
        EXPECT_EQ(converter.block.messages[1], "3: " + failure);
    }
}

TEST(ImageConverter, EveryColourModelValueConvertsAsTheImageDatatypeDoes)
{
    const std::int32_t codes[] = {COLOR_MODEL_BGR,  COLOR_MODEL_BW,   COLOR_MODEL_RGB,  COLOR_MODEL_BGR,
                                  COLOR_MODEL_YUV,  COLOR_MODEL_YUYV, COLOR_MODEL_UYVY, COLOR_MODEL_I420,
                                  COLOR_MODEL_YV12, COLOR_MODEL_HSV,  COLOR_MODEL_RGBA, COLOR_MODEL_BGRA,
                                  COLOR_MODEL_YUVA, COLOR_MODEL_HSVA, COLOR_MODEL_ARGB, COLOR_MODEL_ABGR,
                                  COLOR_MODEL_AYUV, COLOR_MODEL_AHSV};
    for (const std::int32_t source : {COLOR_MODEL_BGR, COLOR_MODEL_RGBA})
        for (std::int32_t value = 0; value < 18; ++value) {
            const Format input{source, PIXEL_MODEL_8U, 32, 16};
            Format expected = input;
            expected.colorModel = value == 0 ? source : codes[value];
            ExpectLikeTheDatatype({"color_model", value, input, expected});
        }
}

// Every colour model item on an 8-bit BGR picture: made and then saved as
// Write Image saves it (the image's own file writer), or said at Init to be
// a pair the image datatype refuses, whose frames then fail. UYVY was once
// refused at each frame; I420 and YV12 were left black, and a YV12 picture
// could not be saved; I420 is made of BGR.
TEST(ImageConverter, EveryColourModelItemOfABgrPictureIsMadeAndSavedOrSaidToBeRefused)
{
    const char* const names[] = {"", "BW", "RGB", "BGR", "YUV", "YUYV", "UYVY", "I420", "YV12", "HSV",
                                 "RGBA", "BGRA", "YUVA", "HSVA", "ARGB", "ABGR", "AYUV", "AHSV"};
    const std::int32_t codes[] = {COLOR_MODEL_NONE, COLOR_MODEL_BW,   COLOR_MODEL_RGB,  COLOR_MODEL_BGR,
                                  COLOR_MODEL_YUV,  COLOR_MODEL_YUYV, COLOR_MODEL_UYVY, COLOR_MODEL_I420,
                                  COLOR_MODEL_YV12, COLOR_MODEL_HSV,  COLOR_MODEL_RGBA, COLOR_MODEL_BGRA,
                                  COLOR_MODEL_YUVA, COLOR_MODEL_HSVA, COLOR_MODEL_ARGB, COLOR_MODEL_ABGR,
                                  COLOR_MODEL_AYUV, COLOR_MODEL_AHSV};
    // What the image datatype does not make of BGR: YV12 planes and the
    // models with alpha first.
    const std::set<std::int32_t> refused = {COLOR_MODEL_YV12, COLOR_MODEL_ARGB, COLOR_MODEL_ABGR, COLOR_MODEL_AYUV,
                                            COLOR_MODEL_AHSV};
    const TestFolder folder;
    for (std::int32_t value = 1; value < 18; ++value) {
        SCOPED_TRACE(names[value]);
        LinkedConverter converter;
        ASSERT_TRUE(converter.block.SetInt("color_model", value));
        IDatatype* input = converter.Feed({COLOR_MODEL_BGR, PIXEL_MODEL_8U, 32, 16});
        const std::int32_t model = codes[value];
        ASSERT_TRUE(converter.block.Start());
        Renew(input);
        ASSERT_TRUE(converter.block.Execute());
        if (refused.count(model) != 0) {
            EXPECT_EQ(converter.block.messages,
                      (std::vector<std::string>{"2: The colour model " + std::string(names[value]) +
                                                    " cannot be made of a BGR picture (Invalid color model): every "
                                                    "frame will fail\n",
                                                "3: Invalid color model"}));
            continue;
        }
        EXPECT_TRUE(converter.block.messages.empty()) << ::testing::PrintToString(converter.block.messages);
        EXPECT_EQ(Image(converter.Output()).GetColorModel(), model);
        const std::string path = folder / (std::string(names[value]) + ".png");
        std::string failure;
        try {
            dynamic_cast<IImageExchangeFormat&>(*converter.Output()).SaveToFile(-1, 0.9, path.c_str());
        } catch (const IException& e) {
            failure = e.GetDescription();
        }
        EXPECT_EQ(failure, "");
        EXPECT_GT(std::filesystem::file_size(path), 0u);
    }
}

TEST(ImageConverter, EveryPixelModelValueConvertsAsTheImageDatatypeDoes)
{
    for (const std::int32_t source : {PIXEL_MODEL_8U, PIXEL_MODEL_32F})
        for (std::int32_t value = 0; value < 5; ++value) {
            const Format input{COLOR_MODEL_BGR, source, 32, 16};
            Format expected = input;
            expected.pixelModel = value == 0 ? source : value - 1;
            ExpectLikeTheDatatype({"pixel_model", value, input, expected});
        }
}

TEST(ImageConverter, EveryInterpolationAndLetterboxResizesAsTheImageDatatypeDoes)
{
    const Format input{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 40, 30};
    for (const Format& expected : {Format{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 20, 15},
                                   Format{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 80, 60}})
        for (std::int32_t value = 0; value < 3; ++value)
            ExpectLikeTheDatatype({"interpolation", value, input, expected, value});
    for (const std::int32_t letterbox : {1, 6, 15})
        ExpectLikeTheDatatype(
            {"letterbox_mode", letterbox, input, {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 64}, 1, letterbox});
}

// ---- Stored signatures ------------------------------------------------------------

IBlockSignatureOperations& StoredPins(IBlock* block) { return Pins(block); }

void AddStoredParameter(IBlock* block, const char* id, const char* classID, std::int32_t value)
{
    IParameterPinSignature* parameter =
        StoredPins(block).AddParameterEx(id, id, "", "kernel", classID, "", "", nullptr, 0);
    ASSERT_NE(parameter, nullptr) << id;
    if (auto* number = dynamic_cast<IInt*>(parameter->GetDatatype()))
        number->SetValue(value);
    else
        dynamic_cast<IBool&>(*parameter->GetDatatype()).SetValue(value != 0);
}

// The converter, its stored signature changed by the function, saved in a
// patch file and loaded again; whether it reported a rebuild for
// "InitInstance", and the block loaded.
struct Loaded {
    Held<IPatch> patch;
    IBlock* block = nullptr;
    bool rebuilt = false;
    std::string log;  // what the kernel logged while loading
};

Loaded SaveAndLoad(const TestFolder& folder, const std::string& name, const std::function<void(IBlock*)>& change)
{
    RunningPatch patch;
    IBlock* converter = patch.Add("base", "image_converter", "converter");
    change(converter);
    const std::filesystem::path log = std::filesystem::path(KernelFolder().Path()) / "log";
    const auto before = tqc::testing::ReadLogFiles(log);
    Loaded loaded;
    loaded.patch = SavedAndLoaded(patch.Patch(), folder / name);
    loaded.block = Labelled(*loaded.patch.get(), "converter");
    loaded.log = tqc::testing::LoggedSince(log, before);
    loaded.rebuilt = loaded.log.find("InitInstance") != std::string::npos;
    return loaded;
}

SIZE_2D_INT SizeOf(IBlock* block)
{
    const auto& size = dynamic_cast<ISize2DInt&>(*Pins(block).GetParameters()->GetItem("size")->GetDatatype());
    return {size.GetWidth(), size.GetHeight()};
}

TEST(StoredImageConverter, OlderSignaturesAreRebuiltWithTheirSettingsCarried)
{
    struct Case {
        const char* name;
        std::function<void(IBlock*)> change;
        bool rebuilt;
        std::int32_t colorModel;
        std::int32_t letterbox;
        SIZE_2D_INT size;
    };
    const auto without = [](const char* id) {
        return [id](IBlock* b) { ASSERT_NE(StoredPins(b).RemoveParameter(id), nullptr) << id; };
    };
    const Case cases[] = {
        {"current", [](IBlock* b) { ASSERT_TRUE(SetInt(b, "color_model", 5)); }, false, 5, 0, {0, 0}},
        {"keep_aspect_ratio true",
         [&](IBlock* b) {
             without("letterbox_mode")(b);
             AddStoredParameter(b, "keep_aspect_ratio", "bool", 1);
         },
         true, 0, 1, {0, 0}},
        {"keep_aspect_ratio false",
         [&](IBlock* b) {
             without("letterbox_mode")(b);
             AddStoredParameter(b, "keep_aspect_ratio", "bool", 0);
         },
         true, 0, 0, {0, 0}},
        {"width and height",
         [&](IBlock* b) {
             ASSERT_TRUE(SetInt(b, "color_model", 3));
             without("size")(b);
             AddStoredParameter(b, "width", "int", 320);
             AddStoredParameter(b, "height", "int", 240);
         },
         true, 3, 0, {320, 240}},
        {"width alone",
         [&](IBlock* b) {
             without("size")(b);
             AddStoredParameter(b, "width", "int", 320);
         },
         true, 0, 0, {320, 0}},
        {"sizes without preserve_roi",
         [&](IBlock* b) {
             without("size")(b);
             without("preserve_roi")(b);
             AddStoredParameter(b, "width", "int", 320);
             AddStoredParameter(b, "height", "int", 240);
         },
         true, 0, 0, {0, 0}},
        {"no required interface",
         [](IBlock* b) {
             StoredPins(b).GetInputs()->GetItem("input")->GetRequiredInterfaces()->Remove("base",
                                                                                         "image_conversion");
             ASSERT_TRUE(SetInt(b, "letterbox_mode", 4));
         },
         true, 0, 4, {0, 0}},
        {"has_alpha with RGB",
         [](IBlock* b) {
             ASSERT_TRUE(SetInt(b, "color_model", 2));
             AddStoredParameter(b, "has_alpha", "int", 1);
         },
         true, 10, 0, {0, 0}},
        {"has_alpha with HSV",
         [](IBlock* b) {
             ASSERT_TRUE(SetInt(b, "color_model", 9));
             AddStoredParameter(b, "has_alpha", "int", 1);
         },
         true, 13, 0, {0, 0}},
        {"has_alpha 0",
         [](IBlock* b) {
             ASSERT_TRUE(SetInt(b, "color_model", 2));
             AddStoredParameter(b, "has_alpha", "int", 0);
         },
         true, 2, 0, {0, 0}},
        {"has_alpha with BW",
         [](IBlock* b) {
             ASSERT_TRUE(SetInt(b, "color_model", 1));
             AddStoredParameter(b, "has_alpha", "int", 1);
         },
         true, 1, 0, {0, 0}},
        {"a colour combo of 17 items",
         [](IBlock* b) {
             ASSERT_TRUE(SetInt(b, "color_model", 7));
             ComboOf(b, "color_model")->SetItemCount(17);
         },
         true, 7, 0, {0, 0}},
    };
    const TestFolder folder;
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = SaveAndLoad(folder, "converter" + std::to_string(++file) + ".qevx", c.change);
        ASSERT_NE(loaded.block, nullptr);
        EXPECT_EQ(loaded.rebuilt, c.rebuilt) << loaded.log;
        if (std::string(c.name).rfind("keep_aspect_ratio", 0) == 0) {
            EXPECT_NE(loaded.log.find("Wrong signature: unexpected keep_aspect_ratio"), std::string::npos)
                << loaded.log;
        }
        IBlockSignatureOperations& pins = Pins(loaded.block);
        for (const char* id : {"keep_aspect_ratio", "width", "height", "has_alpha"})
            EXPECT_FALSE(pins.GetParameters()->Contains(id)) << id;
        for (const char* id : {"color_model", "pixel_model", "size", "letterbox_mode", "preserve_roi", "interpolation"})
            EXPECT_TRUE(pins.GetParameters()->Contains(id)) << id;
        EXPECT_EQ(ParameterInt(loaded.block, "color_model"), c.colorModel);
        EXPECT_EQ(ParameterInt(loaded.block, "letterbox_mode"), c.letterbox);
        const SIZE_2D_INT size = SizeOf(loaded.block);
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
        IComboDatatypeLayout* colors = ComboOf(loaded.block, "color_model");
        ASSERT_NE(colors, nullptr);
        EXPECT_EQ(colors->GetItemCount(), 18);
        EXPECT_TRUE(pins.GetInputs()->GetItem("input")->GetRequiredInterfaces()->Contains("base",
                                                                                          "image_conversion"));
    }
}

}  // namespace image_converter_test
