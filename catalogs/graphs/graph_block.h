#pragma once
// The base of the graph blocks: it owns the graph model and, once a display
// or overlay variant has made one, the renderer; it declares the parameters
// every graph has and keeps the model in step with them. It handles no data
// and draws nothing.
//
// Parameters (all editable at design time and at run time):
//   reset "Reset" (trigger): clears the plots and restores the axis ranges,
//     while the block runs
//   canvas_*, plot_bgnd_* (fill: colour, and "_fill_transparent" where the
//     variant offers it), plot_border_*, legend_border_* (line: style combo,
//     colour, thickness >= 1), legend_labels_* (font: font, colour)
//   legend_pos "Legend Position" (combo, 2 "Right")
//   x_axis_range_min, x_axis_range_max, x_axis_range_mode (only for kinds
//     that drive no X range of their own), x_axis_orientation, x_axis_label,
//     x_axis_label_pos, x_axis_label_*, x_axis_tick_step,
//     x_axis_tick_labels_pos, x_axis_tick_labels_*, x_axis_tick_line_*
//   the same for the y axis (its range always)
// Defaults are the model's values when the parameters are declared.
//
// One recursive lock guards the model: parameter changes, the kinds filling
// their plots and the renderer's callers hold it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/graphs/graph_info.h"
#include "catalogs/graphs/graph_renderer.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CBaseGraphBlock : public CCatalogBlock {
public:
    explicit CBaseGraphBlock(const OBJECT_CREATIONCTX* context);
    ~CBaseGraphBlock() override;

    // The line-style combo's items in order are the pen codes Null, Solid,
    // Dash, Dot, DashDot, DashDotDot; a code with no item is written as
    // index 0 ("Null").
    static std::int32_t PenCodeOfLineStyleIndex(std::int32_t index);
    static std::int32_t LineStyleIndexOfPenCode(std::int32_t code);
    // The orientation combos and the axis codes.
    static std::int32_t XAxisCodeOf(std::int32_t orientation) { return orientation != 0 ? AXIS_X_RIGHT_TO_LEFT : AXIS_X_LEFT_TO_RIGHT; }
    static std::int32_t YAxisCodeOf(std::int32_t orientation) { return orientation != 0 ? AXIS_Y_BOTTOM_UP : AXIS_Y_TOP_DOWN; }

    // The model and its lock, for the drawing code and the tests.
    CGraphInfo& GraphInfo() const { return *m_graph_info; }
    std::recursive_mutex& GraphMutex() const { return m_mutex; }
    CGraphRenderer* Renderer() const { return m_renderer.get(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    // A range bound that is not a finite number is refused (the graph would
    // draw nothing).
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    void OnDone() override;

    // Clears the plots' data and sets the ranges from their parameters; called
    // with the lock held.
    virtual void Reset();

    // Whether the engine has initialised the block (from Init to Done).
    bool IsInitialized() const;
    // Resets the graph (with the lock) when the block is initialised; whether it did.
    bool ResetIfInitialized();
    void InvalidateRenderer();

    // Families of parameters that share an id prefix and a display name.
    void RegisterFillParameters(const std::string& prefix, const std::string& name);
    void RegisterFontParameters(const std::string& prefix, const std::string& name);
    void RegisterLineParameters(const std::string& prefix, const std::string& name);
    void SetFillParameters(const std::string& prefix, const FillStyle& fill);
    void SetFontParameters(const std::string& prefix, const TextStyle& text);
    void SetLineParameters(const std::string& prefix, const LineStyle& line);
    FillStyle GetFillParameters(const std::string& prefix) const;
    TextStyle GetFontParameters(const std::string& prefix) const;
    LineStyle GetLineParameters(const std::string& prefix) const;
    static bool IsFillParameter(const std::string& prefix, const std::string& id);
    static bool IsFontParameter(const std::string& prefix, const std::string& id);
    static bool IsLineParameter(const std::string& prefix, const std::string& id);
    void RemoveFillParameters(const std::string& prefix);
    void RemoveFontParameters(const std::string& prefix);
    void RemoveLineParameters(const std::string& prefix);

    // The parameters of one plot (index from 0): its label, line and
    // autoscale exclusion, declared from the model plot, removed, looked up
    // in a restored signature, and applied to the model plot when the id is
    // one of them (no lock taken; false for another id). A label or line
    // change invalidates the renderer while a legend is drawn.
    void AddPlotParameters(std::size_t index);
    void RemovePlotParameters(std::size_t index);
    void CheckPlotParameters(std::size_t index) const;
    void ReadPlotParameters(std::size_t index);
    enum class PlotParameter { None, Label, Line, NoAutoscale };
    PlotParameter ApplyPlotParameter(std::size_t index, const std::string& id);
    // The id applied to the first of `count` plots it belongs to; false when
    // it is none of theirs. The caller holds the lock.
    bool ApplyPlotParameters(std::int32_t count, const std::string& id);
    // The count of per-plot sets (held in `count`) brought to n at design
    // time: `add` declares the set of a new plot index, `remove` takes one
    // away, and one signature event tells of the change.
    template <class Add, class Remove>
    void ChangePlotCount(std::int32_t& count, std::int32_t n, Add add, Remove remove)
    {
        m_graph_info->SetNumPlots(n);
        if (n == count)
            return;
        for (std::int32_t i = count; i < n; ++i)
            add(std::size_t(i));
        for (std::int32_t i = n; i < count; ++i)
            remove(std::size_t(i));
        count = n;
        FireSignatureChanged();
    }

    std::unique_ptr<CGraphInfo> m_graph_info;
    std::unique_ptr<CGraphRenderer> m_renderer;
    bool m_has_transparent_fill_option = false;
    bool m_has_x_axis_range = false;
    mutable std::recursive_mutex m_mutex;

private:
    struct AxisReferences {
        counted<IDouble> rangeMin, rangeMax;
        counted<IInt> rangeMode, orientation;
        counted<IString> label;
        counted<IInt> labelPosition;
        counted<IDouble> tickStep;
        counted<IInt> tickLabelsPosition;
    };
    void RegisterAxisParameters(char axis, CGraphAxis& model, AxisReferences& references, bool withRange);
    void CheckAxisParameters(char axis, CGraphAxis& model, AxisReferences& references, bool withRange);
    bool ApplyAxisParameter(char axis, CGraphAxis& model, const AxisReferences& references, const std::string& id);
    void ReleaseReferences();

    counted<IInt> m_legend_pos;
    AxisReferences m_x, m_y;
};

// Conversions between the kernel's colour and font values and the model's.
RGBColor ColorValueOf(const IRGBColor& color);
void SetColorValue(IRGBColor& color, const RGBColor& value);
FontValue FontValueOf(const IFont& font);
void SetFontValue(IFont& font, const FontValue& value);

}  // namespace Qev
