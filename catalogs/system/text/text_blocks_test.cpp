// FontGenerator and TitleMachine made by the kernel, on a font set of the
// test's own (Liberation and DejaVu): the font values and the choice of face
// kept by name; titles drawn on images of several models, compared pixel by
// pixel with the same text drawn by the drawing layer directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "catalogs/system/display/display_test_images.h"
#include "common/drawing/color.h"
#include "common/drawing/image_canvas.h"
#include "common/drawing/text.h"
#include "common/files/programs.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IPoint2D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace text_blocks_test {

using namespace Qev;
using namespace Qev::testing;
namespace draw = tqc::draw;

// Before fontconfig is first asked for anything.
const bool kFontsPinned = [] {
    ::setenv("FONTCONFIG_FILE", QEV_TEXT_TEST_FONTS, 1);
    return true;
}();

IComboDatatypeLayout* ComboOf(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    return layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
}

// The families the combo lists, as a fresh block lists them.
std::vector<std::string> Families()
{
    DrivenBlock generator("font_generator", "system");
    IComboDatatypeLayout* combo = ComboOf(generator.Block(), "font_name");
    std::vector<std::string> names;
    for (std::int32_t i = 0; combo && i < combo->GetItemCount(); ++i)
        names.emplace_back(combo->GetItem(i));
    return names;
}

const FONT_VALUE& FontOut(DrivenBlock& block)
{
    return *dynamic_cast<IFont&>(*block.Output("output_font")).GetValue();
}

TEST(FontGenerator, ListsTheInstalledFamiliesSortedAndDefaultsToTheFirst)
{
    ASSERT_TRUE(kFontsPinned);
    const std::vector<std::string> families = Families();
    ASSERT_FALSE(families.empty());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    // The pinned set alone, and no generic names.
    EXPECT_EQ(std::count(families.begin(), families.end(), "Liberation Sans"), 1);
    EXPECT_EQ(std::count(families.begin(), families.end(), "Sans"), 0);
    // fc-list on the same font set: each font's first family name.
    std::vector<std::string> listed;
    if (FILE* pipe = ::popen("fc-list : family", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string name(line);
            name = name.substr(0, name.find_first_of(",\n"));
            listed.push_back(name);
        }
        ::pclose(pipe);
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    EXPECT_EQ(families, listed);
    DrivenBlock generator("font_generator", "system");
    ASSERT_TRUE(generator.Start());
    ASSERT_TRUE(generator.Execute());
    const FONT_VALUE& font = FontOut(generator);
    EXPECT_EQ(std::string(font.faceName), families.front());
    EXPECT_EQ(font.height, -12.0);
    EXPECT_EQ(font.width, 0.0);
    EXPECT_EQ(font.weight, 0.0);
    EXPECT_EQ(font.escapement, 0.0);
    EXPECT_EQ(font.orientation, 0.0);
    EXPECT_FALSE(font.italic || font.underline || font.strikeout);
    generator.Finish();
}

TEST(FontGenerator, AStoredFaceIsSelectedAgainByNameElseTheFirstFamily)
{
    const std::vector<std::string> families = Families();
    const auto dejaVu = std::find(families.begin(), families.end(), "DejaVu Sans");
    ASSERT_NE(dejaVu, families.end());
    struct Case {
        const char* stored;  // the face at the stored index on the saving machine
        std::string expected;
    } cases[] = {{"DejaVu Sans", "DejaVu Sans"}, {"Face Of Another Machine", families.front()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Saved on a machine whose last family had that name, selected there.
        DrivenBlock stored("font_generator", "system");
        const std::int32_t last = std::int32_t(families.size()) - 1;
        ComboOf(stored.Block(), "font_name")->SetItem(last, c.stored);
        ASSERT_TRUE(stored.SetInt("font_name", last));
        DrivenBlock generator("font_generator", "system");
        generator.Operations().InitInstance(stored.Operations().GetSignature(), stored.Operations().GetLayout(), nullptr);
        EXPECT_EQ(std::string(ComboOf(generator.Block(), "font_name")->GetItem(last)), families.back());
        ASSERT_TRUE(generator.Start());
        ASSERT_TRUE(generator.Execute());
        EXPECT_EQ(std::string(FontOut(generator).faceName), c.expected);
        generator.Finish();
    }
}

TEST(FontGenerator, EachParameterChangeGivesOneNewValue)
{
    DrivenBlock generator("font_generator", "system");
    ASSERT_TRUE(generator.Start());
    ASSERT_TRUE(generator.Execute());
    EXPECT_TRUE(generator.Renewed("output_font"));
    struct Case {
        const char* id;
        double value;
    } doubles[] = {{"height", -30.0}, {"width", 7.0}, {"escapement", 450.0}, {"orientation", 900.0},
                   {"weight", 700.0}};
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(generator.SetDouble(c.id, c.value));
        ASSERT_TRUE(generator.Execute());
        EXPECT_TRUE(generator.Renewed("output_font"));
        EXPECT_FALSE(generator.Renewed("output_font"));
    }
    for (const char* id : {"italic", "underline", "strike_out"})
        ASSERT_TRUE(generator.SetBool(id, true));
    ASSERT_TRUE(generator.Execute());
    const FONT_VALUE& font = FontOut(generator);
    EXPECT_EQ(font.height, -30.0);
    EXPECT_EQ(font.width, 7.0);
    EXPECT_EQ(font.escapement, 450.0);
    EXPECT_EQ(font.orientation, 900.0);
    EXPECT_EQ(font.weight, 700.0);
    EXPECT_TRUE(font.italic && font.underline && font.strikeout);
    generator.Finish();
}

// ---- TitleMachine ----------------------------------------------------------

constexpr int kWidth = 160;
constexpr int kHeight = 80;

struct Title {
    std::string text = "Qev";
    std::string face = "DejaVu Sans";
    double height = -20.0;
    double weight = 0.0;
    RGB_COLOR_VALUE colour{1.0, 0.0, 0.0};
    double alpha = 1.0;
    double orientation = 0.0;
    POINT_2D_INT position{kWidth / 2, kHeight / 2};
    SIZE_2D_INT size{0, 0};
    bool horizontalFlip = false;
    bool verticalFlip = false;
    std::int32_t horizontal = 1;
    std::int32_t vertical = 1;
};

// A background of a few colours, so that conversions have something to keep.
counted<IImage> Background()
{
    return BgrImage(kWidth, kHeight, [](int x, int y) {
        return std::array<std::uint8_t, 3>{std::uint8_t(20 + x / 2), std::uint8_t(60 + y), std::uint8_t(100)};
    });
}

counted<IImage> ImageIn(std::int32_t model, std::int32_t pixel, IImage& bgr)
{
    counted<IImage> image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
    image->Init(ImageInfo(model, pixel, bgr.GetWidth(), bgr.GetHeight()).get());
    image->ConvertFrom(&bgr, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
    return image;
}

std::vector<std::uint8_t> BgrBytes(IImage& image)
{
    counted<IImage> bgr = ImageIn(COLOR_MODEL_BGR, PIXEL_MODEL_8U, image);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bgr->GetHeight(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bgr->GetBuffer()) + y * bgr->GetStep();
        bytes.insert(bytes.end(), row, row + 3 * bgr->GetWidth());
    }
    return bytes;
}

// The title drawn by the drawing layer on a BGR image, as the block is meant
// to: centred box, points at 96 dpi, mirrored and turned about the position.
void DrawReference(IImage& bgr, const Title& t, const std::string& family)
{
    const bool named = !t.face.empty();
    draw::FontSpec font = draw::fontFromPoints(family, named ? std::abs(t.height) : 24.0);
    if (named)
        font.weight = t.weight > 500 ? 700 : 400;
    const double x = t.position.x, y = t.position.y;
    const double w = t.size.width < 1 || t.size.height < 1 ? kWidth : t.size.width;
    const double h = t.size.width < 1 || t.size.height < 1 ? kHeight : t.size.height;
    draw::Matrix m = draw::Matrix::translation(-x, -y);
    if (t.verticalFlip)
        m = m.then(draw::Matrix::scaling(1, -1));
    if (t.horizontalFlip)
        m = m.then(draw::Matrix::scaling(-1, 1));
    m = m.then(draw::Matrix::rotation(t.orientation)).then(draw::Matrix::translation(x, y));
    draw::TextFormat format;
    format.horizontal = t.horizontal == 0 ? draw::HAlign::Near : t.horizontal == 2 ? draw::HAlign::Far
                                                                                    : draw::HAlign::Center;
    format.vertical = t.vertical == 0 ? draw::VAlign::Near : t.vertical == 2 ? draw::VAlign::Far
                                                                              : draw::VAlign::Center;
    draw::CTQImageCanvas canvas({static_cast<std::uint8_t*>(bgr.GetBuffer()), bgr.GetWidth(), bgr.GetHeight(),
                                 bgr.GetStep(), draw::PixelFormat::Bgr24});
    canvas.setTransform(m);
    canvas.drawTextInBox(t.text, font,
                         draw::color::fromUnitTruncated(t.colour.red, t.colour.green, t.colour.blue, t.alpha),
                         {x - w / 2, y - h / 2, w, h}, format);
    canvas.detach();
}

// What the block should leave in an image of the model: the background taken
// into the model, drawn on in BGR (after the model's own round trip when the
// block converts), and back.
std::vector<std::uint8_t> Expected(std::int32_t model, std::int32_t pixel, const Title& t, const std::string& family)
{
    counted<IImage> background = Background();
    counted<IImage> original = ImageIn(model, pixel, *background);
    counted<IImage> working = ImageIn(COLOR_MODEL_BGR, PIXEL_MODEL_8U, *original);
    DrawReference(*working, t, family);
    if (pixel == PIXEL_MODEL_8U && (model == COLOR_MODEL_BGR || model == COLOR_MODEL_RGB))
        return BgrBytes(*working);
    counted<IImage> back = ImageIn(model, pixel, *working);
    return BgrBytes(*back);
}

void Apply(DrivenBlock& block, const Title& t)
{
    ASSERT_TRUE(block.SetString("title", t.text));
    ASSERT_TRUE(block.SetDouble("alpha", t.alpha));
    ASSERT_TRUE(block.SetDouble("orientation", t.orientation));
    ASSERT_TRUE(block.SetValue("rgbcolor", "rgbcolor", nullptr,
                               [&](IDatatype* d) { dynamic_cast<IRGBColor&>(*d).SetValue(&t.colour); }));
    ASSERT_TRUE(block.SetValue("font", "font", nullptr, [&](IDatatype* d) {
        FONT_VALUE font{};
        font.height = t.height;
        font.weight = t.weight;
        std::strncpy(font.faceName, t.face.c_str(), sizeof font.faceName - 1);
        dynamic_cast<IFont&>(*d).SetValue(&font);
    }));
    ASSERT_TRUE(block.SetValue(
        "position", "point_2d_int", nullptr,
        [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(t.position.x, t.position.y); }, "base"));
    ASSERT_TRUE(block.SetValue(
        "size", "size2d_int", nullptr,
        [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(t.size.width, t.size.height); }, "base"));
    ASSERT_TRUE(block.SetBool("horizontal_flip", t.horizontalFlip));
    ASSERT_TRUE(block.SetBool("vertical_flip", t.verticalFlip));
    ASSERT_TRUE(block.SetInt("horizontal_alignment", t.horizontal));
    ASSERT_TRUE(block.SetInt("vertical_alignment", t.vertical));
}

// The block's image after one frame: its bytes as BGR, and whether the frame
// was drawn.
struct Drawn {
    std::vector<std::uint8_t> bgr;
    bool executed = false;
    std::vector<std::string> messages;
};

Drawn RunTitle(std::int32_t model, std::int32_t pixel, const Title& t, int frames = 1)
{
    Drawn drawn;
    DrivenBlock title("title_machine", "system");
    Apply(title, t);
    counted<IImage> background = Background();
    IDatatype* input = title.Feed("input_video_stream", "image", "base");
    PutFrame(input, model, pixel, *background);
    EXPECT_TRUE(title.Start());
    for (int i = 0; i < frames; ++i) {
        PutFrame(input, model, pixel, *background);
        drawn.executed = title.Execute();
    }
    drawn.bgr = BgrBytes(AsImage(input));
    drawn.messages = title.Messages();
    title.Finish();
    return drawn;
}

std::size_t Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

TEST(TitleMachine, DrawsTheTextAsTheDrawingLayerDoesOnEveryImageModel)
{
    struct Case {
        const char* name;
        std::int32_t model, pixel;
    } cases[] = {
        {"BGR 8", COLOR_MODEL_BGR, PIXEL_MODEL_8U},   {"RGB 8", COLOR_MODEL_RGB, PIXEL_MODEL_8U},
        {"BGRA 8", COLOR_MODEL_BGRA, PIXEL_MODEL_8U}, {"YUV 8", COLOR_MODEL_YUV, PIXEL_MODEL_8U},
        {"BGR 16", COLOR_MODEL_BGR, PIXEL_MODEL_16U},
    };
    const Title t;
    counted<IImage> background = Background();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = RunTitle(c.model, c.pixel, t);
        EXPECT_TRUE(drawn.executed);
        const std::vector<std::uint8_t> expected = Expected(c.model, c.pixel, t, t.face);
        EXPECT_EQ(Differing(drawn.bgr, expected), 0u);
        counted<IImage> original = ImageIn(c.model, c.pixel, *background);
        EXPECT_GT(Differing(drawn.bgr, BgrBytes(*original)), 100u);
    }
}

TEST(TitleMachine, RgbImagesShowTheColourAskedFor)
{
    Title t;
    t.text = "IIII";
    t.height = -40.0;
    t.weight = 700;
    for (std::int32_t model : {COLOR_MODEL_BGR, COLOR_MODEL_RGB}) {
        SCOPED_TRACE(model);
        const Drawn drawn = RunTitle(model, PIXEL_MODEL_8U, t);
        // Inside the strokes the colour covers the pixel: pure red as BGR.
        bool red = false;
        for (std::size_t i = 0; i + 2 < drawn.bgr.size(); i += 3)
            red = red || (drawn.bgr[i] == 0 && drawn.bgr[i + 1] == 0 && drawn.bgr[i + 2] == 255);
        EXPECT_TRUE(red);
    }
}

TEST(TitleMachine, AlphaZeroLeavesTheImageAndTheWholeImageIsTheBoxOfZeroSize)
{
    counted<IImage> background = Background();
    const std::vector<std::uint8_t> original = BgrBytes(*background);
    Title invisible;
    invisible.alpha = 0.0;
    EXPECT_EQ(Differing(RunTitle(COLOR_MODEL_BGR, PIXEL_MODEL_8U, invisible).bgr, original), 0u);

    // A (0, 0) box is an image-sized box centred on the position: text
    // aligned far in both directions ends half an image from there.
    Title corner;
    corner.position = {40, 20};
    corner.horizontal = 2;
    corner.vertical = 2;
    const Drawn drawn = RunTitle(COLOR_MODEL_BGR, PIXEL_MODEL_8U, corner);
    EXPECT_EQ(Differing(drawn.bgr, Expected(COLOR_MODEL_BGR, PIXEL_MODEL_8U, corner, corner.face)), 0u);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x <= corner.position.x + kWidth / 2 + 1 && y <= corner.position.y + kHeight / 2 + 1)
                continue;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(drawn.bgr[std::size_t(3 * (y * kWidth + x) + k)],
                          original[std::size_t(3 * (y * kWidth + x) + k)])
                    << x << "," << y;
        }
    }
}

TEST(TitleMachine, FontsFlipsAndRotationsAsTheDrawingLayerDrawsThem)
{
    struct Case {
        const char* name;
        Title title;
        std::string family;
    };
    std::vector<Case> cases;
    Title empty;
    empty.face = "";
    cases.push_back({"empty face: 24-point Arial", empty, "Arial"});
    Title bold;
    bold.weight = 700;
    cases.push_back({"bold", bold, "DejaVu Sans"});
    Title flippedH;
    flippedH.horizontalFlip = true;
    cases.push_back({"horizontal flip", flippedH, "DejaVu Sans"});
    Title flippedV;
    flippedV.verticalFlip = true;
    cases.push_back({"vertical flip", flippedV, "DejaVu Sans"});
    Title turned;
    turned.orientation = 90.0;
    turned.text = "QevQev";
    cases.push_back({"90 degrees", turned, "DejaVu Sans"});
    Title boxed;
    boxed.size = {60, 30};
    boxed.horizontal = 0;
    boxed.vertical = 0;
    cases.push_back({"near box", boxed, "DejaVu Sans"});
    const std::vector<std::uint8_t> plain = RunTitle(COLOR_MODEL_BGR, PIXEL_MODEL_8U, Title{}).bgr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = RunTitle(COLOR_MODEL_BGR, PIXEL_MODEL_8U, c.title);
        EXPECT_EQ(Differing(drawn.bgr, Expected(COLOR_MODEL_BGR, PIXEL_MODEL_8U, c.title, c.family)), 0u);
        EXPECT_GT(Differing(drawn.bgr, plain), 0u);
    }
    // Turned by 90 degrees a wide text stands tall.
    counted<IImage> background = Background();
    const std::vector<std::uint8_t> original = BgrBytes(*background);
    const std::vector<std::uint8_t> tall = RunTitle(COLOR_MODEL_BGR, PIXEL_MODEL_8U, turned).bgr;
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (std::memcmp(&tall[std::size_t(3 * (y * kWidth + x))], &original[std::size_t(3 * (y * kWidth + x))],
                            3) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(bottom - top, 2 * (right - left));
}

TEST(TitleMachine, AMissingFaceWarnsOnceAndDrawsInArial)
{
    Title t;
    t.face = "No Such Face Anywhere";
    const Drawn drawn = RunTitle(COLOR_MODEL_BGR, PIXEL_MODEL_8U, t, 3);
    EXPECT_EQ(std::count_if(drawn.messages.begin(), drawn.messages.end(),
                            [](const std::string& m) {
                                return m.find("Font No Such Face Anywhere not found, trying Arial instead") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_EQ(Differing(drawn.bgr, Expected(COLOR_MODEL_BGR, PIXEL_MODEL_8U, t, "Arial")), 0u);
}

}  // namespace text_blocks_test

namespace text_blocks_test {

// The matrix a matrix file holds: its rows of numbers after the "RxC" line.
std::vector<std::vector<long>> MatrixFile(const std::string& path)
{
    std::ifstream in(path);
    std::string shape;
    std::vector<std::vector<long>> rows;
    if (!(in >> shape))
        return rows;
    const auto x = shape.find('x');
    if (x == std::string::npos)
        return rows;
    const int r = std::atoi(shape.substr(0, x).c_str()), c = std::atoi(shape.substr(x + 1).c_str());
    for (int i = 0; i < r; ++i) {
        std::vector<long> row(std::size_t(std::max(c, 0)));
        for (long& v : row)
            if (!(in >> v))
                return {};
        rows.push_back(std::move(row));
    }
    return rows;
}

// A grey movie read by VideoFileReader, titled by TitleMachine in a font of
// FontGenerator's, written as an integer matrix: the pixels in the text's
// box change, the others keep the movie's grey.
TEST(TitleMachineConsole, APatchTitlesAMovieInsideTheTextsBoxAlone)
{
    constexpr int kMovieWidth = 64, kMovieHeight = 48;
    const POINT_2D_INT position{32, 24};
    const SIZE_2D_INT box{24, 14};
    tqc::testing::TestFolder folder;
    const std::string movie = folder / "grey.mkv";
    ASSERT_EQ(tqc::RunProgram({QEV_FFMPEG_COMMAND, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                               "-i", "color=c=0x808080:s=64x48:r=25:d=1", "-c:v", "ffv1", movie}),
              0);
    const std::string patchFile = folder / "title.qevx";
    {
        RunningPatch patch;
        IBlock* reader = patch.Add("system", "video-file-reader_ver_2", "movie");
        ASSERT_TRUE(SetString(reader, "filename", movie));
        ASSERT_TRUE(SetInt(reader, "eof", 1));
        IBlock* fonts = patch.Add("system", "font_generator", "font");
        ASSERT_TRUE(SetParameter(fonts, "height", "double", [](IDatatype* d) { dynamic_cast<IDouble*>(d)->SetValue(-8.0); }));
        IBlock* title = patch.Add("system", "title_machine", "title");
        ASSERT_TRUE(SetString(title, "title", "II"));
        Held<IDatatype> where(Services().CreateDatatype("base", "point_2d_int"));
        dynamic_cast<IPoint2DInt&>(*where.get()).SetPoint(position.x, position.y);
        ASSERT_TRUE(patch.Patch().SetBlockParameterValue(title, "position", where.get()));
        Held<IDatatype> size(Services().CreateDatatype("base", "size2d_int"));
        dynamic_cast<ISize2DInt&>(*size.get()).SetValue(box.width, box.height);
        ASSERT_TRUE(patch.Patch().SetBlockParameterValue(title, "size", size.get()));
        IBlock* samples = patch.Add("base", "image_to_matrix", "samples");
        IBlock* file = patch.Add("base", "intmatrix_to_file", "levels");
        ASSERT_TRUE(SetString(file, "filename", "title.txt"));
        ASSERT_NE(patch.Patch().Link(Pins(fonts).GetOutputs()->GetItem("output_font")->GetPin(),
                                     Pins(title).GetParameters()->GetItem("font")->GetPin()),
                  nullptr);
        patch.Link(reader, "video_stream", title, "input_video_stream");
        patch.Link(title, "output_video_stream", samples, "input_image");
        patch.Link(samples, "output_matrix", file, "value");
        SavedAndLoaded(patch.Patch(), patchFile);
    }
    tqc::testing::TestProcess console({QEV_CONSOLE, patchFile, "--nowindow", "--max-execution-time", "3"},
                                      folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    EXPECT_EQ(console.Wait(), 0) << console.Err();
    const std::vector<std::vector<long>> levels = MatrixFile(folder / "title.txt");
    ASSERT_EQ(levels.size(), std::size_t(kMovieHeight)) << console.Out();
    const int channels = int(levels[0].size()) / kMovieWidth;
    ASSERT_GE(channels, 1);
    const long grey = levels[0][0];
    int inside = 0, outside = 0;
    for (int y = 0; y < kMovieHeight; ++y) {
        for (int x = 0; x < kMovieWidth * channels; ++x) {
            if (levels[std::size_t(y)][std::size_t(x)] == grey)
                continue;
            const int column = x / channels;
            const bool inBox = std::abs(column - position.x) <= box.width / 2 && std::abs(y - position.y) <= box.height / 2;
            (inBox ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

}  // namespace text_blocks_test
