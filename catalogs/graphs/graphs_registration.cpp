// The registration of the module QevGraphs: no catalog of its own, its ten
// block classes join the catalog "system", in English alone (which answers
// every language). Every class names one author (the build's
// QEV_GRAPHS_AUTHOR), the licence "system_license" and the company "sorvel",
// whose records the system catalog module registers. The classes' code, with
// Cairo and Pango, is the implementation part (QevGraphs_impl.so), loaded
// with the first block made.
#include <cstdint>
#include <utility>

#include "catalogs/graphs/graph_overlay.h"
#include "catalogs/graphs/matrix_graph_blocks.h"
#include "catalogs/graphs/scalar_graph_displays.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kSystemCatalog = "system";
constexpr const char* kSystemLicence = "system_license";
constexpr const char* kSorvel = "sorvel";
constexpr const char* kMatrixGraphs = "Math.Matrix.Graphs";
constexpr const char* kScalarGraphs = "Math.Scalar.Graphs";

// The classes' pictures, 32 x 32 in 24 bits: 103 to 108 of the scalar
// graphs, 109 to 112 of the matrix graphs.
constexpr ModuleIcon kIcons[] = {
    {103, 32, 32, 24, icon_colours::kGreen}, {104, 32, 32, 24, icon_colours::kGreen},
    {105, 32, 32, 24, icon_colours::kGreen}, {106, 32, 32, 24, icon_colours::kGreen},
    {107, 32, 32, 24, icon_colours::kGreen}, {108, 32, 32, 24, icon_colours::kGreen},
    {109, 32, 32, 24, icon_colours::kOrange}, {110, 32, 32, 24, icon_colours::kOrange},
    {111, 32, 32, 24, icon_colours::kOrange}, {112, 32, 32, 24, icon_colours::kOrange},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

CDllSignatureImpl g_catalog(kSystemCatalog, kEnglish);

template <class Block>
block_class_registrant GraphBlock(const char* id, const BlockClassTexts& texts)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.authors().add(QEV_GRAPHS_AUTHOR);
    registrant.licences().add(kSystemLicence);
    registrant.companies().add(kSorvel);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_matrixIndexDisplay = GraphBlock<CMatrixValueVsIndexDisplay>(
    "matrix_value_vs_index_graph_display",
    {"MatrixValueVsIndexDisplay",
     "Draws the graph of the input matrix, using the row/column index on the x axis and the row/column values on "
     "the y axis in a Display Window.",
     kMatrixGraphs, 109});
block_class_registrant g_matrixIndexOverlay = GraphBlock<CMatrixValueVsIndexOverlay>(
    "matrix_value_vs_index_graph_overlay",
    {"MatrixValueVsIndexOverlay",
     "Draws the graph of the input matrix, using the row/column index on the x axis and the row/column values on "
     "the y axis over an input image.",
     kMatrixGraphs, 110});
block_class_registrant g_matrixValueDisplay = GraphBlock<CMatrixValueVsValueDisplay>(
    "matrix_value_vs_value_graph_display",
    {"MatrixValueVsValueDisplay",
     "Draws the graph of the input matrix, using the specified row/column entries on the x axis and the remaining "
     "row/column values on the y axis in a Display Window.",
     kMatrixGraphs, 112});
block_class_registrant g_matrixValueOverlay = GraphBlock<CMatrixValueVsValueOverlay>(
    "matrix_value_vs_value_graph_overlay",
    {"MatrixValueVsValueOverlay",
     "Draws the graph of the input matrix, using the specified row/column entries on the x axis and the remaining "
     "row/column values on the y axis over an input image.",
     kMatrixGraphs, 111});
block_class_registrant g_sampleDisplay = GraphBlock<CScalarValueVsSampleDisplay>(
    "scalar_value_vs_sample_graph_display",
    {"ScalarValueVsSampleDisplay",
     "Draws the graph of the input scalar value(s) on the y axis using its sample index on the x axis in a Display "
     "Window.",
     kScalarGraphs, 103});
block_class_registrant g_sampleOverlay = GraphBlock<CGraphOverlay<CScalarValueVsSample>>(
    "scalar_value_vs_sample_graph_overlay",
    {"ScalarValueVsSampleOverlay",
     "Draws the graph of the input scalar value(s) on the y axis using its sample index on the x axis over an "
     "input image.",
     kScalarGraphs, 104});
block_class_registrant g_timeDisplay = GraphBlock<CScalarValueVsTimeDisplay>(
    "scalar_value_vs_time_graph_display",
    {"ScalarValueVsTimeDisplay", "Draws the graph of the input scalar value(s) in a Display Window.", kScalarGraphs,
     105});
block_class_registrant g_timeOverlay = GraphBlock<CGraphOverlay<CScalarValueVsTime>>(
    "scalar_value_vs_time_graph_overlay",
    {"ScalarValueVsTimeOverlay", "Draws the graph of the input scalar value(s) over an input image.", kScalarGraphs,
     106});
block_class_registrant g_valueDisplay = GraphBlock<CScalarValueVsValueDisplay>(
    "scalar_value_vs_value_graph_display",
    {"ScalarValueVsValueDisplay",
     "Draws the graph of the input scalar value(s) on the y axis using a reference input value on the x axis in a "
     "Display Window.",
     kScalarGraphs, 108});
block_class_registrant g_valueOverlay = GraphBlock<CGraphOverlay<CScalarValueVsValue>>(
    "scalar_value_vs_value_graph_overlay",
    {"ScalarValueVsValueOverlay",
     "Draws the graph of the input scalar value(s) on the y axis using a reference input value on the x axis over "
     "an input image.",
     kScalarGraphs, 107});

}  // namespace
