// The matrix-to-image blocks made by the kernel from the module, their output
// linked in a patch (an unlinked output gets nothing): matrix rows as image
// rows, the region parameter clipped, the pixel model reached through the
// image's own conversion, and a matrix that changes its size while running.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IMatrix.h"
#include "qev/IPins.h"
#include "qev/IRoi2D.h"

namespace matrix_to_image_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_video_stream";

template <class T>
const char* MatrixClass()
{
    return std::is_same_v<T, double> ? "double-matrix" : "int-matrix";
}

// The block in a patch, its output linked to an image converter.
template <class T>
struct MatrixRun {
    explicit MatrixRun(std::int32_t rows, std::int32_t columns, bool linked = true)
        : block(std::is_same_v<T, double> ? "double_matrix_to_image" : "int_matrix_to_image")
    {
        patch.Patch().AddBlock(block.Block(), "matrix");
        if (linked) {
            IBlock* reader = patch.Add("base", "image_converter", "reader");
            patch.Link(block.Block(), kOutput, reader, "input");
        }
        matrix = block.FeedMatrix(kInput, MatrixClass<T>(), rows, columns);
    }
    IMatrix<T>& Cells() const { return dynamic_cast<IMatrix<T>&>(*matrix); }
    void Fill(const std::function<T(int, int)>& value) const
    {
        for (std::int32_t r = 0; r < Cells().GetRows(); ++r)
            for (std::int32_t c = 0; c < Cells().GetCols(); ++c)
                Cells().SetValue(r, c, value(r, c));
    }
    bool SetRoi(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
    {
        return block.SetValue(
            "roi", "roi2d_int", nullptr, [&](IDatatype* d) { dynamic_cast<IRoi2DInt&>(*d).SetValue(x, y, width, height); },
            "base");
    }
    bool Execute()
    {
        Renew(matrix);
        return block.Execute();
    }
    IImage& Output() const { return Image(block.Output(kOutput)); }
    double Pixel(int x, int y) const { return Output().GetPixel(y, x, 0); }

    RunningPatch patch;
    DrivenBlock block;
    IDatatype* matrix = nullptr;
};

// Float pixels show the matrix values as they are.
TEST(MatrixToImage, AThreeByFiveIntMatrixIsAFivePixelWideThreePixelHighImage)
{
    MatrixRun<std::int32_t> run(3, 5);
    run.Fill([](int r, int c) { return 10 * r + c; });
    ASSERT_TRUE(run.block.SetInt("pixel_model", PIXEL_MODEL_32F));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.Execute());
    EXPECT_TRUE(run.block.Renewed(kOutput));
    EXPECT_EQ(run.Output().GetWidth(), 5);
    EXPECT_EQ(run.Output().GetHeight(), 3);
    EXPECT_EQ(run.Output().GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(run.Output().GetPixelModel(), PIXEL_MODEL_32F);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(run.Pixel(c, r), 10 * r + c) << r << "," << c;
    EXPECT_TRUE(run.block.messages.empty()) << ::testing::PrintToString(run.block.messages);
}

// The first frame reads 0 outside the region (the float buffer starts
// cleared); later frames refresh only the clipped region.
TEST(MatrixToImage, TheRegionIsClippedAndOnlyItIsRefreshed)
{
    MatrixRun<std::int32_t> run(3, 5);
    run.Fill([](int, int) { return 7; });
    ASSERT_TRUE(run.block.SetInt("pixel_model", PIXEL_MODEL_32F));
    ASSERT_TRUE(run.SetRoi(3, 1, 10, 10));
    ASSERT_TRUE(run.block.Start());
    ASSERT_TRUE(run.Execute());
    ROI_2D_INT roi{};
    run.Output().GetRoi(&roi);
    EXPECT_EQ((std::vector<int>{roi.x, roi.y, roi.width, roi.height}), (std::vector<int>{3, 1, 2, 2}));
    run.Output().ResetRoi();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(run.Pixel(c, r), c >= 3 && r >= 1 ? 7 : 0) << r << "," << c;
    ASSERT_TRUE(run.SetRoi(0, 0, 0, 0));
    ASSERT_TRUE(run.Execute());
    run.Fill([](int, int) { return 9; });
    ASSERT_TRUE(run.SetRoi(0, 0, 2, 1));
    ASSERT_TRUE(run.Execute());
    run.Output().ResetRoi();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(run.Pixel(c, r), c < 2 && r < 1 ? 9 : 7) << r << "," << c;
}

// Values the pixel model cannot hold are brought to it by the image's own
// conversion of float samples: the same as converting a float image of them.
TEST(MatrixToImage, ThePixelModelIsReachedByTheImagesOwnConversion)
{
    struct Case {
        const char* name;
        bool integer;
        std::int32_t pixelModel;
    };
    const std::vector<double> values = {-5.0, 0.0, 100.4, 255.0, 300.0, 70000.0, 1000.6, 42.0};
    for (const Case& c : {Case{"int8u", true, PIXEL_MODEL_8U}, Case{"int16s", true, PIXEL_MODEL_16S},
                          Case{"doubleFloat", false, PIXEL_MODEL_32F}, Case{"double8u", false, PIXEL_MODEL_8U},
                          Case{"double16u", false, PIXEL_MODEL_16U}}) {
        SCOPED_TRACE(c.name);
        Held<IDatatype> floats(Services().CreateDatatype("base", "image"));
        floats->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_32F, 4, 2).get());
        Held<IDatatype> expected(Services().CreateDatatype("base", "image"));
        expected->Init(ImageInfo(COLOR_MODEL_BW, c.pixelModel, 4, 2).get());
        const auto valueAt = [&](int r, int col) {
            const double v = values[static_cast<std::size_t>(r * 4 + col)];
            return c.integer ? static_cast<double>(static_cast<std::int32_t>(v)) : v;
        };
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 4; ++col)
                Image(floats.get()).SetPixel(r, col, 0, valueAt(r, col));
        Image(expected.get()).ConvertPixelModel(floats.get(), ALGORITHM_AUTOMATIC);
        const auto check = [&](auto& run) {
            ASSERT_TRUE(run.block.SetInt("pixel_model", c.pixelModel));
            run.Fill([&](int r, int col) { return static_cast<decltype(run.Cells().GetValue(0, 0))>(valueAt(r, col)); });
            ASSERT_TRUE(run.block.Start());
            ASSERT_TRUE(run.Execute());
            EXPECT_EQ(run.Output().GetPixelModel(), c.pixelModel);
            EXPECT_TRUE(SameSamples(MatOf(run.block.Output(kOutput)), MatOf(expected.get())))
                << MatOf(run.block.Output(kOutput)) << "\n" << MatOf(expected.get());
            EXPECT_TRUE(run.block.messages.empty()) << ::testing::PrintToString(run.block.messages);
        };
        if (c.integer) {
            MatrixRun<std::int32_t> run(2, 4);
            check(run);
        } else {
            MatrixRun<double> run(2, 4);
            check(run);
        }
    }
}

TEST(MatrixToImage, DefaultsAreEightBitsForIntAndFloatForDouble)
{
    DrivenBlock integer("int_matrix_to_image");
    DrivenBlock real("double_matrix_to_image");
    EXPECT_EQ(integer.GetInt("pixel_model"), 0);
    EXPECT_EQ(real.GetInt("pixel_model"), 3);
    EXPECT_FALSE(real.SetInt("pixel_model", 4));
}

TEST(MatrixToImage, AnUnlinkedOutputIsLeftAlone)
{
    MatrixRun<double> run(2, 2, false);
    run.Fill([](int, int) { return 1.0; });
    ASSERT_TRUE(run.block.Start());
    run.block.Renewed(kOutput);
    const TIME before = run.block.Output(kOutput)->GetCreationTime();
    ASSERT_TRUE(run.Execute());
    EXPECT_FALSE(run.block.Renewed(kOutput));
    EXPECT_EQ(run.block.Output(kOutput)->GetCreationTime(), before);
    EXPECT_EQ(MatOf(run.block.Output(kOutput)).at<float>(0, 0), 0.0f);
}

// A matrix that grows (or shrinks) while running gets an image of its size:
// nothing is read or written past the rows, the columns or the buffer.
TEST(MatrixToImage, AMatrixThatChangesItsSizeWhileRunningGetsAnImageOfItsSize)
{
    const auto resized = [](IDatatype* matrix, const char* classID, std::int32_t rows, std::int32_t columns) {
        matrix->Done();
        matrix->Init(MatrixInitInfo(classID, rows, columns).get());
    };
    MatrixRun<std::int32_t> integer(2, 2);
    MatrixRun<double> real(2, 2);
    ASSERT_TRUE(integer.block.SetInt("pixel_model", PIXEL_MODEL_32F));
    ASSERT_TRUE(real.block.SetInt("pixel_model", PIXEL_MODEL_16U));
    ASSERT_TRUE(integer.block.Start());
    ASSERT_TRUE(real.block.Start());
    for (const auto& [rows, columns] : {std::pair{40, 30}, std::pair{3, 50}, std::pair{1, 1}}) {
        resized(integer.matrix, "int-matrix", rows, columns);
        resized(real.matrix, "double-matrix", rows, columns);
        integer.Fill([](int r, int c) { return (r + c) % 200; });
        real.Fill([](int r, int c) { return ((r + c) % 200) / 65535.0; });
        ASSERT_TRUE(integer.Execute());
        ASSERT_TRUE(real.Execute());
        // 16-bit samples read as fractions of 65535.
        const int last = (rows - 1 + columns - 1) % 200;
        for (auto [image, expected] : {std::pair{&integer.Output(), double(last)}, std::pair{&real.Output(), last / 65535.0}}) {
            EXPECT_EQ(image->GetWidth(), columns);
            EXPECT_EQ(image->GetHeight(), rows);
            EXPECT_NEAR(image->GetPixel(rows - 1, columns - 1, 0), expected, 1e-7);
        }
    }
}

}  // namespace matrix_to_image_test

namespace matrix_to_image_test {

// An empty matrix is refused by the image it would make: Init fails with
// the image's message, and nothing runs.
TEST(MatrixToImageEdges, AnEmptyMatrixFailsInit)
{
    MatrixRun<double> run(0, 0);
    ASSERT_TRUE(run.block.SetInt("pixel_model", Qev::PIXEL_MODEL_8U));
    EXPECT_FALSE(run.block.Start());
    ASSERT_FALSE(run.block.messages.empty());
    EXPECT_EQ(run.block.messages.front().substr(0, 3), "0: ") << ::testing::PrintToString(run.block.messages);
}

}  // namespace matrix_to_image_test
