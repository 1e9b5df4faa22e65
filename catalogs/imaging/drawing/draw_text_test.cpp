// The draw text block made by the kernel from the module, on a fixture
// module's image that records the font bitmaps it is asked to make and the
// text it is asked to draw (testing/text_canvas_module.cpp), over fonts
// folders the tests make: the font offered and selected, the rectangle and
// the constant arguments of the drawing call, the font bitmap made again
// only when its settings change, the stored font absent on this machine, and
// an input that draws no text.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/imaging/drawing/testing/drawing_checks.h"
#include "common/files/test_folder.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace draw_text_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr const char* kFontsVariable = "QEV_FONTS_FOLDER";

// A fonts folder holding the files named, named as the fonts folder until
// the end of the test.
class Fonts {
public:
    explicit Fonts(const std::vector<std::string>& files)
    {
        for (const std::string& file : files)
            m_folder.Write(file);
        ::setenv(kFontsVariable, m_folder.Path().c_str(), 1);
    }
    ~Fonts() { ::unsetenv(kFontsVariable); }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The fonts in the order the folder lists them.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            if (entry.path().extension() == ".ttf")
                names.push_back(entry.path().stem().string());
        return names;
    }
    const TestFolder& Folder() const { return m_folder; }

private:
    TestFolder m_folder;
};

// The calls the fixture's canvas records.
class Calls {
public:
    Calls()
    {
        TestKernel();
        void* module = ::dlopen(QEV_DRAWING_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            throw std::runtime_error("the fixture module is not loaded");
        m_count = reinterpret_cast<std::int32_t (*)()>(::dlsym(module, "DrawingFixture_CallCount"));
        m_call = reinterpret_cast<const char* (*)(std::int32_t)>(::dlsym(module, "DrawingFixture_Call"));
        m_clear = reinterpret_cast<void (*)()>(::dlsym(module, "DrawingFixture_ClearCalls"));
        if (!m_count || !m_call || !m_clear)
            throw std::runtime_error("the fixture module lacks its exports");
        m_clear();
    }
    std::vector<std::string> All() const
    {
        std::vector<std::string> calls;
        for (std::int32_t i = 0; i < m_count(); ++i)
            calls.emplace_back(m_call(i));
        return calls;
    }
    std::int32_t Count() const { return m_count(); }
    void Clear() const { m_clear(); }

private:
    std::int32_t (*m_count)() = nullptr;
    const char* (*m_call)(std::int32_t) = nullptr;
    void (*m_clear)() = nullptr;
};

std::string TextOf(IBlock* block, const char* id) { return dynamic_cast<IString&>(*ParameterOf(block, id)).GetValue(); }

bool SetFontSize(IBlock* block, double width, double height)
{
    return SetBaseValue(block, "font_size", "size2d_double",
                        [&](IDatatype* d) { dynamic_cast<ISize2DDouble&>(*d).SetValue(width, height); });
}

// A 640 x 480 canvas of the fixture on the block's input.
IDatatype* FeedCanvas(DrivenBlock& block)
{
    IDatatype* canvas = block.Feed("input", "text_canvas", "drawing_fixture");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(COLOR_MODEL_BGR);
    image.SetPixelModel(PIXEL_MODEL_8U);
    image.SetWidth(640);
    image.SetHeight(480);
    canvas->Init(info.get());
    return canvas;
}

TEST(DrawText, ANewBlockOffersTheFontsInListingOrderAndSelectsTheFirst)
{
    const Fonts fonts({"beta.ttf", "alpha.ttf", "gamma.ttf", "notes.txt", "upper.TTF"});
    const std::vector<std::string> names = fonts.Names();
    ASSERT_EQ(names.size(), 3u);
    DrivenBlock block("draw_text");
    IBlock* b = block.Block();
    EXPECT_EQ(ItemsOf(b, "font_selector"), names);
    EXPECT_EQ(block.GetInt("font_selector"), 0);
    EXPECT_EQ(TextOf(b, "font"), names[0]);
    EXPECT_FALSE(Pins(b).GetParameters()->GetItem("font")->IsEnabled());
    EXPECT_STREQ(Pins(b).GetParameters()->GetItem("font_selector")->GetName(), "Font selctor");
    EXPECT_EQ(TextOf(b, "text"), "Text");
    const ISize2DDouble& size = dynamic_cast<ISize2DDouble&>(*ParameterOf(b, "font_size"));
    EXPECT_EQ(size.GetWidth(), 10.0);
    EXPECT_EQ(size.GetHeight(), 10.0);
    EXPECT_FALSE(block.SetInt("font_selector", 3));
    ASSERT_TRUE(block.SetInt("font_selector", 2));
    EXPECT_EQ(TextOf(b, "font"), names[2]);
    // The order of the pins.
    const std::vector<std::string> order = {
        "text", "coordinates_type", "font_selector", "font", "font_size", "font_bold", "font_italic",
        "font_underlined", "color", "alpha", "strikeout_tickness", "strike_color", "strikeout_alpha", "rect"};
    auto* parameters = Pins(b).GetParameters();
    ASSERT_EQ(parameters->GetCount(), static_cast<std::int32_t>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_STREQ(parameters->GetAt(static_cast<std::int32_t>(i))->GetID(), order[i].c_str());
}

TEST(DrawText, WithoutFontsTheFontStaysEmptyAndNoFontBitmapIsMade)
{
    // A folder without TrueType files, a missing folder, and a file in place of the folder.
    for (const char* folder : {"", "missing", "sans.otf"}) {
        SCOPED_TRACE(folder);
        const Fonts fonts({"sans.otf"});
        if (*folder)
            ::setenv(kFontsVariable, (fonts.Folder() / folder).c_str(), 1);
        const Calls calls;
        DrivenBlock block("draw_text");
        EXPECT_TRUE(ItemsOf(block.Block(), "font_selector").empty());
        EXPECT_EQ(TextOf(block.Block(), "font"), "");
        FeedCanvas(block);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(calls.All(), (std::vector<std::string>{
                                   "text #0 (0,0,0,0) 0 0 (0.5,0.5,0.5,0.5) (0.2,0.2,0.2,0.5) 0 1 1 \"Text\""}));
        // What is missing is said once, with the folder, however many
        // frames follow.
        ASSERT_TRUE(block.Execute());
        const std::string path = *folder ? fonts.Folder() / folder : fonts.Folder().Path();
        EXPECT_EQ(block.messages, (std::vector<std::string>{"2: No font is selected: the fonts folder " + path +
                                                            " holds no TrueType font (.ttf file), so the text is "
                                                            "drawn only where the input datatype has a font of its "
                                                            "own\n"}));
        block.Finish();
    }
}

struct TextCase {
    const char* name;
    std::function<void(IBlock*)> set;
    std::vector<std::string> calls;  // with <font> for the first font's name
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

bool SetRect(IBlock* block, bool pixels, double x, double y, double width, double height, bool null = false)
{
    return SetBaseValue(block, "rect", pixels ? "roi2d_int" : "roi2d_double", [&](IDatatype* d) {
        if (pixels) {
            auto& rect = dynamic_cast<IRoi2DInt&>(*d);
            rect.SetValue(std::int32_t(x), std::int32_t(y), std::int32_t(width), std::int32_t(height));
            rect.SetNull(null);
        } else {
            auto& rect = dynamic_cast<IRoi2DDouble&>(*d);
            rect.SetValue(x, y, width, height);
            rect.SetNull(null);
        }
    });
}
bool SetColor(IBlock* block, const char* id, double red, double green, double blue)
{
    return SetParameter(block, id, "rgbcolor", [&](IDatatype* d) {
        const RGB_COLOR_VALUE value{red, green, blue};
        dynamic_cast<IRGBColor&>(*d).SetValue(&value);
    });
}
bool SetDouble(IBlock* block, const char* id, double value)
{
    return SetParameter(block, id, "double", [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); });
}
bool SetBool(IBlock* block, const char* id, bool value)
{
    return SetParameter(block, id, "bool", [&](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(value); });
}

const std::string kFirstBitmap = "font <font> 10x10 italic=0 bold=0 underlined=0 outline=1 thickness=1 -> #1";

class DrawTextCalls : public ::testing::TestWithParam<TextCase> {};

TEST_P(DrawTextCalls, AskTheDatatypeForTheFontBitmapAndTheText)
{
    const TextCase& c = GetParam();
    const Fonts fonts({"serif.ttf", "mono.ttf"});
    const Calls calls;
    DrivenBlock block("draw_text");
    c.set(block.Block());
    FeedCanvas(block);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    std::vector<std::string> expected;
    for (std::string call : c.calls) {
        if (const auto at = call.find("<font>"); at != std::string::npos)
            call.replace(at, 6, fonts.Names()[0]);
        expected.push_back(call);
    }
    EXPECT_EQ(calls.All(), expected);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextCalls,
    ::testing::Values(
        TextCase{"FractionsOfTheImageTruncated",
                 [](IBlock* b) { ASSERT_TRUE(SetRect(b, false, 0.5, 0.5, 0.25, 0.1)); },
                 {kFirstBitmap, "text #1 (320,240,160,48) 0 0 (0.5,0.5,0.5,0.5) (0.2,0.2,0.2,0.5) 0 1 1 \"Text\""}},
        TextCase{"PixelsAsTheyAre",
                 [](IBlock* b) {
                     ASSERT_TRUE(SetInt(b, "coordinates_type", 1));
                     ASSERT_TRUE(SetRect(b, true, 5, 6, 70, 80));
                 },
                 {kFirstBitmap, "text #1 (5,6,70,80) 0 0 (0.5,0.5,0.5,0.5) (0.2,0.2,0.2,0.5) 0 1 1 \"Text\""}},
        TextCase{"TheNullFlagIsNotConsulted",
                 [](IBlock* b) {
                     ASSERT_TRUE(SetInt(b, "coordinates_type", 1));
                     ASSERT_TRUE(SetRect(b, true, 1, 2, 3, 4, true));
                 },
                 {kFirstBitmap, "text #1 (1,2,3,4) 0 0 (0.5,0.5,0.5,0.5) (0.2,0.2,0.2,0.5) 0 1 1 \"Text\""}},
        TextCase{"ColoursAlphasAndText",
                 [](IBlock* b) {
                     ASSERT_TRUE(SetColor(b, "color", 1.0, 0.25, 0.0));
                     ASSERT_TRUE(SetColor(b, "strike_color", 0.0, 0.0, 1.0));
                     ASSERT_TRUE(SetDouble(b, "alpha", 0.75));
                     ASSERT_TRUE(SetDouble(b, "strikeout_alpha", 1.0));
                     ASSERT_TRUE(SetString(b, "text", "Hello, world"));
                 },
                 {kFirstBitmap, "text #1 (0,0,0,0) 0 0 (1,0.25,0,0.75) (0,0,1,1) 0 1 1 \"Hello, world\""}},
        TextCase{"ThicknessZeroAsksForNoOutline",
                 [](IBlock* b) { ASSERT_TRUE(SetDouble(b, "strikeout_tickness", 0.0)); },
                 {"font <font> 10x10 italic=0 bold=0 underlined=0 outline=0 thickness=0 -> #1",
                  "text #1 (0,0,0,0) 0 0 (0.5,0.5,0.5,0.5) (0.2,0.2,0.2,0.5) 0 1 1 \"Text\""}},
        TextCase{"SizeAndStyle",
                 [](IBlock* b) {
                     ASSERT_TRUE(SetFontSize(b, 12.0, 20.5));
                     ASSERT_TRUE(SetBool(b, "font_bold", true));
                     ASSERT_TRUE(SetBool(b, "font_italic", true));
                     ASSERT_TRUE(SetBool(b, "font_underlined", true));
                     ASSERT_TRUE(SetDouble(b, "strikeout_tickness", 2.5));
                 },
                 {"font <font> 12x20.5 italic=1 bold=1 underlined=1 outline=1 thickness=2.5 -> #1",
                  "text #1 (0,0,0,0) 0 0 (0.5,0.5,0.5,0.5) (0.2,0.2,0.2,0.5) 0 1 1 \"Text\""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawText, AnInputThatDrawsNoTextFailsInitWithItsClassNamed)
{
    const Fonts fonts({"serif.ttf"});
    DrivenBlock block("draw_text");
    IDatatype* image = block.Feed("input", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& layout = dynamic_cast<IImageInitInfo&>(*info.get());
    layout.SetColorModel(COLOR_MODEL_BGR);
    layout.SetWidth(8);
    layout.SetHeight(8);
    image->Init(info.get());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "3: The input datatype \"image\" cannot draw text: it does not offer the IDrawText "
                                      "interface (images of this catalog draw no text)\n");
}

TEST(DrawText, AStoredFontAbsentHereSelectsTheFirstFont)
{
    const Fonts fonts({"serif.ttf", "mono.ttf", "sans.ttf"});
    const std::vector<std::string> names = fonts.Names();
    const TestFolder folder;
    for (const bool absent : {false, true}) {
        SCOPED_TRACE(absent);
        RunningPatch patch;
        IBlock* text = patch.Add("base", "draw_text", "text");
        ASSERT_TRUE(SetInt(text, "font_selector", 2));
        ASSERT_EQ(TextOf(text, "font"), names[2]);
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / (absent ? "absent.qevx" : "present.qevx"),
                                             [&](std::string document) {
                                                 if (!absent)
                                                     return document;
                                                 const std::string stored = "<Value>" + names[2] + "</Value>";
                                                 const std::size_t at = document.find(stored);
                                                 EXPECT_NE(at, std::string::npos);
                                                 return document.replace(at, stored.size(), "<Value>elsewhere</Value>");
                                             });
        IBlock* block = Labelled(*loaded.get(), "text");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ParameterInt(block, "font_selector"), absent ? 0 : 2);
        EXPECT_EQ(TextOf(block, "font"), absent ? names[0] : names[2]);
        EXPECT_EQ(ItemsOf(block, "font_selector"), names);
    }
}

// While the patch runs, a change of the style alone keeps the font bitmap;
// a change of the size or of the font makes a new one with every setting.
TEST(DrawText, WhileRunningTheFontBitmapIsMadeAgainOnlyForANewSizeOrFont)
{
    const Fonts fonts({"serif.ttf", "mono.ttf"});
    const std::vector<std::string> names = fonts.Names();
    const Calls calls;
    RunningPatch patch;
    IBlock* source = patch.Add("drawing_fixture", "text_canvas_source", "source");
    IBlock* text = patch.Add("base", "draw_text", "text");
    patch.Link(source, "output", text, "input");
    ASSERT_TRUE(patch.Start());
    const auto drawnWith = [&](const std::string& bitmap) {
        return RunningPatch::WaitFor([&] {
            const std::vector<std::string> all = calls.All();
            return !all.empty() && all.back().rfind("text " + bitmap + " ", 0) == 0;
        });
    };
    ASSERT_TRUE(drawnWith("#1"));
    ASSERT_TRUE(SetBool(text, "font_bold", true));
    ASSERT_TRUE(SetDouble(text, "strikeout_tickness", 0.0));
    const std::int32_t before = calls.Count();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return calls.Count() > before + 2; }));
    ASSERT_TRUE(drawnWith("#1"));
    ASSERT_TRUE(SetFontSize(text, 16.0, 16.0));
    ASSERT_TRUE(drawnWith("#2"));
    ASSERT_TRUE(SetInt(text, "font_selector", 1));
    ASSERT_TRUE(drawnWith("#3"));
    patch.Stop();
    std::vector<std::string> fontCalls;
    for (const std::string& call : calls.All())
        if (call.rfind("font ", 0) == 0)
            fontCalls.push_back(call);
    EXPECT_EQ(fontCalls, (std::vector<std::string>{
                             "font " + names[0] + " 10x10 italic=0 bold=0 underlined=0 outline=1 thickness=1 -> #1",
                             "font " + names[0] + " 16x16 italic=0 bold=1 underlined=0 outline=0 thickness=0 -> #2",
                             "font " + names[1] + " 16x16 italic=0 bold=1 underlined=0 outline=0 thickness=0 -> #3"}));
}

}  // namespace draw_text_test
