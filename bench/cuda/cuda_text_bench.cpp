// Text drawn into a 1920 x 1080 BGR CUDA image on the simulated device (the
// glyphs cached after the first drawing) beside a plain loop blending the
// same FreeType bitmaps, rendered once, into a host buffer of the same size.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "qev/ICatalog.h"
#include "qev/IImage.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;
const bool kFonts = ::setenv("QEV_FONTS_FOLDER", QEV_BENCH_FONTS_FOLDER, 1) == 0;
constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr double kSize = 24.0;
constexpr const char* kText = "The quick brown fox jumps over the lazy dog";
constexpr ROI_2D_INT kRegion{100, 500, 1700, 60};

void CudaImageDrawText(benchmark::State& state)
{
    if (!kSimulated || !kFonts)
        return state.SkipWithError("environment");
    ICatalog* catalog = dynamic_cast<IKernelCatalogs*>(&Services())->GetCatalogs()->GetByID("gpgpu");
    catalog->SetPropertyBool("gpgpu", "cuda_use_async_operations", false);
    Held<IDatatype> image(Services().CreateDatatype("gpgpu", "cuda_image"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetColorModel(COLOR_MODEL_BGR);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetWidth(kWidth);
    fields.SetHeight(kHeight);
    image->Init(info.get());
    auto& text = dynamic_cast<IDrawText&>(*image.get());
    const double size[2] = {kSize, kSize};
    Held<IDatatype> font(text.CreateFontBitmap("DejaVuSans", size, false, false, false, false, 0.0));
    const auto draw = [&] {
        text.DrawText(font.get(), kRegion, 0, 0, 1.0, 0.9, 0.2, 0.8, 0, 0, 0, 0, 0, 0, 0, kText);
    };
    draw();  // the glyphs rendered and cached
    for (auto _ : state)
        draw();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::string(kText).size()));
    font->Done();
    image->Done();
}

struct Bitmap {
    std::int32_t width = 0, height = 0, advance = 0;
    std::vector<std::uint8_t> coverage;
};

void HostGlyphBlend(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, QEV_BENCH_FONTS_FOLDER "/DejaVuSans.ttf", 0, &face) != 0)
        return state.SkipWithError("font");
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(kSize * 64), static_cast<FT_F26Dot6>(kSize * 64), 0, 0);
    std::map<char, Bitmap> glyphs;
    for (const char c : std::string(kText)) {
        if (glyphs.count(c))
            continue;
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER);
        Bitmap& b = glyphs[c];
        b.width = static_cast<std::int32_t>(face->glyph->bitmap.width);
        b.height = static_cast<std::int32_t>(face->glyph->bitmap.rows);
        b.advance = static_cast<std::int32_t>(face->glyph->advance.x / 64);
        for (std::int32_t y = 0; y < b.height; ++y)
            for (std::int32_t x = 0; x < b.width; ++x)
                b.coverage.push_back(face->glyph->bitmap.buffer[y * face->glyph->bitmap.pitch + x]);
    }
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
    const float colour[3] = {0.2f * 255, 0.9f * 255, 1.0f * 255};
    const float alpha = 0.8f;
    for (auto _ : state) {
        std::int32_t penX = kRegion.x;
        for (const char c : std::string(kText)) {
            const Bitmap& b = glyphs[c];
            for (std::int32_t y = 0; y < b.height; ++y) {
                std::uint8_t* row = image.data() + (static_cast<std::size_t>(kRegion.y + y) * kWidth + penX) * 3;
                for (std::int32_t x = 0; x < b.width; ++x) {
                    const float m = alpha * b.coverage[static_cast<std::size_t>(y * b.width + x)] / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        row[x * 3 + k] = static_cast<std::uint8_t>(row[x * 3 + k] * (1 - m) + colour[k] * m + 0.5f);
                }
            }
            penX += b.advance;
        }
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::string(kText).size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(CudaImageDrawText)->Unit(benchmark::kMicrosecond);
BENCHMARK(HostGlyphBlend)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
