#pragma once
// The matrix graph of entries against the entries of one row (or column):
// the row (or column) "x_axis_sample_index" gives the x values, each other
// one is a plot of (its entry, in the Y scale) against the x row's entry at
// the same position (in the X scale). Both axes autoscale from their range
// parameters. The matrix needs at least 2 rows and 2 columns.
//
// Parameter: x_axis_sample_index "X Axis Index" (>= 0, 0), declared before
//            the matrix base's pins
#include "catalogs/graphs/matrix_graph.h"

namespace Qev {

class CMatrixValueVsValue : public CBaseMatrixGraph {
public:
    explicit CMatrixValueVsValue(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void Reset() override;

private:
    counted<IInt> m_x_axis_index;
};

}  // namespace Qev
