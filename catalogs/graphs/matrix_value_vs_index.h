#pragma once
// The matrix graph of entries against their index: each row (or column) of
// the input matrix is a plot of (index of the entry, entry value in the Y
// scale). The X range follows the matrix: [0, entries of a plot]; only the Y
// axis autoscales. A matrix graph shows the last matrix only.
#include "catalogs/graphs/matrix_graph.h"

namespace Qev {

class CMatrixValueVsIndex : public CBaseMatrixGraph {
public:
    explicit CMatrixValueVsIndex(const OBJECT_CREATIONCTX* context);

protected:
    bool OnInit() override;
    bool OnExecute() override;
    void Reset() override;
};

}  // namespace Qev
