// Spaces drawn by the renderer into a frame buffer on Mesa, without
// smoothing, and probed pixel by pixel: the background inside and outside the
// viewport, what an almost transparent object draws, what an object's
// placement moves, the axis flips, the grid and its planes, arrowheads along
// both directions of an axis and a texture read from a PNG file.
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "catalogs/3d/render/gl_capabilities.h"
#include "catalogs/3d/render/space_renderer.h"
#include "catalogs/3d/testing/offscreen_fixture.h"
#include "catalogs/3d/testing/services_3d.h"

namespace space_renderer_test {

using namespace Qev;
using namespace Qev::gl3d;
using Qev::testing::OffscreenFixture;
using Qev::testing::Rgba;

constexpr PackedColor kBackground = PackColor(20, 40, 60, 255);
constexpr Rgba kBackgroundPixel{20, 40, 60, 255};
constexpr PackedColor kRed = PackColor(255, 0, 0, 255);
constexpr Rgba kRedPixel{255, 0, 0, 255};
constexpr PackedColor kGreen = PackColor(0, 255, 0, 255);
constexpr Rgba kGreenPixel{0, 255, 0, 255};

counted<ISpace3D> NewSpace()
{
    counted<ISpace3D> space = Qev::testing::New3D<ISpace3D>(Qev::testing::Services3D(), catalog_3d::kSpaceClassID);
    space->SetBackgroundColor(kBackground);
    return space;
}

// A new object, opaque (a new one is invisible).
counted<IObj3D> NewObject(const Obj3DCounts& counts)
{
    counted<IObj3D> object = Qev::testing::NewObject(Qev::testing::Services3D(), counts);
    object->SetAlpha(1);
    return object;
}

SObjFace Face(std::int32_t a, std::int32_t b, std::int32_t c, PackedColor color)
{
    return SObjFace{{a, b, c}, {kNoIndex, kNoIndex, kNoIndex}, {0, 0, 0}, color};
}

// A square of faces from (x, y) to (x + 1, y + 1) in the plane z = 0 (four
// vertices from `first`, two faces), and room for a triangle of three more
// vertices.
counted<IObj3D> SquareAndTriangle(float x, float y, PackedColor square, float tx, PackedColor triangle)
{
    counted<IObj3D> object = NewObject({7, false, 1, 0, 2, 0, 0, 0, 1});
    SObjVector* v = object->GetVertices();
    v[0] = {x, y, 0};
    v[1] = {x + 1, y, 0};
    v[2] = {x + 1, y + 1, 0};
    v[3] = {x, y + 1, 0};
    v[4] = {tx, -0.5, 0};
    v[5] = {tx + 1, -0.5, 0};
    v[6] = {tx + 0.5, 0.5, 0};
    object->GetNormals()[0] = {0, 0, 1};
    object->GetFaces()[0] = Face(0, 1, 2, square);
    object->GetFaces()[1] = Face(0, 2, 3, square);
    object->GetTriangles()[0] = SObjTriangle{{4, 5, 6}, triangle};
    return object;
}

// Pixel column and row of a point of the plane z = 0 with the settings below
// (16 pixels a unit, the origin at the centre).
constexpr std::int32_t Column(double x) { return std::int32_t(32 + x * 16); }
constexpr std::int32_t Row(double y) { return std::int32_t(24 - y * 16); }

class Renderer : public OffscreenFixture {
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        ResetGLCapabilities();
        m_renderer = std::make_unique<CSpaceRenderer>();
        m_renderer->InitGLState();
    }
    void OnTearDown() override
    {
        m_files.ReleaseAll();
        m_images.ReleaseAll();
        m_renderer.reset();
        ResetGLCapabilities();
    }
    // The free camera at (0, 0, 3) looking down -z through an orthographic
    // projection of 4 x 3 units over the 64 x 48 picture.
    RenderSettings Settings(ISpace3D* space)
    {
        RenderSettings s;
        s.space = space;
        s.orthonormal = true;
        s.cameraType = kFreeCamera;
        s.clipLeft = -2, s.clipRight = 2, s.clipBottom = -1.5, s.clipTop = 1.5;
        s.zNear = 0.1, s.zFar = 10;
        s.viewport[0] = 0, s.viewport[1] = 0, s.viewport[2] = kWidth, s.viewport[3] = kHeight;
        s.width = kWidth, s.height = kHeight;
        s.aspect = double(kWidth) / kHeight;
        s.cameraPosition = {0, 0, 3};
        s.imageTextures = &m_images;
        s.fileTextures = &m_files;
        s.lineSmoothing = false;
        s.pointSmoothing = false;
        return s;
    }
    // Whether a pixel of the colour is in the rectangle of columns and rows.
    bool Finds(Rgba colour, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const
    {
        const std::vector<std::uint8_t> frame = Frame();
        for (std::int32_t y = std::max(0, y0); y <= std::min(kHeight - 1, y1); ++y)
            for (std::int32_t x = std::max(0, x0); x <= std::min(kWidth - 1, x1); ++x) {
                const std::uint8_t* p = &frame[(std::size_t(y) * kWidth + x) * 4];
                if (Rgba{p[0], p[1], p[2], p[3]} == colour)
                    return true;
            }
        return false;
    }
    bool FindsAnywhere(Rgba colour) const { return Finds(colour, 0, 0, kWidth - 1, kHeight - 1); }

    std::unique_ptr<CSpaceRenderer> m_renderer;
    CGlTextures m_files;
    CGLTexturesDynamic m_images;
};

TEST_F(Renderer, TheBackgroundFillsTheViewportAndBlackTheRest)
{
    counted<ISpace3D> space = NewSpace();
    RenderSettings s = Settings(space.get());
    s.viewport[0] = 16, s.viewport[1] = 12, s.viewport[2] = 32, s.viewport[3] = 24;
    m_renderer->RenderSpace(s);
    EXPECT_EQ(At(32, 24), kBackgroundPixel);
    EXPECT_EQ(At(16, 12), kBackgroundPixel);
    EXPECT_EQ(At(47, 35), kBackgroundPixel);
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {15, 24}, {48, 24}, {32, 11}, {32, 36}})
        EXPECT_EQ(At(x, y), (Rgba{0, 0, 0, 255})) << x << ", " << y;
}

struct AlphaCase {
    const char* name;
    float alpha;
    bool drawn;
};
void PrintTo(const AlphaCase& c, std::ostream* out) { *out << c.name; }

class Alpha : public Renderer, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(Alpha, AnObjectThisTransparentIsDrawnOrNot)
{
    counted<ISpace3D> space = NewSpace();
    counted<IObj3D> object = SquareAndTriangle(-0.5f, -0.5f, kRed, 0.5f, kGreen);
    object->SetAlpha(GetParam().alpha);
    space->AddObject(object.get());
    m_renderer->RenderSpace(Settings(space.get()));
    const Rgba centre = At(Column(0), Row(0));
    const Rgba triangle = At(Column(1), Row(-0.25));
    if (GetParam().drawn) {
        EXPECT_NE(centre, kBackgroundPixel);
        EXPECT_NE(triangle, kBackgroundPixel);
    } else {
        EXPECT_EQ(centre, kBackgroundPixel);
        EXPECT_EQ(triangle, kBackgroundPixel);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Alpha,
                         ::testing::Values(AlphaCase{"Zero", 0.0f, false}, AlphaCase{"OneIn2048", 1.0f / 2048, false},
                                           AlphaCase{"Below", 0.0004f, false}, AlphaCase{"Opaque", 1.0f, true},
                                           AlphaCase{"Half", 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Renderer, AnObjectsPlacementMovesItsFacesAndNotItsTriangles)
{
    for (bool moved : {false, true}) {
        counted<ISpace3D> space = NewSpace();
        counted<IObj3D> object = SquareAndTriangle(-1.5f, -0.5f, kRed, 0.5f, kGreen);
        if (moved)
            object->SetPosition(1, 0, 0);
        space->AddObject(object.get());
        m_renderer->RenderSpace(Settings(space.get()));
        EXPECT_EQ(At(Column(-1), Row(0)), moved ? kBackgroundPixel : kRedPixel) << moved;
        EXPECT_EQ(At(Column(0), Row(0)), moved ? kRedPixel : kBackgroundPixel) << moved;
        EXPECT_EQ(At(Column(1), Row(-0.25)), kGreenPixel) << moved;
    }
}

TEST_F(Renderer, AnAxisFlipMirrorsTheObjectsAndNotTheBackground)
{
    for (bool flipped : {false, true}) {
        counted<ISpace3D> space = NewSpace();
        space->AddObject(SquareAndTriangle(0.5f, -0.5f, kRed, -3.0f, kGreen).get());
        space->SetAxisFlip(flipped, false, false);
        m_renderer->RenderSpace(Settings(space.get()));
        EXPECT_EQ(At(Column(1), Row(0)), flipped ? kBackgroundPixel : kRedPixel) << flipped;
        EXPECT_EQ(At(Column(-1), Row(0)), flipped ? kRedPixel : kBackgroundPixel) << flipped;
        EXPECT_EQ(At(1, 1), kBackgroundPixel) << flipped;
    }
}

struct GridCase {
    const char* name;
    std::int32_t plane;
    double scale;
    bool lines;    // any line of the grid's colour
    bool squares;  // the lines of the plane seen face on
};
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class Grid : public Renderer, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, TheGridIsDrawnOnItsPlaneOnly)
{
    const GridCase& c = GetParam();
    counted<ISpace3D> space = NewSpace();
    RenderSettings s = Settings(space.get());
    s.axisGrid = true;
    s.axisScale = 1;
    s.gridDims = 1;
    s.gridScale = c.scale;
    s.gridPlane = c.plane;
    s.gridColor[0] = 1, s.gridColor[1] = 0, s.gridColor[2] = 1;
    // The axes and the grid are drawn with the context's smoothing, which
    // the state set at start turns on.
    glDisable(GL_LINE_SMOOTH);
    m_renderer->RenderSpace(s);
    const Rgba magenta{255, 0, 255, 255};
    EXPECT_EQ(FindsAnywhere(magenta), c.lines);
    // The line x = -0.5 crosses y = -0.75; the middle of a square is empty.
    EXPECT_EQ(Finds(magenta, Column(-0.5) - 1, Row(-0.75) - 1, Column(-0.5) + 1, Row(-0.75) + 1), c.squares);
    EXPECT_FALSE(Finds(magenta, Column(-0.25) - 1, Row(-0.25) - 1, Column(-0.25) + 1, Row(-0.25) + 1));
    // The axes are always drawn: x red to the right of the origin.
    EXPECT_TRUE(Finds(kRedPixel, Column(0.5), Row(0) - 2, Column(0.5), Row(0) + 2));
}

INSTANTIATE_TEST_SUITE_P(Planes, Grid,
                         ::testing::Values(GridCase{"XY", kGridXY, 0.5, true, true},
                                           // Seen edge on: one line along x.
                                           GridCase{"XZ", kGridXZ, 0.5, true, false},
                                           GridCase{"NoPlane", 3, 0.5, false, false},
                                           GridCase{"ZeroSpacing", kGridXY, 0.0, false, false},
                                           GridCase{"NegativeSpacing", kGridXY, -1.0, false, false},
                                           GridCase{"TinySpacing", kGridXY, 1e-300, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArrowCase {
    const char* name;
    float from;  // z of the line's start; its end is at -from
};
void PrintTo(const ArrowCase& c, std::ostream* out) { *out << c.name; }

class Arrowheads : public Renderer, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(Arrowheads, TheHeadPointsOutOfTheLineAtItsEnd)
{
    counted<ISpace3D> space = NewSpace();
    counted<IObj3D> object = NewObject({2, false, 0, 0, 0, 1, 0, 0, 0});
    object->MakeLine(0, 0, GetParam().from, 0, 0, -GetParam().from, 1, kGreen, kArrowAtEnd);
    space->AddObject(object.get());
    // Seen from +x: +z to the left of the picture.
    RenderSettings s = Settings(space.get());
    s.cameraPosition = {3, 0, 0};
    s.cameraRotation = {0, 90, 0};
    m_renderer->RenderSpace(s);
    // The end at z = -from is at picture x = from; the head is 2/15 + 1/5
    // long and as wide, reaching back towards the start.
    const double end = GetParam().from;
    const double inward = end > 0 ? -1 : 1;
    EXPECT_EQ(At(Column(end + inward * 0.28), Row(0.15)), kGreenPixel);
    EXPECT_EQ(At(Column(end + inward * 0.28), Row(-0.15)), kGreenPixel);
    EXPECT_EQ(At(Column(end - inward * 0.2), Row(0.1)), kBackgroundPixel);
    EXPECT_EQ(At(Column(end - inward * 0.2), Row(0)), kBackgroundPixel);
    // No head at the start.
    EXPECT_EQ(At(Column(-end - inward * 0.28), Row(0.15)), kBackgroundPixel);
}

INSTANTIATE_TEST_SUITE_P(Directions, Arrowheads,
                         ::testing::Values(ArrowCase{"AlongPlusZ", -1.0f}, ArrowCase{"AlongMinusZ", 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Renderer, AFaceTakesItsTextureFromAPngFile)
{
    char folder[] = "/tmp/qev_3d_render_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string png = std::string(folder) + "/texture.png";
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 24);
    ASSERT_NE(bitmap, nullptr);
    RGBQUAD colour{};
    colour.rgbRed = 0, colour.rgbGreen = 128, colour.rgbBlue = 255;
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            FreeImage_SetPixelColor(bitmap, x, y, &colour);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, png.c_str(), 0));
    FreeImage_Unload(bitmap);

    counted<ISpace3D> space = NewSpace();
    counted<IObj3D> object = NewObject({4, true, 1, 4, 2, 0, 0, 0, 0});
    object->MakeRectangle(-1, -1, 0, 2, 2, PackColor(255, 255, 255, 255));
    STextureInfo texture;
    texture.SetFileName(png.c_str());
    object->SetTexture(&texture);
    space->AddObject(object.get());
    RenderSettings s = Settings(space.get());
    m_renderer->RenderSpace(s);
    EXPECT_EQ(At(Column(0), Row(0)), (Rgba{0, 128, 255, 255}));
    EXPECT_EQ(At(Column(1.5), Row(0)), kBackgroundPixel);
    EXPECT_EQ(m_files.Count(), 1u);
    // A second frame loads nothing more.
    m_renderer->RenderSpace(s);
    EXPECT_EQ(m_files.Uploader().Uploads(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(Renderer, AnImageInMemoryBecomesTheBackground)
{
    counted<ISpace3D> space = NewSpace();
    STextureInfo background;
    background.SetImage(8, 8, false, kTexturePixelsRGB);
    for (std::int32_t i = 0; i < background.byteCount; i += 3)
        background.pixels[i] = 200, background.pixels[i + 1] = 100, background.pixels[i + 2] = 50;
    space->SetBackground(&background);
    m_renderer->RenderSpace(Settings(space.get()));
    EXPECT_EQ(At(Column(0), Row(0)), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(At(2, 2), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(m_images.Count(), 1u);
}

TEST_F(Renderer, FacesWithIndicesOutOfRangeAreDrawnWithoutReadingPastTheirArrays)
{
    counted<ISpace3D> space = NewSpace();
    counted<IObj3D> object = SquareAndTriangle(-0.5f, -0.5f, kRed, 0.5f, kGreen);
    SObjFace* faces = object->GetFaces();
    faces[0].normal[0] = -1, faces[0].normal[1] = 5, faces[0].normal[2] = 1 << 30;
    faces[0].texCoord[0] = 7;
    faces[1].vertex[2] = 7;  // drawn as vertex 0
    object->GetTriangles()[0].vertex[1] = -4;  // left out
    space->AddObject(object.get());
    m_renderer->RenderSpace(Settings(space.get()));
    // Face 0 (corners 0, 1, 2) still draws the lower right half.
    EXPECT_EQ(At(Column(0.25), Row(-0.25)), kRedPixel);
    EXPECT_EQ(At(Column(1), Row(-0.25)), kBackgroundPixel);
}

// A white light in the space and another on the object, and a material: the
// face is lit (not its own colour, not the background).
TEST_F(Renderer, LightsAndAMaterialLightTheFaces)
{
    counted<ISpace3D> space = NewSpace();
    counted<ILight3D> light = Qev::testing::New3D<ILight3D>(Qev::testing::Services3D(), catalog_3d::kLightClassID);
    light->SetEnabled(true);
    light->SetType(kDirectionalLight);
    light->SetPosition(0, 0, 1);
    light->SetDiffuse(1, 1, 1, 1);
    space->SetLight(0, light.get());
    counted<IObj3D> object = SquareAndTriangle(-0.5f, -0.5f, kRed, 0.5f, kGreen);
    counted<IMaterial3D> material =
        Qev::testing::New3D<IMaterial3D>(Qev::testing::Services3D(), catalog_3d::kMaterialClassID);
    material->SetAmbient(0, 0, 0, 1);
    material->SetDiffuse(0, 0, 1, 1);
    object->SetMaterial(material.get());
    object->SetLight(1, light.get());
    space->AddObject(object.get());
    for (int frame = 0; frame < 3; ++frame)
        m_renderer->RenderSpace(Settings(space.get()));
    const Rgba lit = At(Column(0), Row(0));
    EXPECT_EQ(lit.r, 0);
    EXPECT_GT(lit.b, 200);
    EXPECT_EQ(At(2, 2), kBackgroundPixel);
}

// A lit background keeps its hue: the light scales the colour the space
// asks for (20, 40, 60 here), it does not turn it grey.
TEST_F(Renderer, ALitBackgroundKeepsItsColour)
{
    counted<ISpace3D> space = NewSpace();
    space->SetBackgroundLight(true);
    counted<ILight3D> light = Qev::testing::New3D<ILight3D>(Qev::testing::Services3D(), catalog_3d::kLightClassID);
    light->SetEnabled(true);
    light->SetType(kDirectionalLight);
    light->SetPosition(0, 0, 1);
    light->SetDiffuse(0.8f, 0.8f, 0.8f, 1);
    space->SetLight(0, light.get());
    m_renderer->RenderSpace(Settings(space.get()));
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kWidth - 2, 1}, std::pair{1, kHeight - 2},
                               std::pair{kWidth - 2, kHeight - 2}, std::pair{kWidth / 2, kHeight / 2}}) {
        const Rgba pixel = At(x, y);
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(pixel.r) + " " +
                     std::to_string(pixel.g) + " " + std::to_string(pixel.b));
        EXPECT_GT(pixel.b, pixel.g);
        EXPECT_GT(pixel.g, pixel.r);
        EXPECT_GT(pixel.r, 0);
        // 1 : 2 : 3, to within the rounding of each level.
        EXPECT_NEAR(2.0 * pixel.r, pixel.g, 3.0);
        EXPECT_NEAR(3.0 * pixel.r, pixel.b, 4.0);
    }
}

// A lit textured background is lit as the plain lit background is: a
// positional light just in front of its middle makes the middle brighter than
// the corners (one quad lit at its corners alone had no spot), in the
// texture's own colour.
TEST_F(Renderer, ALitTexturedBackgroundHasTheLightsSpot)
{
    for (const bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "textured" : "plain");
        counted<ISpace3D> space = NewSpace();
        space->SetBackgroundColor(PackColor(120, 120, 120, 255));
        space->SetBackgroundLight(true);
        STextureInfo record;
        if (textured) {
            record.SetImage(4, 4, false, kTexturePixelsRGB);
            for (std::int32_t i = 0; i < 16; ++i)
                record.pixels[i * 3] = 240, record.pixels[i * 3 + 1] = 120, record.pixels[i * 3 + 2] = 60;
            space->SetBackground(&record);
        }
        counted<ILight3D> light = Qev::testing::New3D<ILight3D>(Qev::testing::Services3D(), catalog_3d::kLightClassID);
        light->SetEnabled(true);
        light->SetType(kPositionalLight);
        // In front of the background's plane, as the camera at z = 3 sees it.
        light->SetPosition(0, 0, 3.3f);
        light->SetDiffuse(0.5f, 0.5f, 0.5f, 1);
        light->SetAmbient(0, 0, 0, 1);
        space->SetLight(0, light.get());
        m_renderer->RenderSpace(Settings(space.get()));
        SCOPED_TRACE(Picture());
        const Rgba middle = At(kWidth / 2, kHeight / 2);
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kWidth - 2, 1}, std::pair{1, kHeight - 2},
                                   std::pair{kWidth - 2, kHeight - 2}}) {
            const Rgba corner = At(x, y);
            EXPECT_GT(int(middle.r), int(corner.r) + 20) << x << ", " << y;
        }
        if (textured) {
            EXPECT_GT(middle.r, middle.g);
            EXPECT_GT(middle.g, middle.b);
        }
    }
}

// A picture of four quadrants, as a viewer shows it: red at the top left,
// green at the top right, blue at the bottom left and white at the bottom
// right. Drawn on the background and on a rectangle, from a PNG file and from
// pixels in memory (top row first, as an image holds them), as a rectangle
// texture and as a two-dimensional one, it stays upright.
struct QuadrantCase {
    const char* name;
    bool background;
    bool file;
    bool rectangleTarget;
    // Pixels in memory: blue first, and with alpha (the image texture
    // block's records of BGR, BGRA, RGB and RGBA images).
    bool blueFirst = false;
    bool alpha = false;
};
std::ostream& operator<<(std::ostream& out, const QuadrantCase& c) { return out << c.name; }

class QuadrantTexture : public Renderer, public ::testing::WithParamInterface<QuadrantCase> {
protected:
    static constexpr std::int32_t kSide = 8;
    static constexpr Rgba kQuadrants[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                              {{0, 0, 255, 255}, {255, 255, 255, 255}}};

    static const Rgba& Quadrant(std::int32_t column, std::int32_t row)
    {
        return kQuadrants[row >= kSide / 2][column >= kSide / 2];
    }
    void TearDown() override
    {
        Renderer::TearDown();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    // The record of the picture, from a file written into a folder of the
    // test's own or from pixels.
    void Fill(STextureInfo& record)
    {
        if (!GetParam().file) {
            const bool blueFirst = GetParam().blueFirst, alpha = GetParam().alpha;
            const std::int32_t channels = alpha ? 4 : 3;
            record.SetImage(kSide, kSide, alpha, blueFirst ? kTexturePixelsBGR : kTexturePixelsRGB);
            for (std::int32_t row = 0; row < kSide; ++row)
                for (std::int32_t column = 0; column < kSide; ++column) {
                    const Rgba& c = Quadrant(column, row);
                    std::uint8_t* p = record.pixels + (row * kSide + column) * channels;
                    p[0] = blueFirst ? c.b : c.r, p[1] = c.g, p[2] = blueFirst ? c.r : c.b;
                    if (alpha)
                        p[3] = 255;
                }
            return;
        }
        char folder[] = "/tmp/qev_3d_quadrants_XXXXXX";
        if (!mkdtemp(folder))
            return;
        m_folder = folder;
        const std::string png = m_folder + "/quadrants.png";
        FIBITMAP* bitmap = FreeImage_Allocate(kSide, kSide, 24);
        if (!bitmap)
            return;
        for (std::int32_t row = 0; row < kSide; ++row)
            for (std::int32_t column = 0; column < kSide; ++column) {
                const Rgba& c = Quadrant(column, row);
                RGBQUAD colour{};
                colour.rgbRed = c.r, colour.rgbGreen = c.g, colour.rgbBlue = c.b;
                // The loader's rows go from the bottom of the picture up.
                FreeImage_SetPixelColor(bitmap, unsigned(column), unsigned(kSide - 1 - row), &colour);
            }
        const bool saved = FreeImage_Save(FIF_PNG, bitmap, png.c_str(), 0);
        FreeImage_Unload(bitmap);
        if (saved)
            record.SetFileName(png.c_str());
    }

    std::string m_folder;
};

TEST_P(QuadrantTexture, StaysUpright)
{
    DetectGLCapabilities();
    GLCapabilities caps = Capabilities();
    if (!GetParam().rectangleTarget) {
        caps.textureTarget = GL_TEXTURE_2D;
        caps.rectangleLevel = 0;
    }
    InjectGLCapabilities(caps);
    counted<ISpace3D> space = NewSpace();
    STextureInfo record;
    Fill(record);
    ASSERT_TRUE(record.pixels || (record.fileName && *record.fileName));
    // The point of each quadrant's centre on the screen.
    double left = 0, right = 0, top = 0, bottom = 0;
    if (GetParam().background) {
        space->SetBackground(&record);
        left = kWidth / 4.0, right = 3 * kWidth / 4.0, top = kHeight / 4.0, bottom = 3 * kHeight / 4.0;
    } else {
        counted<IObj3D> object = NewObject({4, true, 1, 4, 2, 0, 0, 0, 0});
        object->MakeRectangle(-1, -1, 0, 2, 2, PackColor(255, 255, 255, 255));
        object->SetTexture(&record);
        space->AddObject(object.get());
        left = Column(-0.5), right = Column(0.5), top = Row(0.5), bottom = Row(-0.5);
    }
    m_renderer->RenderSpace(Settings(space.get()));
    SCOPED_TRACE(Picture());
    EXPECT_EQ(At(std::int32_t(left), std::int32_t(top)), kQuadrants[0][0]);
    EXPECT_EQ(At(std::int32_t(right), std::int32_t(top)), kQuadrants[0][1]);
    EXPECT_EQ(At(std::int32_t(left), std::int32_t(bottom)), kQuadrants[1][0]);
    EXPECT_EQ(At(std::int32_t(right), std::int32_t(bottom)), kQuadrants[1][1]);
}

INSTANTIATE_TEST_SUITE_P(Pictures, QuadrantTexture,
                         ::testing::Values(QuadrantCase{"BackgroundFromAFile", true, true, true},
                                           QuadrantCase{"BackgroundFromMemory", true, false, true},
                                           QuadrantCase{"RectangleFromAFile", false, true, true},
                                           QuadrantCase{"RectangleFromMemory", false, false, true},
                                           QuadrantCase{"BackgroundFromAFileIn2D", true, true, false},
                                           QuadrantCase{"BackgroundFromMemoryIn2D", true, false, false},
                                           QuadrantCase{"RectangleFromAFileIn2D", false, true, false},
                                           QuadrantCase{"RectangleFromMemoryIn2D", false, false, false},
                                           QuadrantCase{"BackgroundFromBGR", true, false, true, true, false},
                                           QuadrantCase{"BackgroundFromBGRA", true, false, true, true, true},
                                           QuadrantCase{"BackgroundFromRGBA", true, false, true, false, true},
                                           QuadrantCase{"RectangleFromBGR", false, false, true, true, false},
                                           QuadrantCase{"RectangleFromBGRA", false, false, true, true, true},
                                           QuadrantCase{"RectangleFromRGBA", false, false, true, false, true},
                                           QuadrantCase{"RectangleFromBGRAIn2D", false, false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Renderer, TheErrorFlagIsToldInWords)
{
    EXPECT_EQ(GetGLErrorText(), "no error");
    glEnable(0x1234);
    EXPECT_EQ(GetGLErrorText(), "invalid enum");
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    EXPECT_EQ(GetGLErrorText(), "stack underflow");
    EXPECT_EQ(GetGLErrorText(), "no error");
}

}  // namespace space_renderer_test
