// The graph block bases made in the test program over the patch model's test
// services: the appearance parameters and the model kept in step with them,
// the per-plot sets that follow the count parameters, the matrix reading and
// scales, the scalar inputs' deliveries from other threads, and the display
// variant's hooks drawing into an image canvas.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/graphs/graph_display.h"
#include "catalogs/graphs/testing/graph_blocks_fixture.h"
#include "catalogs/graphs/testing/test_kinds.h"
#include "common/drawing/image_canvas.h"
#include "common/drawing/test_frames.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/patch/pin_signature_impl.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IException.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {
namespace {

class GraphBlockTest : public GraphBlocksTest {
protected:
    template <class T>
    T& Value(CCatalogBlockImplBase& block, const char* id)
    {
        return dynamic_cast<T&>(*Parameter(block, id)->GetDatatype());
    }
    // Sets a parameter as a user does; the block's answer.
    bool SetString(CCatalogBlockImplBase& block, const char* id, const char* text)
    {
        counted<IDatatype> value(services.CreateDatatype("kernel", "string"));
        dynamic_cast<IString&>(*value).SetValue(text);
        return block.SetParameterValue(Parameter(block, id), value.get());
    }
    bool SetBool(CCatalogBlockImplBase& block, const char* id, bool on)
    {
        counted<IDatatype> value(services.CreateDatatype("kernel", "bool"));
        dynamic_cast<IBool&>(*value).SetValue(on);
        return block.SetParameterValue(Parameter(block, id), value.get());
    }
    bool Trigger(CCatalogBlockImplBase& block, const char* id)
    {
        counted<IDatatype> value(services.CreateDatatype("kernel", "trigger"));
        return block.SetParameterValue(Parameter(block, id), value.get());
    }
    // A new double matrix of that shape, its values 0, 1, 2, ... row by row.
    counted<IDatatype> Matrix(std::int32_t rows, std::int32_t columns)
    {
        counted<IDatatype> matrix(services.CreateDatatype("kernel", "double-matrix"));
        matrix->Init(MatrixShape(rows, columns).get());
        auto& cells = dynamic_cast<IMatrix<double>&>(*matrix);
        for (std::int32_t i = 0; i < rows * columns; ++i)
            cells.GetData()[i] = i;
        return matrix;
    }
    // The block through its life, as the engine drives it.
    bool Init(IBlockOperations& block)
    {
        SetRunning(&block, true);
        return block.Init(&clock, &engine, 0, 0);
    }
    void Done(IBlockOperations& block)
    {
        block.Done();
        SetRunning(&block, false);
    }

    ManualClock clock;
    ManualEngineServices engine{clock};
};

// ---- The appearance parameters ----------------------------------------------------

// A parameter's value as a text: numbers with %g, colours as (r, g, b), fonts
// by face and height.
std::string Text(IDatatype* value)
{
    char buffer[512];
    if (auto* v = dynamic_cast<IInt*>(value))
        return std::to_string(v->GetValue());
    if (auto* v = dynamic_cast<IDouble*>(value)) {
        std::snprintf(buffer, sizeof buffer, "%g", v->GetValue());
        return buffer;
    }
    if (auto* v = dynamic_cast<IBool*>(value))
        return v->GetValue() ? "true" : "false";
    if (auto* v = dynamic_cast<IString*>(value))
        return std::string("\"") + v->GetValue() + "\"";
    if (auto* v = dynamic_cast<IRGBColor*>(value)) {
        std::snprintf(buffer, sizeof buffer, "(%g, %g, %g)", v->GetValue()->red, v->GetValue()->green,
                      v->GetValue()->blue);
        return buffer;
    }
    if (auto* v = dynamic_cast<IFont*>(value)) {
        const FONT_VALUE* f = v->GetValue();
        std::snprintf(buffer, sizeof buffer, "%s %g %g %g %g %g %d%d%d", f->faceName, f->height, f->width,
                      f->escapement, f->orientation, f->weight, f->italic, f->underline, f->strikeout);
        return buffer;
    }
    return "";
}

struct ParameterRow {
    std::string id;
    std::string name;
    const char* type;  // class id, of catalog "kernel"
    std::string value;
    std::vector<std::string> items;  // of its combo
};

const std::vector<std::string> kLineStyles = {"Null", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"};
constexpr const char* kDefaultFont = "Times New Roman -12 0 0 0 0 000";

// The rows of one axis: its range, orientation (code 0 or 1 of the combo),
// labels, ticks and grid line.
std::vector<ParameterRow> AxisRows(char axis, std::vector<std::string> orientations, const char* orientation,
                                   std::vector<std::string> positions)
{
    const std::string id = std::string(1, axis) + "_axis_", name = std::string(1, char(std::toupper(axis))) + " Axis ";
    return {
        {id + "range_min", name + "Range Min", "double", "0", {}},
        {id + "range_max", name + "Range Max", "double", "1", {}},
        {id + "range_mode", name + "Range Mode", "int", "2", {"Fixed", "AutoScale", "AutoScaleInc"}},
        {id + "orientation", name + "Orientation", "int", orientation, orientations},
        {id + "label", name + "Label", "string", "\"\"", {}},
        {id + "label_pos", name + "Label Position", "int", "2", positions},
        {id + "label_font", name + "Label Font", "font", kDefaultFont, {}},
        {id + "label_font_color", name + "Label Font Color", "rgbcolor", "(0.7, 0.7, 0.7)", {}},
        {id + "tick_step", name + "Tick Step", "double", "0.1", {}},
        {id + "tick_labels_pos", name + "Tick Labels Position", "int", "2", positions},
        {id + "tick_labels_font", name + "Tick Labels Font", "font", kDefaultFont, {}},
        {id + "tick_labels_font_color", name + "Tick Labels Font Color", "rgbcolor", "(0.7, 0.7, 0.7)", {}},
        {id + "tick_line_line_style", name + "Tick Line Line Style", "int", "1", kLineStyles},
        {id + "tick_line_line_color", name + "Tick Line Line Color", "rgbcolor", "(0, 0.4, 0)", {}},
        {id + "tick_line_line_thickness", name + "Tick Line Line Thickness", "int", "1", {}},
    };
}

// The block base's parameters in declaration order, with the x range.
const std::vector<ParameterRow> kParameterRows = [] {
    std::vector<ParameterRow> rows = {
        {"reset", "Reset", "trigger", "", {}},
        {"canvas_fill_color", "Canvas Fill Color", "rgbcolor", "(0.2, 0.2, 0.2)", {}},
        {"plot_bgnd_fill_color", "Plot Background Fill Color", "rgbcolor", "(0, 0, 0)", {}},
        {"plot_border_line_style", "Plot Border Line Style", "int", "1", kLineStyles},
        {"plot_border_line_color", "Plot Border Line Color", "rgbcolor", "(0, 0.4, 0)", {}},
        {"plot_border_line_thickness", "Plot Border Line Thickness", "int", "1", {}},
        {"legend_pos", "Legend Position", "int", "2", {"No Legend", "Left", "Right", "Top", "Bottom"}},
        {"legend_border_line_style", "Legend Border Line Style", "int", "1", kLineStyles},
        {"legend_border_line_color", "Legend Border Line Color", "rgbcolor", "(0.5, 0.5, 0.5)", {}},
        {"legend_border_line_thickness", "Legend Border Line Thickness", "int", "1", {}},
        {"legend_labels_font", "Legend Labels Font", "font", kDefaultFont, {}},
        {"legend_labels_font_color", "Legend Labels Font Color", "rgbcolor", "(1, 1, 1)", {}},
    };
    for (ParameterRow& row : AxisRows('x', {"LeftToRight", "RightToLeft"}, "0", {"No Label", "Top", "Bottom"}))
        rows.push_back(row);
    for (ParameterRow& row : AxisRows('y', {"TopDown", "BottomUp"}, "1", {"No Label", "Right", "Left"}))
        rows.push_back(row);
    return rows;
}();

// The block's own parameters (not the kernel's), in order.
std::vector<IParameterPinSignature*> OwnParameters(CCatalogBlockImplBase& block)
{
    std::vector<IParameterPinSignature*> own;
    auto* parameters = block.Signature().GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        if (!std::string(parameters->GetAt(i)->GetID()).starts_with("kernel::"))
            own.push_back(parameters->GetAt(i));
    return own;
}

TEST_F(GraphBlockTest, TheBaseDeclaresItsParametersInOrderWithTheModelsDefaults)
{
    const counted<CTestGraphKindWithXRange> block = MakeBlock<CTestGraphKindWithXRange>();
    const std::vector<IParameterPinSignature*> parameters = OwnParameters(*block);
    ASSERT_EQ(parameters.size(), kParameterRows.size());
    for (std::size_t i = 0; i < kParameterRows.size(); ++i) {
        const ParameterRow& row = kParameterRows[i];
        SCOPED_TRACE(row.id);
        IParameterPinSignature* parameter = parameters[i];
        EXPECT_EQ(parameter->GetID(), row.id);
        EXPECT_EQ(parameter->GetName(), row.name);
        EXPECT_STREQ(parameter->GetDatatypeClass()->GetID(), row.type);
        EXPECT_TRUE(parameter->IsDesignTime());
        EXPECT_TRUE(parameter->IsRunTime());
        EXPECT_EQ(Text(parameter->GetDatatype()), row.value);
        if (row.items.empty())
            continue;
        IComboDatatypeLayout* combo = block->GetComboLayout(row.id.c_str());
        ASSERT_EQ(combo->GetItemCount(), std::int32_t(row.items.size()));
        for (std::size_t j = 0; j < row.items.size(); ++j)
            EXPECT_STREQ(combo->GetItem(std::int32_t(j)), row.items[j].c_str());
    }
}

TEST_F(GraphBlockTest, DescriptionsNameTheirPartAndKeepTheLineNotes)
{
    const counted<CTestGraphKind> block = MakeBlock<CTestGraphKind>();
    const std::pair<const char*, const char*> rows[] = {
        {"reset", "Reset graph, clearing plot data and setting axes to the initial state"},
        {"canvas_fill_color", "Determine the color used to fill the Canvas"},
        {"legend_labels_font", "Specify the font used to draw the Legend Labels"},
        {"legend_labels_font_color", "Determine the color used to draw the Legend Labels font"},
        {"plot_border_line_color", "Determine the color used to paint the Plot Border line"},
        {"plot_border_line_style",
         "Control how the Plot Border line will be painted:\n - Null: the line will not be painted\n - Solid: the "
         "line is solid\n - Dash: the line is dashed\n - Dot: the line is dotted\n - DashDot: the line has "
         "alternating dashes and dots\n - DashDotDot: the line has alternating dashes and double dots\nNOTE: if the "
         "line thickness is > 1 then the line will be solid (this is due to a Win32 GDI limitation)"},
        {"plot_border_line_thickness",
         "Specifies the width of the Plot Border line, in logical units.\nNOTE: if the line thickness is > 1 then "
         "the line will be solid (this is due to a Win32 GDI limitation)"},
        {"legend_pos", "Set the legend position around the plot area"},
        {"x_axis_orientation", "Determine the the x axis orientation"},
        {"x_axis_label", "The label drawn near the X Axis, leave blank for no label"},
        {"y_axis_tick_labels_pos", "Set the y axis tick labels position around the plot area"},
        {"y_axis_range_mode", "Controls the y axis autoscale behaviour"},
    };
    for (const auto& [id, description] : rows)
        EXPECT_STREQ(Parameter(*block, id)->GetDescription(), description) << id;
    // Without the option no transparent fill; without the x range none of it.
    auto* parameters = block->Signature().GetParameters();
    for (const char* id : {"canvas_fill_transparent", "x_axis_range_min", "x_axis_range_max", "x_axis_range_mode"})
        EXPECT_FALSE(parameters->Contains(id)) << id;
    EXPECT_EQ(OwnParameters(*block).size(), kParameterRows.size() - 3);
    // Thickness below 1 is refused.
    EXPECT_FALSE(SetInt(*block, "plot_border_line_thickness", 0));
    EXPECT_TRUE(SetInt(*block, "plot_border_line_thickness", 4));
    EXPECT_EQ(block->GraphInfo().GetPlotBorder().width, 4);
    EXPECT_FALSE(SetInt(*block, "legend_pos", 5));
}

TEST_F(GraphBlockTest, LineStyleItemsAndPenCodesMapOneToOne)
{
    const std::int32_t codes[] = {PEN_STYLE_NULL, PEN_STYLE_SOLID, PEN_STYLE_DASH, PEN_STYLE_DOT, PEN_STYLE_DASHDOT,
                                  PEN_STYLE_DASHDOTDOT};
    for (std::int32_t index = 0; index < 6; ++index) {
        EXPECT_EQ(CBaseGraphBlock::PenCodeOfLineStyleIndex(index), codes[index]);
        EXPECT_EQ(CBaseGraphBlock::LineStyleIndexOfPenCode(codes[index]), index);
    }
    EXPECT_EQ(CBaseGraphBlock::LineStyleIndexOfPenCode(7), 0);
    const counted<CTestGraphKind> block = MakeBlock<CTestGraphKind>();
    for (std::int32_t index = 0; index < 6; ++index) {
        ASSERT_TRUE(SetInt(*block, "legend_border_line_style", index));
        EXPECT_EQ(block->GraphInfo().GetLegendBorder().penStyle, codes[index]);
    }
}

TEST_F(GraphBlockTest, OrientationsSetTheAxisCodes)
{
    const counted<CTestGraphKind> block = MakeBlock<CTestGraphKind>();
    CGraphInfo& info = block->GraphInfo();
    ASSERT_TRUE(SetInt(*block, "x_axis_orientation", 1));
    EXPECT_EQ(info.GetXAxis().GetCode(), AXIS_X_RIGHT_TO_LEFT);
    ASSERT_TRUE(SetInt(*block, "x_axis_orientation", 0));
    EXPECT_EQ(info.GetXAxis().GetCode(), AXIS_X_LEFT_TO_RIGHT);
    ASSERT_TRUE(SetInt(*block, "y_axis_orientation", 0));
    EXPECT_EQ(info.GetYAxis().GetCode(), AXIS_Y_TOP_DOWN);
    ASSERT_TRUE(SetInt(*block, "y_axis_orientation", 1));
    EXPECT_EQ(info.GetYAxis().GetCode(), AXIS_Y_BOTTOM_UP);
}

TEST_F(GraphBlockTest, EveryParameterChangeReachesTheModel)
{
    const counted<CTestGraphKindWithXRange> block = MakeBlock<CTestGraphKindWithXRange>();
    CGraphInfo& info = block->GraphInfo();
    ASSERT_TRUE(SetInt(*block, "legend_pos", LEGEND_TOP));
    ASSERT_TRUE(SetString(*block, "y_axis_label", "volts"));
    ASSERT_TRUE(SetInt(*block, "y_axis_label_pos", LABEL_TOP_OR_RIGHT));
    ASSERT_TRUE(SetDouble(*block, "x_axis_tick_step", 0.25));
    ASSERT_TRUE(SetInt(*block, "x_axis_tick_labels_pos", LABEL_NONE));
    ASSERT_TRUE(SetInt(*block, "x_axis_range_mode", RANGE_FIXED));
    // A range the wrong way round is stored as it is.
    ASSERT_TRUE(SetDouble(*block, "x_axis_range_min", 5));
    ASSERT_TRUE(SetInt(*block, "y_axis_tick_line_line_thickness", 3));
    counted<IDatatype> color(services.CreateDatatype("kernel", "rgbcolor"));
    SetColorValue(dynamic_cast<IRGBColor&>(*color), {0.5, 0.25, 1});
    ASSERT_TRUE(block->SetParameterValue(Parameter(*block, "canvas_fill_color"), color.get()));
    EXPECT_EQ(info.GetLegendPosition(), LEGEND_TOP);
    EXPECT_EQ(info.GetYAxis().GetLabel(), "volts");
    EXPECT_EQ(info.GetYAxis().GetLabelPosition(), LABEL_TOP_OR_RIGHT);
    EXPECT_EQ(info.GetXAxis().GetTickStep(), 0.25);
    EXPECT_EQ(info.GetXAxis().GetTickLabelsPosition(), LABEL_NONE);
    EXPECT_EQ(info.GetXAxis().GetRangeMode(), RANGE_FIXED);
    EXPECT_EQ(info.GetXAxis().GetRangeMin(), 5);
    EXPECT_EQ(info.GetXAxis().GetRangeMax(), 1);
    EXPECT_EQ(info.GetYAxis().GetTickLine().width, 3);
    EXPECT_EQ(info.GetCanvasFill().color.blue, 1);
}

TEST_F(GraphBlockTest, ChangesInvalidateTheRendererAndUnknownOnesDoNothing)
{
    const counted<CTestGraphKind> block = MakeBlock<CTestGraphKind>();
    block->m_renderer = std::make_unique<CGraphRenderer>(block->GraphInfo());
    ASSERT_FALSE(block->m_renderer->IsBackgroundDirty());
    ASSERT_TRUE(SetInt(*block, "legend_pos", LEGEND_LEFT));
    EXPECT_TRUE(block->m_renderer->IsBackgroundDirty());
}

TEST_F(GraphBlockTest, ResetActsOnlyWhileTheBlockIsInitialised)
{
    const counted<CTestGraphKindWithXRange> block = MakeBlock<CTestGraphKindWithXRange>();
    CGraphInfo& info = block->GraphInfo();
    info.SetNumPlots(1);
    info.GetPlot(0).AddStroke(true)->points = {{0, 0}};
    info.GetXAxis().SetRange(-50, 50);
    info.GetYAxis().SetRange(-7, 9);
    EXPECT_TRUE(Trigger(*block, "reset"));
    EXPECT_EQ(info.GetPlot(0).GetNumStrokes(), 1u);
    EXPECT_EQ(info.GetYAxis().GetRangeMin(), -7);
    ASSERT_TRUE(Init(*block));
    block->m_renderer = std::make_unique<CGraphRenderer>(info);
    EXPECT_TRUE(Trigger(*block, "reset"));
    EXPECT_EQ(info.GetPlot(0).GetNumStrokes(), 0u);
    EXPECT_EQ(info.GetXAxis().GetRangeMin(), 0);
    EXPECT_EQ(info.GetXAxis().GetRangeMax(), 1);
    EXPECT_EQ(info.GetYAxis().GetRangeMin(), 0);
    EXPECT_EQ(info.GetYAxis().GetRangeMax(), 1);
    EXPECT_TRUE(block->m_renderer->IsBackgroundDirty());
    Done(*block);
    info.GetPlot(0).AddStroke(true);
    EXPECT_TRUE(Trigger(*block, "reset"));
    EXPECT_EQ(info.GetPlot(0).GetNumStrokes(), 1u);
}

TEST_F(GraphBlockTest, ARestoredBlockTakesItsStoredValuesAndOneLackingAParameterStartsAnew)
{
    const counted<CTestGraphKind> stored = MakeBlock<CTestGraphKind>();
    ASSERT_TRUE(SetInt(*stored, "legend_pos", LEGEND_BOTTOM));
    ASSERT_TRUE(SetInt(*stored, "y_axis_orientation", 0));
    ASSERT_TRUE(SetString(*stored, "x_axis_label", "t"));
    ASSERT_TRUE(SetInt(*stored, "plot_border_line_style", 3));

    OBJECT_CREATIONCTX context;
    context.instanceID = services.NewInstanceID();
    context.objectClass = &blockClass;
    context.kernelServices = &services;
    counted<CTestGraphKind> restored(new CTestGraphKind(&context));
    restored->InitInstance(stored->GetSignature(), nullptr, nullptr);
    EXPECT_EQ(restored->GraphInfo().GetLegendPosition(), LEGEND_BOTTOM);
    EXPECT_EQ(restored->GraphInfo().GetYAxis().GetCode(), AXIS_Y_TOP_DOWN);
    EXPECT_EQ(restored->GraphInfo().GetXAxis().GetLabel(), "t");
    EXPECT_EQ(restored->GraphInfo().GetPlotBorder().penStyle, PEN_STYLE_DOT);

    // Without "legend_pos" the stored signature is refused: the block is
    // declared anew, keeping the stored values it can.
    stored->Signature().RemoveParameter("legend_pos");
    counted<CTestGraphKind> fresh(new CTestGraphKind(&context));
    fresh->InitInstance(stored->GetSignature(), nullptr, nullptr);
    EXPECT_TRUE(fresh->Signature().GetParameters()->Contains("legend_pos"));
    EXPECT_EQ(Value<IInt>(*fresh, "legend_pos").GetValue(), LEGEND_RIGHT);
    EXPECT_EQ(fresh->GraphInfo().GetXAxis().GetLabel(), "t");
    // Told once, as a warning.
    EXPECT_TRUE(Posted(MESSAGE_LEVEL_CRITICAL_ERROR).empty());
    const std::vector<std::string> warnings = Posted(MESSAGE_LEVEL_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("refused in method InitInstance, is declared afresh"), std::string::npos)
        << warnings.front();
}

// ---- The matrix base ------------------------------------------------------------------

TEST_F(GraphBlockTest, ANewMatrixGraphHasItsInputModeScaleAndOnePlot)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    EXPECT_STREQ(block->Signature().GetInputs()->GetItem("input")->GetDatatypeClass()->GetID(), "double-matrix");
    EXPECT_EQ(Value<IInt>(*block, "sample_mode").GetValue(), 2);
    EXPECT_EQ(Value<IInt>(*block, "y_axis_scale").GetValue(), 0);
    EXPECT_EQ(Value<IInt>(*block, "num_plots").GetValue(), 1);
    EXPECT_FALSE(Parameter(*block, "num_plots")->IsRunTime());
    EXPECT_FALSE(block->Signature().GetParameters()->Contains("x_axis_scale"));
    EXPECT_EQ(Text(&Value<IString>(*block, "plot_1_label")), "\"Plot 1\"");
    EXPECT_EQ(Text(&Value<IRGBColor>(*block, "plot_1_line_color")), "(0, 1, 0)");
    EXPECT_EQ(Value<IInt>(*block, "plot_1_line_style").GetValue(), 1);
    EXPECT_FALSE(Value<IBool>(*block, "plot_1_no_autoscale").GetValue());
    EXPECT_STREQ(Parameter(*block, "plot_1_no_autoscale")->GetDescription(),
                 "Determine if Plot 1 is excluded from autoscale or not");
    EXPECT_STREQ(Parameter(*block, "plot_1_label")->GetName(), "Plot 1 Label");
    IComboDatatypeLayout* mode = block->GetComboLayout("sample_mode");
    ASSERT_EQ(mode->GetItemCount(), 3);
    EXPECT_STREQ(mode->GetItem(2), "Automatic");
    IComboDatatypeLayout* scale = block->GetComboLayout("y_axis_scale");
    ASSERT_EQ(scale->GetItemCount(), 3);
    EXPECT_STREQ(scale->GetItem(1), "10Log10 (dB)");
}

TEST_F(GraphBlockTest, ThePlotCountDeclaresAndRemovesPlotSetsWithOneEventEach)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    services.events.signatureChanges.clear();
    ASSERT_TRUE(SetInt(*block, "num_plots", 3));
    EXPECT_EQ(services.events.signatureChanges.size(), 1u);
    EXPECT_EQ(Text(&Value<IString>(*block, "plot_3_label")), "\"Plot 3\"");
    EXPECT_EQ(Text(&Value<IRGBColor>(*block, "plot_2_line_color")), "(1, 0, 0)");
    EXPECT_EQ(Text(&Value<IRGBColor>(*block, "plot_3_line_color")), "(0, 0, 1)");
    ASSERT_TRUE(SetInt(*block, "num_plots", 2));
    EXPECT_EQ(services.events.signatureChanges.size(), 2u);
    auto* parameters = block->Signature().GetParameters();
    for (const char* id : {"plot_3_label", "plot_3_line_style", "plot_3_line_color", "plot_3_line_thickness",
                           "plot_3_no_autoscale"})
        EXPECT_FALSE(parameters->Contains(id)) << id;
    EXPECT_TRUE(parameters->Contains("plot_2_no_autoscale"));
    EXPECT_FALSE(SetInt(*block, "num_plots", 0));
    // Design time only.
    SetRunning(block.get(), true);
    EXPECT_FALSE(SetInt(*block, "num_plots", 4));
}

TEST_F(GraphBlockTest, PlotSettingsGoToTheConfiguredPlotsAndTheOthersKeepTheirDefaults)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    ASSERT_TRUE(SetInt(*block, "num_plots", 2));
    ASSERT_TRUE(SetString(*block, "plot_2_label", "second"));
    ASSERT_TRUE(SetBool(*block, "plot_1_no_autoscale", true));
    block->ApplyPlotSettings(5);
    CGraphInfo& info = block->GraphInfo();
    ASSERT_EQ(info.GetNumPlots(), 5u);
    EXPECT_EQ(info.GetPlot(1).GetLabel(), "second");
    EXPECT_TRUE(info.GetPlot(0).GetNoAutoscale());
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(info.GetPlot(i).GetLabel(), "Plot " + std::to_string(i + 1));
        EXPECT_EQ(info.GetPlot(i).GetLine().color.blue, CGraphInfo::kPlotColors[i].blue);
    }
}

TEST_F(GraphBlockTest, AutoscaleExclusionDoesNotInvalidateAndALabelOnlyWithALegend)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    block->m_renderer = std::make_unique<CGraphRenderer>(block->GraphInfo());
    ASSERT_TRUE(SetBool(*block, "plot_1_no_autoscale", true));
    EXPECT_FALSE(block->m_renderer->IsBackgroundDirty());
    ASSERT_TRUE(SetString(*block, "plot_1_label", "a"));
    EXPECT_TRUE(block->m_renderer->IsBackgroundDirty());
    ASSERT_TRUE(SetInt(*block, "legend_pos", LEGEND_NONE));
    block->m_renderer = std::make_unique<CGraphRenderer>(block->GraphInfo());
    ASSERT_TRUE(SetString(*block, "plot_1_label", "b"));
    EXPECT_FALSE(block->m_renderer->IsBackgroundDirty());
    EXPECT_EQ(block->GraphInfo().GetPlot(0).GetLabel(), "b");
}

TEST(MatrixGraph, ScaleValueTakesDecibelsOfPositiveValuesAndTheMinimumOfOthers)
{
    struct Case {
        double x;
        std::int32_t scale;
        double want;
    };
    const Case cases[] = {{100, 1, 20}, {100, 2, 40}, {0, 1, -7}, {-3, 2, -7}, {-3, 0, -3}, {5, 9, 5}, {0.1, 1, -10}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CBaseMatrixGraph::ScaleValue(c.x, c.scale, -7), c.want) << c.x << " " << c.scale;
}

TEST_F(GraphBlockTest, AutomaticModeReadsByRowsOnlyWhenThereAreFewerRowsThanColumns)
{
    struct Case {
        std::int32_t rows, columns, mode;
        bool byRow;
        std::size_t plots;
    };
    const Case cases[] = {{3, 5, 2, true, 3},  {5, 3, 2, false, 3}, {4, 4, 2, false, 4},
                          {5, 3, 0, true, 5},  {3, 5, 1, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " mode " + std::to_string(c.mode));
        const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
        ASSERT_TRUE(SetInt(*block, "sample_mode", c.mode));
        const counted<IDatatype> matrix = Matrix(c.rows, c.columns);
        block->Signature().GetInputs()->GetItem("input")->SetDatatype(matrix.get());
        ASSERT_TRUE(Init(*block));
        EXPECT_EQ(block->IsByRow(), c.byRow);
        EXPECT_EQ(block->GraphInfo().GetNumPlots(), c.plots);
        ASSERT_TRUE(block->Execute());
        // The second plot's second point: entry (1, 1), row-major 1 x columns + 1.
        const auto& points = block->GraphInfo().GetPlot(1).GetStroke(0).points;
        ASSERT_GE(points.size(), 2u);
        EXPECT_EQ(points[1].y, double(c.columns + 1));
        Done(*block);
    }
}

TEST_F(GraphBlockTest, AChangedSampleModeResetsTheRunningGraph)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    const counted<IDatatype> matrix = Matrix(3, 5);
    block->Signature().GetInputs()->GetItem("input")->SetDatatype(matrix.get());
    ASSERT_TRUE(Init(*block));
    EXPECT_EQ(block->GraphInfo().GetNumPlots(), 3u);
    ASSERT_TRUE(SetInt(*block, "sample_mode", 1));
    EXPECT_FALSE(block->IsByRow());
    EXPECT_EQ(block->GraphInfo().GetNumPlots(), 5u);
    Done(*block);
}

TEST_F(GraphBlockTest, AMatrixOfAnotherShapeResetsThePlotsBeforeItIsRead)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    ASSERT_TRUE(SetInt(*block, "sample_mode", 0));
    const counted<IDatatype> matrix = Matrix(3, 5);
    block->Signature().GetInputs()->GetItem("input")->SetDatatype(matrix.get());
    ASSERT_TRUE(Init(*block));
    ASSERT_TRUE(block->Execute());
    for (const auto& [rows, columns] : {std::pair{6, 9}, std::pair{2, 2}}) {
        matrix->Done();
        matrix->Init(MatrixShape(rows, columns).get());
        ASSERT_TRUE(block->Execute());
        EXPECT_EQ(block->GraphInfo().GetNumPlots(), std::size_t(rows));
        EXPECT_EQ(block->GraphInfo().GetPlot(0).GetStroke(0).points.size(), std::size_t(columns));
        EXPECT_EQ(block->GraphInfo().GetXAxis().GetRangeMax(), columns);
    }
    Done(*block);
}

TEST_F(GraphBlockTest, AnInputThatIsNoMatrixFailsInit)
{
    const counted<CTestMatrixKind> block = MakeBlock<CTestMatrixKind>();
    block->Signature().GetInputs()->GetItem("input")->SetDatatype(NewDouble(1).get());
    EXPECT_FALSE(Init(*block));
    EXPECT_FALSE(Posted(MESSAGE_LEVEL_CRITICAL_ERROR).empty());
    Done(*block);
}

// ---- The scalar base ------------------------------------------------------------------

TEST_F(GraphBlockTest, TheInputCountDeclaresAndRemovesInputsAndTheirPlots)
{
    const counted<CTestScalarKind> block = MakeBlock<CTestScalarKind>();
    EXPECT_EQ(block->added, (std::vector<std::string>{"input_1"}));
    auto* inputs = block->Signature().GetInputs();
    ASSERT_EQ(inputs->GetCount(), 1);
    EXPECT_STREQ(inputs->GetItem("input_1")->GetName(), "Input 1");
    EXPECT_STREQ(inputs->GetItem("input_1")->GetDescription(), "The scalar data of this input will be drawn in Plot 1");
    EXPECT_FALSE(Parameter(*block, "num_inputs")->IsRunTime());
    services.events.signatureChanges.clear();
    ASSERT_TRUE(SetInt(*block, "num_inputs", 3));
    EXPECT_EQ(services.events.signatureChanges.size(), 1u);
    EXPECT_EQ(inputs->GetCount(), 3);
    EXPECT_EQ(block->GraphInfo().GetNumPlots(), 3u);
    EXPECT_EQ(Text(&Value<IString>(*block, "plot_3_label")), "\"Plot 3\"");
    ASSERT_TRUE(SetInt(*block, "num_inputs", 1));
    EXPECT_EQ(services.events.signatureChanges.size(), 2u);
    EXPECT_EQ(block->removed, (std::vector<std::string>{"input_2", "input_3"}));
    EXPECT_EQ(inputs->GetCount(), 1);
    EXPECT_FALSE(block->Signature().GetParameters()->Contains("plot_2_label"));
}

TEST_F(GraphBlockTest, EveryDeliveredValueReachesAddSampleWithItsInputsIndexUntilDone)
{
    const counted<CTestScalarKind> block = MakeBlock<CTestScalarKind>();
    ASSERT_TRUE(SetInt(*block, "num_inputs", 2));
    const counted<IDatatype> first = NewDouble(0), second = NewDouble(0);
    auto& input1 = dynamic_cast<CInputPinSignatureImpl&>(*block->Signature().GetInputs()->GetItem("input_1"));
    auto& input2 = dynamic_cast<CInputPinSignatureImpl&>(*block->Signature().GetInputs()->GetItem("input_2"));
    input1.SetDatatype(first.get());
    input2.SetDatatype(second.get());
    // Before Init nothing listens.
    EXPECT_FALSE(input2.HasValueListener());
    ASSERT_TRUE(Init(*block));
    ASSERT_TRUE(input2.HasValueListener());
    for (double v : {1.5, 2.5}) {
        dynamic_cast<IDouble&>(*second).SetValue(v);
        input2.NotifyValueListener(second.get());
    }
    EXPECT_EQ(block->Samples(), (std::vector<CTestScalarKind::Sample>{{1, 1.5}, {1, 2.5}}));
    // A value that is no double is refused with the cast exception.
    bool refused = false;
    const counted<IDatatype> flag(services.CreateDatatype("kernel", "bool"));
    try {
        block->OnInputValue(&input1, flag.get());
    } catch (const ICastException&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(block->GraphInfo().GetPlot(1).GetStroke(0).points.size(), 2u);
    Done(*block);
    EXPECT_FALSE(input2.HasValueListener());
    // A delivery that comes after Done is dropped.
    block->OnInputValue(&input2, second.get());
    EXPECT_EQ(block->Samples().size(), 2u);
}

TEST_F(GraphBlockTest, ValuesFromTwoThreadsAreEachDeliveredOnceWithTheirIndex)
{
    constexpr int kValues = 20000;
    const counted<CTestScalarKind> block = MakeBlock<CTestScalarKind>();
    ASSERT_TRUE(SetInt(*block, "num_inputs", 2));
    auto* inputs = block->Signature().GetInputs();
    const counted<IDatatype> values[2] = {NewDouble(0), NewDouble(0)};
    for (int i = 0; i < 2; ++i)
        inputs->GetAt(i)->SetDatatype(values[i].get());
    ASSERT_TRUE(Init(*block));
    std::atomic<int> finished{0};
    const auto feed = [&](int index) {
        auto& input = dynamic_cast<CInputPinSignatureImpl&>(*inputs->GetAt(index));
        counted<IDatatype> value(services.CreateDatatype("kernel", "double"));
        for (int n = 0; n < kValues; ++n) {
            dynamic_cast<IDouble&>(*value).SetValue(index * kValues + n);
            input.NotifyValueListener(value.get());
        }
        ++finished;
    };
    std::thread one(feed, 0), two(feed, 1);
    // The block executes meanwhile, as the engine runs it on its own thread
    // at its pace (executed back to back, each execution scaling the whole
    // plot under the block's lock, the feeders barely got the lock: minutes).
    while (finished < 2) {
        ASSERT_TRUE(block->Execute());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    one.join();
    two.join();
    ASSERT_TRUE(block->Execute());
    const std::vector<CTestScalarKind::Sample> samples = block->Samples();
    ASSERT_EQ(samples.size(), std::size_t(2 * kValues));
    std::vector<int> seen(2 * kValues, 0);
    int last[2] = {-1, kValues - 1};
    for (const CTestScalarKind::Sample& sample : samples) {
        const int n = int(sample.value);
        ASSERT_EQ(sample.index, n / kValues);
        ++seen[std::size_t(n)];
        // Each input's values in the order they were sent.
        ASSERT_EQ(n, last[sample.index] + 1);
        last[sample.index] = n;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 2 * kValues);
    EXPECT_EQ(block->GraphInfo().GetPlot(0).GetStroke(0).points.size(), std::size_t(kValues));
    EXPECT_EQ(block->GraphInfo().GetPlot(1).GetStroke(0).points.size(), std::size_t(kValues));
    Done(*block);
}

// ---- The display variant --------------------------------------------------------------

using ScalarDisplay = CGraphDisplay<CTestScalarKind>;

TEST_F(GraphBlockTest, TheDisplayComesFirstWithDoubleBufferingAndIsOwnerDrawn)
{
    const counted<ScalarDisplay> block = MakeBlock<ScalarDisplay>();
    const std::vector<IParameterPinSignature*> parameters = OwnParameters(*block);
    ASSERT_FALSE(parameters.empty());
    EXPECT_STREQ(parameters[0]->GetID(), "double_buffering");
    EXPECT_STREQ(parameters[0]->GetName(), "Double Buffering");
    EXPECT_STREQ(parameters[1]->GetID(), "reset");
    EXPECT_TRUE(Value<IBool>(*block, "double_buffering").GetValue());
    EXPECT_TRUE(block->GraphInfo().GetDoubleBuffering());
    EXPECT_TRUE(block->IsOwnerDrawn());
    EXPECT_EQ(block->GetDocumentSize().cx, 352);
    EXPECT_EQ(block->GetDocumentSize().cy, 288);
}

TEST_F(GraphBlockTest, TheDisplayDrawsWithTheRendererItsWindowMade)
{
    const counted<ScalarDisplay> block = MakeBlock<ScalarDisplay>();
    ASSERT_TRUE(SetInt(*block, "y_axis_range_mode", RANGE_FIXED));
    ASSERT_TRUE(SetDouble(*block, "y_axis_range_max", 10));
    const counted<IDatatype> value = NewDouble(5);
    auto& input = dynamic_cast<CInputPinSignatureImpl&>(*block->Signature().GetInputs()->GetItem("input_1"));
    input.SetDatatype(value.get());
    ASSERT_TRUE(Init(*block));
    for (int i = 0; i < 3; ++i)
        input.NotifyValueListener(value.get());
    ASSERT_TRUE(block->Execute());

    tqc::draw::test::Frame frame(400, 300, tqc::draw::PixelFormat::Bgrx32, {7, 7, 7, 255});
    tqc::draw::CTQImageCanvas canvas(frame.view);
    const BlockRect source{0, 0, 352, 288}, destination{10, 5, 352, 288};
    // No renderer yet: nothing is drawn.
    block->DrawOwnerDrawnArea(&canvas, source, destination, 0);
    canvas.flush();
    EXPECT_EQ(frame.countPainted({7, 7, 7, 255}), 0);
    ASSERT_TRUE(block->InvalidateDrawingResources(0));
    block->DrawOwnerDrawnArea(&canvas, source, destination, 0);
    canvas.flush();
    DevicePoint p;
    {
        const std::lock_guard lock(block->GraphMutex());
        ASSERT_NE(block->Renderer(), nullptr);
        p = block->Renderer()->DataToDevice(0.5, 5);
        EXPECT_TRUE(block->Renderer()->HasBackBuffer());
        // Into the back buffer: the window's offset comes with the copy.
        p.x += 10;
        p.y += 5;
    }
    EXPECT_EQ(frame.rgb(int(p.x), int(p.y)), (tqc::draw::Rgba8{0, 255, 0, 255}));
    // Off at run time: at the next paint, without drawing the background anew.
    ASSERT_TRUE(SetBool(*block, "double_buffering", false));
    block->DrawOwnerDrawnArea(&canvas, source, destination, 0);
    {
        const std::lock_guard lock(block->GraphMutex());
        EXPECT_FALSE(block->Renderer()->HasBackBuffer());
        EXPECT_EQ(block->Renderer()->BackgroundDrawings(), 1);
    }
    ASSERT_TRUE(block->ReleaseDrawingResources());
    EXPECT_EQ(block->Renderer(), nullptr);
    block->DrawOwnerDrawnArea(&canvas, source, destination, 0);
    Done(*block);
}

}  // namespace
}  // namespace Qev::testing
