#pragma once
// What the scalar graphs of a history along X (against the sample index and
// against time) share: the X axis mode with its wrap marker, and the inputs'
// last values. The kinds keep their own pending values.
//
// Parameters: x_axis_mode "X axis mode" (combo: Fixed, Scrolling, Wrap
//             Around; 0), wrap_marker_visible "Wrap Marker Visible" (bool,
//             true), the line family wrap_marker "Wrap Marker" (the X axis
//             marker line)
#include <cstdint>
#include <vector>

#include "catalogs/graphs/scalar_graph.h"

namespace Qev {

class CScalarHistoryGraph : public CBaseScalarGraph {
public:
    enum : std::int32_t { X_AXIS_FIXED = 0, X_AXIS_SCROLLING = 1, X_AXIS_WRAP_AROUND = 2 };

    explicit CScalarHistoryGraph(const OBJECT_CREATIONCTX* context);

protected:
    // The inputs' last values: 0.0 from Init, gone after Done.
    bool OnInit() override;
    void OnDone() override;

    // Declares the mode and the marker parameters, after the kind's first two.
    void RegisterModeParameters();
    void CheckModeParameters();
    void ReleaseModeParameters();
    // The marker's parameters reach the model (the lock taken); false for
    // another id.
    bool ApplyMarkerParameter(const std::string& id);
    std::int32_t Mode() const { return m_x_axis_mode ? m_x_axis_mode->GetValue() : X_AXIS_FIXED; }
    // Every plot gets the strokes the mode needs: one for Fixed and
    // Scrolling, three for Wrap Around; another mode leaves them.
    void SetStrokesForMode();
    // The plot's strokes when it has at least `count`, else null.
    std::vector<StrokePtr>* StrokesOf(std::size_t plot, std::size_t count);

    std::vector<double> m_last_values;

private:
    counted<IInt> m_x_axis_mode;
    counted<IBool> m_wrap_marker_visible;
};

}  // namespace Qev
