// StringDisplay made by the kernel: its lines, document size, alignment and
// redraw events, drawn into an offscreen canvas that keeps its text runs; the
// zoomed font made again only on a change; the display texts in both
// languages.
#include "catalogs/system/display/string_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "catalogs/system/display/display_test_canvas.h"
#include "catalogs/system/display/zoomed_font.h"
#include "catalogs/system/system_messages.h"
#include "qev/IBlockLayoutOperations.h"
#include "sdk/testing/catalog_kernel.h"

namespace string_display_test {

using namespace Qev;
using namespace Qev::testing;

// The redraws and document-size changes a block fires.
class Events final : public IKernelEventDispatcher::IOwnerDrawnAreaChangedCallback,
                     public IKernelEventDispatcher::IDocumentSizeChangedCallback {
public:
    explicit Events(IBlock* block) : m_block(block)
    {
        Dispatcher().RegisterOwnerDrawnAreaChangedCallback(block, this);
        Dispatcher().RegisterDocumentSizeChangedCallback(block, this);
    }
    ~Events()
    {
        Dispatcher().UnregisterOwnerDrawnAreaChangedCallback(m_block, this);
        Dispatcher().UnregisterDocumentSizeChangedCallback(m_block, this);
    }
    void OnOwnerDrawnAreaChanged(const IObject*) override { ++redraws; }
    void OnDocumentSizeChanged(const IObject*) override { ++resizes; }
    // The engine's thread fires them while a patch runs.
    std::atomic<int> redraws = 0;
    std::atomic<int> resizes = 0;

private:
    IBlock* m_block;
};

bool SetFont(DrivenBlock& block, const char* id, double height, double width)
{
    return block.SetValue(id, "font", nullptr, [=](IDatatype* d) {
        FONT_VALUE font{};
        font.height = height;
        font.width = width;
        std::strcpy(font.faceName, "Arial");
        dynamic_cast<IFont&>(*d).SetValue(&font);
    });
}

TEST(StringDisplay, TextsAreSplitIntoTheLinesDrawnUpToTheNumberOfLines)
{
    struct Case {
        const char* text;
        std::int32_t lines;
        std::vector<std::string> drawn;
    } cases[] = {
        {"a\r\n", 5, {"a", ""}},
        {"a\n\nb", 5, {"a", "b"}},
        {"a\nb\nc", 1, {"a"}},
        {"\r\nx", 5, {"", "x"}},
        {"", 5, {""}},
        {"t\tu", 5, {"t        u"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DrivenBlock display("string_display", "system");
        ASSERT_TRUE(display.SetInt("number_of_lines", c.lines));
        display.FeedString("string", c.text);
        ASSERT_TRUE(display.Start());
        display.FeedString("string", c.text);
        ASSERT_TRUE(display.Execute());
        const SIZE document = display.Operations().GetDocumentSize();
        // At twice the document's size: lines 2 x 20 pixels apart.
        RecordingCanvas canvas(int(document.cx) * 2, int(document.cy) * 2);
        canvas.Draw(display.Block(), {0, 0, double(document.cx), double(document.cy)});
        EXPECT_EQ(canvas.Texts(), c.drawn);
        for (std::size_t i = 0; i < canvas.runs.size(); ++i)
            EXPECT_DOUBLE_EQ(canvas.runs[i].anchor.y, 40.0 * double(i));
        display.Finish();
    }
}

TEST(StringDisplay, TheDocumentIsMadeOfCharacterCellsOfTheFont)
{
    struct Case {
        double height, width;
        std::int32_t columns, lines;
        SIZE document;
    } cases[] = {
        {0, 0, 20, 1, {200, 16}},  {16, 0, 20, 1, {200, 16}}, {20, 10, 20, 1, {200, 20}},
        {0, 8, 3, 2, {24, 24}},    {-24, 0, 2, 3, {30, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        DrivenBlock display("string_display", "system");
        ASSERT_TRUE(SetFont(display, "font", c.height, c.width));
        ASSERT_TRUE(display.SetInt("number_of_columns", c.columns));
        ASSERT_TRUE(display.SetInt("number_of_lines", c.lines));
        EXPECT_EQ(display.Operations().GetDocumentSize().cx, c.document.cx);
        EXPECT_EQ(display.Operations().GetDocumentSize().cy, c.document.cy);
    }
}

TEST(StringDisplay, LinesArePlacedByTheAlignmentAndPaintedInTheColours)
{
    for (std::int32_t alignment : {0, 1, 2}) {
        SCOPED_TRACE(alignment);
        DrivenBlock display("string_display", "system");
        ASSERT_TRUE(display.SetInt("aligment", alignment));
        ASSERT_TRUE(display.SetValue("color", "rgbcolor", nullptr, [](IDatatype* d) {
            const RGB_COLOR_VALUE red{1, 0, 0};
            dynamic_cast<IRGBColor&>(*d).SetValue(&red);
        }));
        ASSERT_TRUE(display.SetValue("background_color", "rgbcolor", nullptr, [](IDatatype* d) {
            const RGB_COLOR_VALUE blue{0, 0, 1};
            dynamic_cast<IRGBColor&>(*d).SetValue(&blue);
        }));
        display.FeedString("string", "Hello");
        ASSERT_TRUE(display.Start());
        display.FeedString("string", "Hello");
        ASSERT_TRUE(display.Execute());
        RecordingCanvas canvas(200, 20);
        canvas.Draw(display.Block(), {0, 0, 200, 20});
        ASSERT_EQ(canvas.runs.size(), 1u);
        const double width = canvas.measureText("Hello", canvas.runs[0].font, -1).width;
        const double expected[] = {0, (200 - width) / 2, 200 - width};
        EXPECT_DOUBLE_EQ(canvas.runs[0].anchor.x, expected[alignment]);
        // The background over the area, the text in red inside its run.
        EXPECT_EQ(canvas.At(alignment == 0 ? 199 : 0, 0),
                  (std::array<std::uint8_t, 3>{0, 0, 255}));
        int red = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = int(expected[alignment]); x < int(expected[alignment] + width); ++x)
                red += canvas.At(x, y)[0] > 200 && canvas.At(x, y)[2] < 60;
        EXPECT_GT(red, 10);
        display.Finish();
    }
}

TEST(StringDisplay, TheSameTextTwiceRedrawsOnceAndTheColumnsResizeTheDocument)
{
    DrivenBlock display("string_display", "system");
    display.FeedString("string", "one");
    ASSERT_TRUE(display.Start());
    Events events(display.Block());
    display.FeedString("string", "one");
    ASSERT_TRUE(display.Execute());
    display.FeedString("string", "one");
    ASSERT_TRUE(display.Execute());
    EXPECT_EQ(events.redraws, 1);
    EXPECT_EQ(events.resizes, 0);
    // Outside a run of the engine the change fires nothing; the document
    // follows it.
    ASSERT_TRUE(display.SetInt("number_of_columns", 30));
    EXPECT_EQ(events.redraws, 1);
    EXPECT_EQ(events.resizes, 0);
    EXPECT_EQ(display.Operations().GetDocumentSize().cx, 300);
    display.Finish();
}

TEST(StringDisplayPatch, WhileRunningTheLayoutResizesTheDocumentAndTheLookRedraws)
{
    struct Case {
        const char* id;
        std::int32_t value;
        int resizes;
        int redraws;
        SIZE document;
    } cases[] = {
        {"number_of_columns", 30, 1, 0, {300, 20}},
        {"number_of_lines", 3, 1, 0, {200, 60}},
        {"aligment", 2, 0, 1, {200, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RunningPatch patch;
        IBlock* text = patch.Add("kernel", "string_generator", "text");
        ASSERT_TRUE(SetString(text, "value", "running"));
        IBlock* display = patch.Add("system", "string_display", "display");
        patch.Link(text, "output", display, "string");
        Events events(display);
        ASSERT_TRUE(patch.Start());
        auto& operations = dynamic_cast<IBlockOperations&>(*display);
        ASSERT_TRUE(RunningPatch::WaitFor([&] {
            RecordingCanvas canvas(200, 20);
            canvas.Draw(display, {0, 0, 200, 20});
            return canvas.Texts() == std::vector<std::string>{"running"};
        }));
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return events.redraws == 1; }));
        ASSERT_TRUE(SetInt(display, c.id, c.value));
        EXPECT_TRUE(RunningPatch::WaitFor([&] { return events.resizes + events.redraws - 1 == c.resizes + c.redraws; }));
        // Nothing else follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(events.resizes, c.resizes);
        EXPECT_EQ(events.redraws, 1 + c.redraws);
        const SIZE document = operations.GetDocumentSize();
        EXPECT_EQ(document.cx, c.document.cx);
        EXPECT_EQ(document.cy, c.document.cy);
        patch.Stop();
    }
}

// The display window of a block is made only for an owner-drawn block with a
// display layout.
TEST(StringDisplay, IsOwnerDrawnSoThatItsDisplayWindowIsMade)
{
    DrivenBlock display("string_display", "system");
    EXPECT_TRUE(display.Operations().IsOwnerDrawn());
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(display.Operations().GetLayout());
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(layout->GetBlockDisplayLayout(), nullptr);
}

TEST(StringDisplay, InitFailsWithItsMessageWhenTheInputHoldsNoString)
{
    struct Case {
        const char* name;
        const char* classID;  // of the input's datatype; none when null
    } cases[] = {{"no datatype", nullptr}, {"an int", "int"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock display("string_display", "system");
        if (c.classID)
            display.Feed("string", c.classID);
        EXPECT_FALSE(display.Start());
        const std::vector<std::string> messages = display.Messages();
        // The block's error comes first; the kernel adds its own for Init.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], "3: String display initialization failed.\n");
        display.Finish();
    }
}

TEST(ZoomedFont, IsMadeAgainOnlyWhenTheValueOrTheZoomChanges)
{
    FONT_VALUE value{};
    value.height = 20;
    value.width = 10;
    std::strcpy(value.faceName, "Arial");
    CZoomedFont font;
    struct Step {
        bool changed;
        double h, v;
        std::int64_t creations;
    } steps[] = {{false, 1, 1, 1}, {false, 1, 1, 1}, {false, 2, 1, 2}, {false, 2, 1, 2},
                 {true, 2, 1, 3},  {false, 2, 1.5, 4}, {false, 2, 1.5, 4}};
    for (const Step& s : steps) {
        font.Update(value, s.changed, s.h, s.v);
        EXPECT_EQ(font.Creations(), s.creations);
    }
    font.Release();
    font.Update(value, false, 2, 1.5);
    EXPECT_EQ(font.Creations(), 5);
}

TEST(DisplayTexts, HaveTheirEnglishAndItalianTexts)
{
    using namespace Qev::system;
    struct Text {
        int id;
        const char* english;
        const char* italian;
    } texts[] = {
        {IDS_DOUBLE_BUFFERING, "double buffering", "doppio buffer"},
        {IDS_STRING_DISPLAY_INIT_FAILED, "String display initialization failed.\n",
         "Inizializzazione del visualizzatore di stringhe fallita.\n"},
        {IDS_STRING_DISPLAY_INPUT, "Input string", "Stringa in ingresso"},
        {IDS_STRING_DISPLAY_ALIGN_FAR, "Far (right)", "Lontano (destra)"},
        {IDS_MATRIX_DISPLAY_MIN_CHAR, "Min Char", "Caratteri minimi"},
        {IDS_MATRIX_DISPLAY_DIGITS, "decimal digits", "cifre decimali"},
        {IDS_MATRIX_DISPLAY_FONT, "Font", "Carattere"},
    };
    for (const Text& t : texts) {
        ASSERT_NE(LookUpSystemMessage(unsigned(t.id), 1033), nullptr) << t.id;
        ASSERT_NE(LookUpSystemMessage(unsigned(t.id), 1040), nullptr) << t.id;
        EXPECT_STREQ(LookUpSystemMessage(unsigned(t.id), 1033), t.english);
        EXPECT_STREQ(LookUpSystemMessage(unsigned(t.id), 1040), t.italian);
    }
    for (int id = IDS_STRING_DISPLAY_FONT; id <= IDS_STRING_DISPLAY_ALIGN_FAR; ++id)
        for (std::uint16_t language : {1033, 1040})
            EXPECT_NE(LookUpSystemMessage(unsigned(id), language), nullptr) << id << " " << language;
}

}  // namespace string_display_test
