// The module QevGraphs as the kernel meets it: a start that maps neither
// Cairo nor Pango (its implementation part brings them with the first block
// made), its ten block classes in catalog "system" with their texts, library
// paths, people and pictures, in English whatever language is asked, and its
// blocks made by the kernel and run: the pins of each class, a matrix
// overlay plotting zeros before its first matrix, and matrices of changing
// shapes in a running patch. No graph library is linked into this program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogs/graphs/testing/bare_plot_area.h"
#include "common/base/sanitizer.h"
#include "common/files/test_folder.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/implementation_part.h"
#include "sdk/testing/catalog_kernel.h"

namespace graphs_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kSystem = "system";

struct ClassRow {
    const char* id;
    const char* name;
    const char* library;
    std::int32_t bitmap;
    const char* description;
    std::vector<std::string> firstPins;  // the inputs, then the outputs, it starts with
};

// In the order of their registrants.
const std::vector<ClassRow> kClassRows = {
    {"matrix_value_vs_index_graph_display", "MatrixValueVsIndexDisplay", "Math.Matrix.Graphs", 109,
     "Draws the graph of the input matrix, using the row/column index on the x axis and the row/column values on "
     "the y axis in a Display Window.",
     {"input"}},
    {"matrix_value_vs_index_graph_overlay", "MatrixValueVsIndexOverlay", "Math.Matrix.Graphs", 110,
     "Draws the graph of the input matrix, using the row/column index on the x axis and the row/column values on "
     "the y axis over an input image.",
     {"input_image", "input", "output_image"}},
    {"matrix_value_vs_value_graph_display", "MatrixValueVsValueDisplay", "Math.Matrix.Graphs", 112,
     "Draws the graph of the input matrix, using the specified row/column entries on the x axis and the remaining "
     "row/column values on the y axis in a Display Window.",
     {"input"}},
    {"matrix_value_vs_value_graph_overlay", "MatrixValueVsValueOverlay", "Math.Matrix.Graphs", 111,
     "Draws the graph of the input matrix, using the specified row/column entries on the x axis and the remaining "
     "row/column values on the y axis over an input image.",
     {"input_image", "input", "output_image"}},
    {"scalar_value_vs_sample_graph_display", "ScalarValueVsSampleDisplay", "Math.Scalar.Graphs", 103,
     "Draws the graph of the input scalar value(s) on the y axis using its sample index on the x axis in a Display "
     "Window.",
     {"input_1"}},
    {"scalar_value_vs_sample_graph_overlay", "ScalarValueVsSampleOverlay", "Math.Scalar.Graphs", 104,
     "Draws the graph of the input scalar value(s) on the y axis using its sample index on the x axis over an "
     "input image.",
     {"input_image", "input_1", "output_image"}},
    {"scalar_value_vs_time_graph_display", "ScalarValueVsTimeDisplay", "Math.Scalar.Graphs", 105,
     "Draws the graph of the input scalar value(s) in a Display Window.", {"input_1"}},
    {"scalar_value_vs_time_graph_overlay", "ScalarValueVsTimeOverlay", "Math.Scalar.Graphs", 106,
     "Draws the graph of the input scalar value(s) over an input image.", {"input_image", "input_1", "output_image"}},
    {"scalar_value_vs_value_graph_display", "ScalarValueVsValueDisplay", "Math.Scalar.Graphs", 108,
     "Draws the graph of the input scalar value(s) on the y axis using a reference input value on the x axis in a "
     "Display Window.",
     {"reference_input", "input_1"}},
    {"scalar_value_vs_value_graph_overlay", "ScalarValueVsValueOverlay", "Math.Scalar.Graphs", 107,
     "Draws the graph of the input scalar value(s) on the y axis using a reference input value on the x axis over "
     "an input image.",
     {"input_image", "reference_input", "input_1", "output_image"}},
};

// A copy of the module that no process of the test has loaded.
const char* FreshModule()
{
    static const tqc::testing::TestFolder folder;
    static const std::string copy = Qev::testing::FreshModuleCopy(folder, QEV_GRAPHS_MODULE);
    return copy.c_str();
}

// Whether Cairo and Pango can be told apart by what is mapped: under the
// sanitizers g++ links without --as-needed, so the test program and the
// kernel library name every library they were given, Cairo among them, and
// map it from the start.
constexpr bool kLinksWhatItUses = !QEV_ADDRESS_SANITIZER;

TEST(GraphsModule, LoadsWithoutCairoOrPangoWhichItsImplementationPartBrings)
{
    InOwnProcess(QEV_GRAPHS_MODULE, [](void* module) {
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        EXPECT_EQ(mapped.find("QevGraphs_impl"), std::string::npos);
        if (kLinksWhatItUses) {
            for (const char* library : {"libcairo", "libpango"})
                EXPECT_EQ(mapped.find(library), std::string::npos) << library;
        }
    });
    EXPECT_TRUE(std::filesystem::exists(ImplementationPartFileName(QEV_GRAPHS_MODULE)));
}

class GraphsModuleLanguage : public ::testing::TestWithParam<std::int32_t> {};

// Its signature for any language: catalog "system" without texts of its own,
// the ten classes in English, one author, the system catalog's company and
// licence, and 32 x 32 pictures in 24 bits.
TEST_P(GraphsModuleLanguage, EveryClassIsItsRowInEnglish)
{
    const std::int32_t language = GetParam();
    InOwnProcess(FreshModule(), [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
        EXPECT_STREQ(signature->GetCatalogID(), kSystem);
        auto* infos = signature->GetBlockClassInfos();
        ASSERT_EQ(infos->GetCount(), std::int32_t(kClassRows.size()));
        for (std::size_t i = 0; i < kClassRows.size(); ++i) {
            const ClassRow& row = kClassRows[i];
            SCOPED_TRACE(row.id);
            ILibraryObjectClassInfo* info = infos->GetAt(std::int32_t(i));
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetDescription(), row.description);
            EXPECT_STREQ(info->GetLibrary(), row.library);
            EXPECT_EQ(info->GetBitmap(), row.bitmap);
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), "system_license");
            ASSERT_NE(info->GetAuthors(), nullptr);
            ASSERT_EQ(info->GetAuthors()->count, 1);
            EXPECT_STREQ(info->GetAuthors()->items[0], QEV_GRAPHS_AUTHOR);
            const BitmapFormat bitmap = ModuleBitmapFormat(module, std::uint32_t(row.bitmap));
            EXPECT_EQ(bitmap.width, 32);
            EXPECT_EQ(bitmap.height, 32);
            EXPECT_EQ(bitmap.bits, 24);
        }
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, GraphsModuleLanguage, ::testing::Values(1033, 1040, 1031));

TEST(GraphsModule, TheSystemCatalogListsItsClassesBesideTheSystemModulesAndNoCatalogOfItsOwn)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* system = catalogs->GetCatalogs()->GetByID(kSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->GetName(), "System");
    IObjectClassCollection<IBlockClass>* classes = system->GetBlockClasses();
    for (const ClassRow& row : kClassRows) {
        ASSERT_TRUE(classes->Contains(row.id)) << row.id;
        EXPECT_STREQ(classes->GetByID(row.id)->GetName(), row.name);
    }
    // The system module's own classes are there too.
    EXPECT_TRUE(classes->Contains("display_gdi"));
    EXPECT_GT(classes->GetCount(), std::int32_t(kClassRows.size()));
    for (std::int32_t i = 0; i < catalogs->GetCatalogs()->GetCount(); ++i)
        EXPECT_EQ(std::string(catalogs->GetCatalogs()->GetAt(i)->GetID()).find("raph"), std::string::npos);
    // Nothing of the blocks' code has been loaded.
    EXPECT_EQ(MappedFiles().find("QevGraphs_impl"), std::string::npos);
    if (kLinksWhatItUses) {
        EXPECT_EQ(MappedFiles().find("libcairo"), std::string::npos);
    }
}

// Each class made by the kernel from catalog "system", with its pins first.
TEST(GraphsModule, EachClassIsMadeWithItsPins)
{
    for (const ClassRow& row : kClassRows) {
        SCOPED_TRACE(row.id);
        DrivenBlock block(row.id, kSystem);
        std::vector<std::string> pins = InputIDs(block.Block());
        const std::vector<std::string> outputs = OutputIDs(block.Block());
        pins.insert(pins.end(), outputs.begin(), outputs.end());
        ASSERT_GE(pins.size(), row.firstPins.size());
        std::vector<std::string> first = row.firstPins;
        std::vector<std::string> actual(pins.begin(), pins.begin() + std::ptrdiff_t(first.size()));
        if (std::string(row.id).ends_with("overlay"))
            // The overlay's output comes after every input.
            actual = {pins.begin(), pins.begin() + std::ptrdiff_t(first.size() - 1)}, actual.push_back(outputs.front()),
            first.back() = "output_image";
        EXPECT_EQ(actual, first);
        EXPECT_EQ(block.Operations().IsOwnerDrawn(), std::string(row.id).ends_with("display"));
    }
    // Made, they brought the implementation part and Cairo.
    const std::string mapped = MappedFiles();
    EXPECT_NE(mapped.find("QevGraphs_impl"), std::string::npos);
    EXPECT_NE(mapped.find("libcairo"), std::string::npos);
}

// ---- Matrix overlays run ----------------------------------------------------------------

// Transparent, nothing around the plot area (which is then the whole image),
// Y over [-1, 1].
void Bare(IBlock* block)
{
    ASSERT_NO_FATAL_FAILURE(BarePlotArea(block, -1, 1));
    // Ticks too far apart to be crowded would draw grid lines: none.
    ASSERT_TRUE(SetDouble(block, "y_axis_tick_step", 0));
    ASSERT_TRUE(SetDouble(block, "x_axis_tick_step", 0));
}

// Where the bare graph of X range [0, columns] and Y range [-1, 1] puts a
// point in a width x height image (half up, as the renderer rounds).
std::pair<int, int> Pixel(double x, double y, double columns, int width, int height)
{
    const auto nearest = [](double v) { return int(v > 0 ? v + 0.5 : v - 0.5); };
    return {nearest(x * width / columns), nearest((y + 1) * -height / 2.0 + height)};
}

Held<IDatatype> NewImage(std::int32_t width, std::int32_t height)
{
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& shape = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    shape.SetColorModel(COLOR_MODEL_BGRA);
    shape.SetPixelModel(PIXEL_MODEL_8U);
    shape.SetWidth(width);
    shape.SetHeight(height);
    image->Init(info.get());
    return image;
}

// Green (plot 1), red (plot 2) or blue (plot 3) in an 8-bit BGRA image.
bool Shows(IImage& image, int x, int y, double red, double green, double blue)
{
    return image.GetPixel(y, x, 2) == red && image.GetPixel(y, x, 1) == green && image.GetPixel(y, x, 0) == blue;
}

// Before any matrix is delivered the overlay plots zeros (through the Y
// scale), of the input matrix's shape.
TEST(MatrixOverlay, PlotsZerosBeforeItsFirstMatrix)
{
    DrivenBlock block("matrix_value_vs_index_graph_overlay", kSystem);
    ASSERT_NO_FATAL_FAILURE(Bare(block.Block()));
    auto& matrix = dynamic_cast<IMatrix<double>&>(*block.FeedMatrix("input", "double-matrix", 1, 4));
    for (std::int32_t j = 0; j < 4; ++j)
        matrix.SetValue(0, j, 0.5);
    IDatatype* datatype = block.Feed("input_image", "image", "base");
    Held<IDatatype> shape = NewImage(40, 20);
    datatype->Init(shape->GetInitInfo());
    auto& image = dynamic_cast<IImage&>(*datatype);
    image.Fill(77);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    const auto [x, zero] = Pixel(1.5, 0, 4, 40, 20);
    const auto [unused, half] = Pixel(1.5, 0.5, 4, 40, 20);
    EXPECT_TRUE(Shows(image, x, zero, 0, 1, 0));
    EXPECT_FALSE(Shows(image, x, half, 0, 1, 0));
    EXPECT_NEAR(image.GetPixel(half, x, 1), 77.0 / 255, 1e-9);
    block.Finish();
}

// A running patch: a 3 x 5 matrix from a generator into the overlay's matrix
// input (delivered by the engine, copied by the overlay as it comes), a grey
// backdrop made a picture into its image input: the three rows are drawn,
// each in its plot's colour (their greys) at x 0.5.
TEST(MatrixOverlay, PlotsTheMatrixTheEngineDelivers)
{
    RunningPatch patch;
    IBlock* rows = patch.Add("kernel", "doublematrix_generator", "rows");
    Held<IDatatypeInitInfo> info(MatrixInitInfo("double-matrix", 3, 5));
    Held<IDatatype> value(Services().CreateDatatype("kernel", "double-matrix"));
    value->Init(info.get());
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int32_t j = 0; j < 5; ++j)
            dynamic_cast<IMatrix<double>&>(*value.get()).SetValue(i, j, 0.5 - 0.25 * i);
    ASSERT_TRUE(patch.Patch().SetBlockParameterValue(rows, "value", value.get()));
    IBlock* backdrop = patch.Add("kernel", "doublematrix_generator", "backdrop");
    ASSERT_TRUE(SetBool(backdrop, "continuous_output", true));
    IBlock* picture = patch.Add("base", "MatrixDisplay", "picture");
    ASSERT_TRUE(SetInt(picture, "color_model", 0));
    ASSERT_TRUE(SetInt(picture, "Mode", 2));  // the values on V, without saturation: grey, black here
    ASSERT_TRUE(SetDouble(picture, "S", 0.0));
    ASSERT_TRUE(SetInt(picture, "Width", 120));
    ASSERT_TRUE(SetInt(picture, "Height", 60));
    IBlock* graph = patch.Add(kSystem, "matrix_value_vs_index_graph_overlay", "graph");
    ASSERT_NO_FATAL_FAILURE(Bare(graph));
    ASSERT_TRUE(SetInt(graph, "sample_mode", 0));
    patch.Link(backdrop, "output", picture, "InputMatrix");
    patch.Link(picture, "OutputImage", graph, "input_image");
    patch.Link(rows, "output", graph, "input");
    ASSERT_TRUE(patch.Start());

    // Only the stamps are watched while the passes rewrite the image: until
    // a picture came after the matrix.
    IDatatype* matrix = Pins(rows).GetOutputs()->GetItem("output")->GetDatatype();
    IDatatype* drawn = Pins(graph).GetOutputs()->GetItem("output_image")->GetDatatype();
    ASSERT_TRUE(matrix && drawn);
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        const TIME delivered = matrix->GetCreationTime();
        return delivered > 0 && drawn->GetCreationTime() > delivered;
    }));
    patch.Halt();
    auto& image = dynamic_cast<IImage&>(*drawn);
    ASSERT_EQ(image.GetWidth(), 120);
    ASSERT_EQ(image.GetColorModel(), COLOR_MODEL_BW);
    const double background = image.GetPixel(5, 100, 0);
    EXPECT_EQ(background, 0.0);
    std::set<double> greys;
    for (std::int32_t k = 0; k < 3; ++k) {
        const auto [x, y] = Pixel(0.5, 0.5 - 0.25 * k, 5, 120, 60);
        const double grey = image.GetPixel(y, x, 0);
        EXPECT_NE(grey, background) << k;
        greys.insert(grey);
    }
    EXPECT_EQ(greys.size(), 3u);
    patch.Stop();
}

}  // namespace graphs_module_test
