// A catalog module for the graph tests in the kernel library, catalog
// "graphs_fixture": the display and overlay variants over the test kinds
// (testing/test_kinds.h), and exports through which the tests read a block's
// model and where its renderer maps a data point.
//
//   scalar_kind_display  CGraphDisplay over the scalar kind, run by a value on
//                        any numbered input; the last 10 samples at x 0..9,
//                        X range [0, 10] fixed
//   scalar_kind_overlay  CGraphOverlay over the same kind
//   matrix_kind_display  CGraphDisplay over the matrix kind, run by "input"
//   matrix_kind_overlay  CGraphOverlay over the matrix kind
#include <cstdint>
#include <mutex>

#include "catalogs/graphs/graph_display.h"
#include "catalogs/graphs/scalar_graph_displays.h"
#include "catalogs/graphs/graph_overlay.h"
#include "catalogs/graphs/testing/test_kinds.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"

namespace {

using namespace Qev;
using namespace Qev::testing;

constexpr std::size_t kKept = 10;

class CFixtureScalarKind : public CTestScalarKind {
public:
    explicit CFixtureScalarKind(const OBJECT_CREATIONCTX* context) : CTestScalarKind(context)
    {
        m_keep = kKept;
        m_graph_info->GetXAxis().SetRangeMode(RANGE_FIXED);
        m_graph_info->GetXAxis().SetRange(0, double(kKept));
    }
};

using CFixtureScalarDisplay = CScalarInputsDisplay<CFixtureScalarKind>;

class CFixtureMatrixDisplay final : public CGraphDisplay<CTestMatrixKind> {
public:
    explicit CFixtureMatrixDisplay(const OBJECT_CREATIONCTX* context) : CGraphDisplay(context) { ActivateOn({"input"}); }
};

template <class T>
IObject* Create(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new T(context); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("graphs_fixture")
    .add_language(1033).name("Graphs fixture").description("Graph blocks of the graph tests").registrant();

block_class_registrant g_scalarDisplay = block_class_registrant("scalar_kind_display")
    .add_language(1033).name("ScalarKindDisplay").description("The scalar test kind in a window").library("Fixture")
    .registrant()
    .factory(&Create<CFixtureScalarDisplay>);
block_class_registrant g_scalarOverlay = block_class_registrant("scalar_kind_overlay")
    .add_language(1033).name("ScalarKindOverlay").description("The scalar test kind over an image").library("Fixture")
    .registrant()
    .factory(&Create<CGraphOverlay<CFixtureScalarKind>>);
block_class_registrant g_matrixDisplay = block_class_registrant("matrix_kind_display")
    .add_language(1033).name("MatrixKindDisplay").description("The matrix test kind in a window").library("Fixture")
    .registrant()
    .factory(&Create<CFixtureMatrixDisplay>);
block_class_registrant g_matrixOverlay = block_class_registrant("matrix_kind_overlay")
    .add_language(1033).name("MatrixKindOverlay").description("The matrix test kind over an image").library("Fixture")
    .registrant()
    .factory(&Create<CGraphOverlay<CTestMatrixKind>>);

}  // namespace

// The block's model, or null when it is no graph block of this module.
extern "C" QEV_EXPORT Qev::CGraphInfo* GraphsFixture_GraphInfo(Qev::IBlock* block)
{
    auto* graph = dynamic_cast<Qev::CBaseGraphBlock*>(block);
    return graph ? &graph->GraphInfo() : nullptr;
}

// Where the block's renderer drew a data point in its target; false while
// it has no renderer.
extern "C" QEV_EXPORT bool GraphsFixture_DataToDevice(Qev::IBlock* block, double x, double y, std::int64_t* px,
                                                      std::int64_t* py)
{
    auto* graph = dynamic_cast<Qev::CBaseGraphBlock*>(block);
    if (!graph)
        return false;
    const std::lock_guard lock(graph->GraphMutex());
    if (!graph->Renderer())
        return false;
    const Qev::DevicePoint p = graph->Renderer()->DataToDevice(x, y);
    *px = p.x;
    *py = p.y;
    return true;
}
