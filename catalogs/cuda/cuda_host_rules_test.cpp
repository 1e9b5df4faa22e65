// Where the host image and the CUDA image have one rule, both follow it, on
// the simulated device: the grey of every one of the 2^24 colours from RGB,
// BGR, RGBA and BGRA; every threshold form at every level; regions partly or
// wholly outside the image under the operations that work on a region; the
// 8-bit division by 0; the files both write from every colour order, read
// back by the ffmpeg command; the colours and alpha of every order converted
// into each order with alpha.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "common/primitives/grey_rule.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "catalogs/cuda/testing/both_images.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/quadrant_pixels.h"

namespace cuda_host_rules_test {

using namespace Qev;
using namespace Qev::testing;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

using Qev::cuda::testing::Differences;
using Qev::cuda::testing::ImageClass;
using Qev::cuda::testing::kCuda;
using Qev::cuda::testing::kHost;
constexpr ImageClass kKinds[] = {kHost, kCuda};

std::int32_t Channels(std::int32_t colorModel)
{
    return colorModel == COLOR_MODEL_BW ? 1 : colorModel == COLOR_MODEL_BGRA || colorModel == COLOR_MODEL_RGBA ? 4 : 3;
}

Held<IDatatype> NewImage(const ImageClass& kind, std::int32_t colorModel, std::int32_t width, std::int32_t height,
                         std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    Held<IDatatype> image(Services().CreateDatatype(kind.catalog, kind.classID));
    Qev::cuda::testing::InitImage(image.get(), kind, colorModel, pixelModel, width, height);
    return image;
}

template <class I>
I& As(const Held<IDatatype>& image)
{
    return dynamic_cast<I&>(*image.get());
}

std::int32_t LineBytes(const Held<IDatatype>& image)
{
    const auto& layout = dynamic_cast<IBaseImageInitInfo&>(*image->GetInitInfo());
    return layout.GetWidth() * Channels(layout.GetColorModel()) * (layout.GetPixelModel() == PIXEL_MODEL_32F ? 4 : 1);
}

// The whole image's samples, rows packed, whatever its region (which stays).
std::vector<std::uint8_t> Samples(const Held<IDatatype>& image)
{
    auto& roi = As<IImageRoi>(image);
    ROI_2D_INT requested{};
    roi.GetRequestedRoi(&requested);
    roi.ResetRoi();
    const auto& layout = dynamic_cast<IBaseImageInitInfo&>(*image->GetInitInfo());
    std::vector<std::uint8_t> rows(std::size_t(LineBytes(image)) * std::size_t(layout.GetHeight()), 0xEE);
    As<IMemoryBuffer>(image).CopyToBuffer(rows.data(), static_cast<std::uint32_t>(LineBytes(image)));
    roi.SetRoi(requested);
    return rows;
}

void Write(const Held<IDatatype>& image, const std::vector<std::uint8_t>& rows)
{
    As<IImageRoi>(image).ResetRoi();
    As<IMemoryBuffer>(image).CopyFromBuffer(rows.data(), static_cast<std::uint32_t>(LineBytes(image)));
}


class HostAndCuda : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kSimulated); }
};

// ---- Grey ---------------------------------------------------------------------------------

// Pixel i of a 4096 x 4096 image holds the colour i (red i & 255, green
// i >> 8 & 255, blue i >> 16) in each order, alpha i & 255: its grey is the
// one rule's of that colour, on both image kinds.
TEST_F(HostAndCuda, TheGreyOfEveryColourIsOneRuleInEveryOrder)
{
    constexpr std::int32_t kSide = 4096;
    std::vector<std::uint8_t> expected(std::size_t(kSide) * kSide);
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = prim::grey::Of(int(i & 255), int(i >> 8 & 255), int(i >> 16));
    for (const std::int32_t model : {COLOR_MODEL_RGB, COLOR_MODEL_BGR, COLOR_MODEL_RGBA, COLOR_MODEL_BGRA}) {
        const std::int32_t channels = Channels(model);
        const bool blueFirst = model == COLOR_MODEL_BGR || model == COLOR_MODEL_BGRA;
        std::vector<std::uint8_t> colours(expected.size() * std::size_t(channels));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            std::uint8_t* p = &colours[i * std::size_t(channels)];
            p[blueFirst ? 2 : 0] = static_cast<std::uint8_t>(i & 255);
            p[1] = static_cast<std::uint8_t>(i >> 8 & 255);
            p[blueFirst ? 0 : 2] = static_cast<std::uint8_t>(i >> 16);
            if (channels == 4)
                p[3] = static_cast<std::uint8_t>(i & 255);
        }
        for (const ImageClass& kind : kKinds) {
            SCOPED_TRACE(std::string(kind.classID) + ", colour model " + std::to_string(model));
            Held<IDatatype> source = NewImage(kind, model, kSide, kSide);
            Held<IDatatype> grey = NewImage(kind, COLOR_MODEL_BW, kSide, kSide);
            Write(source, colours);
            As<IImageConversion>(grey).Convert(source.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
            EXPECT_EQ(Differences(Samples(grey), expected), "");
        }
    }
}

// ---- Thresholds ---------------------------------------------------------------------------

// The host image's rule at an 8-bit level l for a threshold t (the double
// forms take t / 255): below, every l <= t becomes the value, except that a
// threshold of 255 leaves 255 (the threshold + 1 the rule compares with is
// at most 255); above, every l > t; outside, below at t, then above at
// 255 - t on the result.
int Below(int l, int t, int v) { return l < (t >= 255 ? 255 : t + 1) ? v : l; }
int Above(int l, int t, int v) { return l > t ? v : l; }

// Every threshold form, integer and double, at every threshold, on images
// whose 256 pixels hold the 256 levels in each colour channel (alpha a
// level of its own): the host's rule on both image kinds, alpha kept.
TEST_F(HostAndCuda, EveryThresholdFormAtEveryLevelIsTheHostRule)
{
    struct Form {
        const char* name;
        std::function<void(IDatatype&, int)> run;
        std::function<int(int level, int t)> rule;
    };
    const Form forms[] = {
        {"BelowInt", [](IDatatype& i, int t) { dynamic_cast<IScalarThresholdOpInt&>(i).ThresholdBelowInt(t, 7); },
         [](int l, int t) { return Below(l, t, 7); }},
        {"AboveInt", [](IDatatype& i, int t) { dynamic_cast<IScalarThresholdOpInt&>(i).ThresholdAboveInt(t, 250); },
         [](int l, int t) { return Above(l, t, 250); }},
        {"OutsideInt",
         [](IDatatype& i, int t) { dynamic_cast<IScalarThresholdOpInt&>(i).ThresholdOutsideInt(t, 3, 255 - t, 252); },
         [](int l, int t) { return Above(Below(l, t, 3), 255 - t, 252); }},
        {"BelowDouble",
         [](IDatatype& i, int t) { dynamic_cast<IScalarThresholdOpDouble&>(i).ThresholdBelowDouble(t / 255.0, 7 / 255.0); },
         [](int l, int t) { return Below(l, t, 7); }},
        {"AboveDouble",
         [](IDatatype& i, int t) {
             dynamic_cast<IScalarThresholdOpDouble&>(i).ThresholdAboveDouble(t / 255.0, 250 / 255.0);
         },
         [](int l, int t) { return Above(l, t, 250); }},
        {"OutsideDouble",
         [](IDatatype& i, int t) {
             dynamic_cast<IScalarThresholdOpDouble&>(i).ThresholdOutsideDouble(t / 255.0, 3 / 255.0, (255 - t) / 255.0,
                                                                               252 / 255.0);
         },
         [](int l, int t) { return Above(Below(l, t, 3), 255 - t, 252); }},
    };
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_BGR, COLOR_MODEL_BGRA}) {
        const std::int32_t channels = Channels(model);
        std::vector<std::uint8_t> levels(256 * std::size_t(channels));
        for (int l = 0; l < 256; ++l)
            for (int c = 0; c < channels; ++c)
                levels[std::size_t(l * channels + c)] = static_cast<std::uint8_t>(c == 3 ? 255 - l : l);
        for (const ImageClass& kind : kKinds) {
            Held<IDatatype> image = NewImage(kind, model, 256, 1);
            for (const Form& form : forms) {
                SCOPED_TRACE(std::string(kind.classID) + ", " + form.name + ", colour model " + std::to_string(model));
                std::size_t wrong = 0;
                for (int t = 0; t < 256; ++t) {
                    Write(image, levels);
                    form.run(*image.get(), t);
                    const std::vector<std::uint8_t> result = Samples(image);
                    for (int l = 0; l < 256; ++l)
                        for (int c = 0; c < channels; ++c) {
                            const int expected = c == 3 ? 255 - l : form.rule(l, t);
                            const int got = result[std::size_t(l * channels + c)];
                            if (got != expected && wrong++ < 4)
                                ADD_FAILURE() << "threshold " << t << ", level " << l << ", channel " << c << ": "
                                              << got << " against " << expected;
                        }
                }
                EXPECT_EQ(wrong, 0u);
            }
        }
    }
}

// ---- Regions outside the image -----------------------------------------------------------

// A 97 x 61 picture given a region partly before its origin, past its far
// edges, or wholly past it, then an operation of the region: both image
// kinds change the same samples in the same way (the region the host image
// keeps for the rectangle: its origin brought within the image, its size
// kept, cut at the far edge).
TEST_F(HostAndCuda, RegionsOutsideTheImageChangeTheSameSamples)
{
    constexpr std::int32_t kWidth = 97, kHeight = 61;
    const auto picture = [](std::int32_t channels, int seed) {
        std::vector<std::uint8_t> rows(std::size_t(kWidth) * kHeight * std::size_t(channels));
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<std::uint8_t>(i * 37 + i / 97 * seed + 11);
        return rows;
    };
    const ROI_2D_INT rects[] = {
        {-48, -30, 77, 48},  // image_set_roi (-0.5, -0.5, 0.8, 0.8)
        {60, 40, 77, 48},    // past the far edges
        {-20, 10, 200, 20},  // wider than the image
        {200, 100, 10, 10},  // wholly past
        {-30, -30, 10, 10},  // wholly before
    };
    struct Operation {
        const char* name;
        std::function<void(const Held<IDatatype>& image, const Held<IDatatype>& other)> run;
    };
    const Operation operations[] = {
        {"add", [](auto& image, auto& other) { As<IArithOp>(image).Add(other.get()); }},
        {"add the other way", [](auto& image, auto& other) { As<IArithOp>(other).Add(image.get()); }},
        {"threshold", [](auto& image, auto&) { As<IScalarThresholdOpInt>(image).ThresholdAboveInt(100, 3); }},
        {"scalar", [](auto& image, auto&) { As<IScalarArithOpDouble>(image).AddDouble(40 / 255.0); }},
        {"mirror", [](auto& image, auto&) { As<IImageMirror>(image).MirrorInPlace(AXIS_BOTH); }},
        {"grey", [](auto& image, auto& grey) {
             As<IImageConversion>(grey).Convert(image.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
         }},
    };
    for (const ROI_2D_INT& rect : rects)
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + " at (" + std::to_string(rect.x) + ", " +
                         std::to_string(rect.y) + ", " + std::to_string(rect.width) + " x " +
                         std::to_string(rect.height) + ")");
            const bool grey = std::string(operation.name) == "grey";
            std::vector<std::uint8_t> results[2][2];
            for (int k = 0; k < 2; ++k) {
                Held<IDatatype> image = NewImage(kKinds[k], COLOR_MODEL_BGR, kWidth, kHeight);
                Held<IDatatype> other = NewImage(kKinds[k], grey ? COLOR_MODEL_BW : COLOR_MODEL_BGR, kWidth, kHeight);
                Write(image, picture(3, 5));
                Write(other, picture(grey ? 1 : 3, 9));
                As<IImageRoi>(image).SetRoi(rect);
                As<IImageRoi>(other).SetRoi(rect);
                operation.run(image, other);
                results[k][0] = Samples(image);
                results[k][1] = Samples(other);
            }
            EXPECT_EQ(Differences(results[1][0], results[0][0]), "");
            EXPECT_EQ(Differences(results[1][1], results[0][1]), "");
        }
}

// ---- Division by 0 ------------------------------------------------------------------------

// 8 bits divided by 0, as a double or as an integer: every colour sample
// 255, alpha kept, on both image kinds.
TEST_F(HostAndCuda, EightBitsDividedByZeroBecome255)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_BGR, COLOR_MODEL_BGRA})
        for (const bool integer : {false, true}) {
            const std::int32_t channels = Channels(model);
            std::vector<std::uint8_t> samples(std::size_t(33) * 5 * std::size_t(channels));
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::uint8_t>(i * 7);
            std::vector<std::uint8_t> expected = samples;
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (channels != 4 || i % 4 != 3)
                    expected[i] = 255;
            for (const ImageClass& kind : kKinds) {
                SCOPED_TRACE(std::string(kind.classID) + (integer ? ", DivideInt" : ", DivideDouble") +
                             ", colour model " + std::to_string(model));
                Held<IDatatype> image = NewImage(kind, model, 33, 5);
                Write(image, samples);
                if (integer)
                    As<IScalarArithOpInt>(image).DivideInt(0);
                else
                    As<IScalarArithOpDouble>(image).DivideDouble(0.0);
                EXPECT_EQ(Differences(Samples(image), expected), "");
            }
        }
}

// The one division the two image kinds still do apart: value / image of an
// image holding a zero sample. The host raises the primitives' error and
// keeps its picture; the CUDA image writes the quotients, 255 for the zero.
TEST_F(HostAndCuda, TheInverseDivideOfAZeroSampleRaisesOnTheHostAndGivesTheQuotientOnCuda)
{
    const std::vector<std::uint8_t> samples{0, 1, 2, 50, 100, 200, 255, 4};
    Held<IDatatype> host = NewImage(kHost, COLOR_MODEL_BW, 8, 1);
    Write(host, samples);
    EXPECT_ANY_THROW(As<IScalarArithOpInt>(host).DivideInverseInt(100));
    EXPECT_EQ(Differences(Samples(host), samples), "");

    Held<IDatatype> cuda = NewImage(kCuda, COLOR_MODEL_BW, 8, 1);
    Write(cuda, samples);
    EXPECT_NO_THROW(As<IScalarArithOpInt>(cuda).DivideInverseInt(100));
    const std::vector<std::uint8_t> quotients = Samples(cuda);
    ASSERT_EQ(quotients.size(), samples.size());
    EXPECT_EQ(quotients[0], 255);
    EXPECT_NE(quotients, samples);
}

// ---- Files ----------------------------------------------------------------------------------

// The file's pixels as the ffmpeg command decodes them, 8-bit RGB, or 16-bit
// RGB (little-endian words) with `words`; empty when it cannot.
std::vector<std::uint8_t> Decoded(const std::string& file, bool words)
{
    tqc::ProgramOptions quiet;
    quiet.err = tqc::ProgramStream::kDiscard;
    const tqc::ProgramRun run = tqc::RunProgramForOutput(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", words ? "rgb48le" : "rgb24", "-"},
        quiet);
    std::vector<std::uint8_t> pixels;
    if (run.status == 0)
        pixels.assign(run.output.begin(), run.output.end());
    return pixels;
}

// Quadrant pictures in each colour order, 8 bits and 16, written by both
// image kinds as PNG and BMP files: every file holds each corner in its
// colour, whatever the order of the bytes it was written from.
TEST_F(HostAndCuda, FilesHoldTheColoursOfEveryOrder)
{
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the ffmpeg command is missing";
    constexpr std::int32_t kW = 8, kH = 6;
    const tqc::testing::TestFolder folder;
    // The 16-bit and float images are written as 16-bit PNG files; the CUDA
    // image holds no 16-bit samples.
    const struct {
        const char* extension;
        std::int32_t pixelModel;
        bool words;
        bool onCuda;
    } files[] = {{"png", PIXEL_MODEL_8U, false, true},
                 {"bmp", PIXEL_MODEL_8U, false, true},
                 {"png", PIXEL_MODEL_16U, true, false},
                 {"png", PIXEL_MODEL_32F, true, true}};
    const auto write = [&](const ImageClass& kind, std::int32_t model, const char* extension, std::int32_t pixelModel) {
        Held<IDatatype> bytes = NewImage(kind, model, kW, kH);
        Write(bytes, QuadrantBytes(model, kW, kH));
        Held<IDatatype> image = bytes;
        if (pixelModel != PIXEL_MODEL_8U) {
            image = NewImage(kind, model, kW, kH, pixelModel);
            As<IImageConversion>(image).Convert(bytes.get(), INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 1);
        }
        const std::string file = folder / (std::string(kind.classID) + "_" + std::to_string(model) + "_" +
                                           std::to_string(pixelModel) + "." + extension);
        As<IImageExchangeFormat>(image).SaveFile(IMAGE_FORMAT_DETECT, 0.0, file.c_str());
        return file;
    };
    for (const ImageClass& kind : kKinds)
        for (const std::int32_t model : {COLOR_MODEL_BGRA, COLOR_MODEL_RGBA, COLOR_MODEL_BGR, COLOR_MODEL_RGB})
            for (const auto& f : files) {
                if (&kind == &kKinds[1] && !f.onCuda)
                    continue;
                const bool words = f.words;
                SCOPED_TRACE(std::string(kind.classID) + " " + ColorModelName(model) + " " +
                             PixelModelName(f.pixelModel) + " " + f.extension);
                std::string file;
                try {
                    file = write(kind, model, f.extension, f.pixelModel);
                } catch (const IException& e) {
                    ADD_FAILURE() << e.GetDescription();
                    continue;
                }
                const std::vector<std::uint8_t> decoded = Decoded(file, words);
                const std::size_t bytesPerPixel = words ? 6 : 3;
                ASSERT_EQ(decoded.size(), std::size_t(kW * kH) * bytesPerPixel);
                const auto corners = QuadrantCorners(kW, kH);
                for (int q = 0; q < 4; ++q) {
                    const auto [x, y] = corners[std::size_t(q)];
                    const std::uint8_t* p = &decoded[std::size_t(y * kW + x) * bytesPerPixel];
                    // The high byte of each word.
                    const QuadrantRgb seen = words ? QuadrantRgb{p[1], p[3], p[5]} : QuadrantRgb{p[0], p[1], p[2]};
                    EXPECT_EQ(seen, kQuadrantColours[q]) << kQuadrantNames[q] << ": " << RgbText(seen);
                }
            }
}

// ---- Alpha --------------------------------------------------------------------------------

// Quadrant pictures of each order, with alpha 77 where they have one, and a
// picture file without alpha, converted into BGRA and RGBA on both image
// kinds: each quadrant in its colour, and the source's alpha carried (full
// where it had none). Into the other order the alpha was lost: a BGR
// picture, or a file, read into RGBA came out fully transparent.
TEST_F(HostAndCuda, EveryOrderIntoEachAlphaOrderKeepsTheColoursAndTheAlpha)
{
    constexpr std::int32_t kW = 4, kH = 2;
    const tqc::testing::TestFolder folder;
    const std::string file = folder / "quadrants.ppm";
    {
        std::string bytes = "P6\n4 2\n255\n";
        for (const std::uint8_t b : QuadrantBytes(COLOR_MODEL_RGB, kW, kH))
            bytes += char(b);
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    constexpr std::int32_t kFile = -1;
    for (const ImageClass& kind : kKinds)
        for (const std::int32_t from : {std::int32_t(COLOR_MODEL_BGR), std::int32_t(COLOR_MODEL_RGB),
                                        std::int32_t(COLOR_MODEL_BGRA), std::int32_t(COLOR_MODEL_RGBA),
                                        std::int32_t(COLOR_MODEL_BW), kFile})
            for (const std::int32_t to : {COLOR_MODEL_BGRA, COLOR_MODEL_RGBA}) {
                if (&kind == &kKinds[1] && from == COLOR_MODEL_BW)
                    continue;  // the CUDA image converts no grey into colour here
                SCOPED_TRACE(std::string(kind.classID) + " " + (from == kFile ? "file" : ColorModelName(from)) +
                             " into " + ColorModelName(to));
                Held<IDatatype> target = NewImage(kind, to, kW, kH);
                if (from == kFile) {
                    As<IImageExchangeFormat>(target).LoadFile(file.c_str(), IMAGE_FORMAT_DETECT);
                } else {
                    Held<IDatatype> source = NewImage(kind, from, kW, kH);
                    Write(source, QuadrantBytes(from, kW, kH, 0, 77));
                    As<IImageConversion>(target).Convert(source.get(), INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 1);
                }
                const std::vector<std::uint8_t> samples = Samples(target);
                const int alpha = IsColorModelAlphaLast(from) ? 77 : 255;
                for (int q = 0; q < 4; ++q) {
                    const auto [x, y] = QuadrantCorners(kW, kH)[std::size_t(q)];
                    const std::uint8_t* pixel = &samples[std::size_t(y * kW + x) * 4];
                    if (from != COLOR_MODEL_BW) {
                        EXPECT_EQ(ColourOfBytes(to, pixel), kQuadrantColours[q]) << kQuadrantNames[q];
                    }
                    EXPECT_EQ(int(pixel[3]), alpha) << kQuadrantNames[q];
                }
            }
}

}  // namespace cuda_host_rules_test
