// The drawing side of the 3D catalog, each beside its baseline in the same
// run:
//   swap/<name>            the red/blue exchange of each implementation over
//                          1 MiB of four-byte pixels
//   swap/selected          the one the measurement selected
//   swap/opencv            cv::cvtColor(COLOR_BGRA2RGBA) in place on the same
//                          bytes
//   scene/renderer         a space of 100 textured rectangles, 500 spheres and
//                          1 000 lines with arrowheads at both ends rendered at
//                          640 x 480 into a frame buffer and read back
//   scene/immediate_loop   the same triangles, lines and spheres drawn by one
//                          plain immediate-mode loop in the same context, read
//                          back the same way
// Contexts come from Mesa's software rasteriser without a window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "catalogs/3d/render/color_swap.h"
#include "catalogs/3d/render/offscreen_target.h"
#include "catalogs/3d/render/space_renderer.h"
#include "catalogs/3d/testing/services_3d.h"

namespace {

using namespace Qev;
using namespace Qev::gl3d;

constexpr std::size_t kSwapBytes = 1 << 20;

std::vector<std::uint8_t> SwapBuffer()
{
    std::vector<std::uint8_t> bytes(kSwapBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

void SwapWith(benchmark::State& state, std::int32_t index)
{
    const CColorSpaceConversion conversion;
    std::vector<std::uint8_t> bytes = SwapBuffer();
    for (auto _ : state) {
        conversion.ConvertWith(index, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSwapBytes));
}

void BM_SwapSelected(benchmark::State& state)
{
    CColorSpaceConversion& conversion = CColorSpaceConversion::Instance();
    static const bool measured = [&conversion] {
        conversion.Benchmark();
        return true;
    }();
    benchmark::DoNotOptimize(measured);
    state.SetLabel(conversion.Name(conversion.Selected()));
    SwapWith(state, conversion.Selected());
}

void BM_SwapOpenCV(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = SwapBuffer();
    cv::Mat image(1, int(kSwapBytes / 4), CV_8UC4, bytes.data());
    for (auto _ : state) {
        cv::cvtColor(image, image, cv::COLOR_BGRA2RGBA);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSwapBytes));
}

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr int kRectangles = 100;
constexpr int kSpheres = 500;
constexpr int kLines = 1000;
constexpr int kTextureSide = 64;

// Deterministic positions in [-1, 1).
float Spread(int i, int salt) { return float(((i * 7919 + salt * 104729) % 2000) / 1000.0 - 1.0); }

struct Scene {
    counted<ISpace3D> space;
    std::vector<std::uint8_t> texture;
};

Scene MakeScene()
{
    Scene scene;
    auto& services = Qev::testing::Services3D();
    scene.space = Qev::testing::New3D<ISpace3D>(services, catalog_3d::kSpaceClassID);
    scene.space->SetBackgroundColor(PackColor(30, 30, 30, 255));
    scene.texture.assign(std::size_t(kTextureSide) * kTextureSide * 3, 0);
    for (std::size_t i = 0; i < scene.texture.size(); ++i)
        scene.texture[i] = static_cast<std::uint8_t>(i * 13);
    for (int i = 0; i < kRectangles; ++i) {
        counted<IObj3D> rectangle = Qev::testing::NewObject(services, {4, true, 1, 4, 2, 0, 0, 0, 0});
        rectangle->MakeRectangle(Spread(i, 1), Spread(i, 2), Spread(i, 3), 0.2f, 0.2f, PackColor(255, 255, 255, 255));
        rectangle->SetAlpha(1);
        STextureInfo texture;
        texture.SetImage(kTextureSide, kTextureSide, false, kTexturePixelsRGB);
        std::copy(scene.texture.begin(), scene.texture.end(), texture.pixels);
        rectangle->SetTexture(&texture);
        scene.space->AddObject(rectangle.get());
    }
    counted<IObj3D> spheres = Qev::testing::NewObject(services, {kSpheres, false, 0, 0, 0, 0, kSpheres, 0, 0});
    for (int i = 0; i < kSpheres; ++i) {
        spheres->GetVertices()[i] = {Spread(i, 4), Spread(i, 5), Spread(i, 6)};
        spheres->GetSpheres()[i] = {i, 0.03f, PackColor(0, 200, 0, 255)};
    }
    spheres->SetAlpha(1);
    scene.space->AddObject(spheres.get());
    counted<IObj3D> lines = Qev::testing::NewObject(services, {2 * kLines, false, 0, 0, 0, kLines, 0, 0, 0});
    for (int i = 0; i < kLines; ++i) {
        lines->GetVertices()[2 * i] = {Spread(i, 7), Spread(i, 8), Spread(i, 9)};
        lines->GetVertices()[2 * i + 1] = {Spread(i, 10), Spread(i, 11), Spread(i, 12)};
        lines->GetLines()[i] = {2 * i, 2 * i + 1, 1.0f, PackColor(200, 0, 0, 255), kArrowsAtBothEnds};
    }
    lines->SetAlpha(1);
    scene.space->AddObject(lines.get());
    return scene;
}

RenderSettings Settings(ISpace3D* space, CGLTexturesDynamic* images, CGlTextures* files)
{
    RenderSettings s;
    s.space = space;
    s.cameraType = kFreeCamera;
    s.cameraPosition = {0, 0, 4};
    s.zNear = 1;
    s.zFar = 10;
    s.aspect = double(kWidth) / kHeight;
    s.viewport[2] = kWidth;
    s.viewport[3] = kHeight;
    s.imageTextures = images;
    s.fileTextures = files;
    return s;
}

// A frame buffer of the picture's size, current, with the scene and a
// renderer whose state is set.
struct Drawing {
    COffscreenTarget target{kWidth, kHeight};
    COffscreenTarget::Current current{target};
    Scene scene = MakeScene();
    CSpaceRenderer renderer;
    Drawing() { renderer.InitGLState(); }
};

void BM_SceneRenderer(benchmark::State& state)
{
    Drawing drawing;
    Scene& scene = drawing.scene;
    CSpaceRenderer& renderer = drawing.renderer;
    CGLTexturesDynamic images;
    CGlTextures files;
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        renderer.RenderSpace(Settings(scene.space.get(), &images, &files));
        ReadFrameTopRowFirst(kWidth, kHeight, frame.data(), kWidth * 4);
        benchmark::DoNotOptimize(frame.data());
    }
    images.ReleaseAll();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same geometry drawn without the datatypes: one texture for every
// rectangle, the spheres with the same quadric, the lines and the cones of
// their heads from arrays computed once.
void BM_SceneImmediateLoop(benchmark::State& state)
{
    Drawing drawing;
    const Scene& scene = drawing.scene;
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, 3, kTextureSide, kTextureSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 scene.texture.data());
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(30 / 255.0f, 30 / 255.0f, 30 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(kFixedFieldOfView, double(kWidth) / kHeight, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0, 0, -4);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, texture);
        glColor4ub(255, 255, 255, 255);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < kRectangles; ++i) {
            const float x = Spread(i, 1), y = Spread(i, 2), z = Spread(i, 3);
            const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 1}};
            for (const auto& c : corners) {
                glNormal3f(0, 0, 1);
                glTexCoord2i(GLint(c[0] * kTextureSide), GLint(kTextureSide - c[1] * kTextureSide));
                glVertex3f(x + 0.2f * c[0], y + 0.2f * c[1], z);
            }
        }
        glEnd();
        glDisable(GL_TEXTURE_RECTANGLE);
        glLineWidth(1);
        glColor4ub(200, 0, 0, 255);
        for (int i = 0; i < kLines; ++i) {
            const float p[3] = {Spread(i, 7), Spread(i, 8), Spread(i, 9)};
            const float q[3] = {Spread(i, 10), Spread(i, 11), Spread(i, 12)};
            glBegin(GL_LINES);
            glVertex3fv(p);
            glVertex3fv(q);
            glEnd();
            const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (!(length > 0))
                continue;
            const float s = length / 15 + 0.2f;
            for (const float* e : {p, q}) {
                glBegin(GL_TRIANGLE_FAN);
                glVertex3fv(e);
                for (int k = 0; k < 11; ++k) {
                    const float angle = float(k) * 0.6283185f;
                    glVertex3f(e[0] + s * std::cos(angle), e[1] + s * std::sin(angle), e[2] + s);
                }
                glEnd();
                glBegin(GL_TRIANGLE_FAN);
                glVertex3f(e[0], e[1], e[2] + s);
                for (int k = 0; k < 11; ++k) {
                    const float angle = float(k) * 0.6283185f;
                    glVertex3f(e[0] + s * std::cos(angle), e[1] + s * std::sin(angle), e[2] + s);
                }
                glEnd();
            }
        }
        glColor4ub(0, 200, 0, 255);
        for (int i = 0; i < kSpheres; ++i) {
            glPushMatrix();
            glTranslatef(Spread(i, 4), Spread(i, 5), Spread(i, 6));
            glScalef(0.03f, 0.03f, 0.03f);
            gluSphere(quadric, 1.0, 10, 10);
            glPopMatrix();
        }
        glFinish();
        ReadFrameTopRowFirst(kWidth, kHeight, frame.data(), kWidth * 4);
        benchmark::DoNotOptimize(frame.data());
    }
    glDeleteTextures(1, &texture);
    gluDeleteQuadric(quadric);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(SwapWith, cpp, CColorSpaceConversion::kCpp)->Name("swap/C++");
BENCHMARK_CAPTURE(SwapWith, word, CColorSpaceConversion::kWord)->Name("swap/Assembly");
BENCHMARK_CAPTURE(SwapWith, mmx, CColorSpaceConversion::kMmx)->Name("swap/MMX");
BENCHMARK_CAPTURE(SwapWith, sse2, CColorSpaceConversion::kSse2)->Name("swap/SSE2");
BENCHMARK(BM_SwapSelected)->Name("swap/selected");
BENCHMARK(BM_SwapOpenCV)->Name("swap/opencv");
BENCHMARK(BM_SceneRenderer)->Name("scene/renderer")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneImmediateLoop)->Name("scene/immediate_loop")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
