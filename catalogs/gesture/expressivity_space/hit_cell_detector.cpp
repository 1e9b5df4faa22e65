#include "catalogs/gesture/expressivity_space/hit_cell_detector.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputPositions";
constexpr const char* kOutput = "HitCells";
constexpr const char* kCellsX = "CellsX";
constexpr const char* kCellsY = "CellsY";
constexpr const char* kXMin = "XMin";
constexpr const char* kXMax = "XMax";
constexpr const char* kYMin = "YMin";
constexpr const char* kYMax = "YMax";
constexpr const char* kClipValues = "ClipValues";
constexpr const char* kClearList = "ClearList";
constexpr const char* kQuantAlg = "QuantAlg";

constexpr const char* kNotPoints =
    "CHitCellDetectorImpl::Init -- The input list should be a list of geometric or graphic 2D points.\n";

constexpr std::array<std::string_view, 4> kPointClasses = {"point_2d_double", "point_2d_int",
                                                           "graphic_point_2d_double", "graphic_point_2d_int"};

}  // namespace

CHitCellDetectorImpl::CHitCellDetectorImpl(const OBJECT_CREATIONCTX* context)
    : CGestureProcessingBlock(context), m_table(QuantizerRows(), this)
{
    ActivateOn({kInput});
}

CHitCellDetectorImpl::~CHitCellDetectorImpl() { m_quantizer.reset(); }

void CHitCellDetectorImpl::InitSignature()
{
    RegisterKernelInput(pin_info(kInput)
                            .name("Input positions")
                            .description("The (x, y) coordinates of the input positions.")
                            .required(true),
                        "list");
    RegisterKernelOutput(pin_info(kOutput)
                             .name("Hit cells")
                             .description("The (i, j) indexes of the hit cells corresponding to the current input "
                                          "positions."),
                         "list");
    pin_info cellsX(kCellsX);
    cellsX.name("Cells along x")
        .description("The number of cells in which the input space has to be divided along the x dimension.")
        .design_time(true)
        .run_time(false);
    cellsX.int_domain(true).lower_bound(1, true);
    m_grid.cellsX = RegisterIntParameter(cellsX, kDefaultCells);
    pin_info cellsY(kCellsY);
    cellsY.name("Cells along y")
        .description("The number of cells in which the input space has to be divided along the y dimension.")
        .design_time(true)
        .run_time(false);
    cellsY.int_domain(true).lower_bound(1, true);
    m_grid.cellsY = RegisterIntParameter(cellsY, kDefaultCells);
    m_grid.xMin = RegisterDoubleParameter(
        pin_info(kXMin).name("Minimum along x").description("The minimum input value along the x dimension."),
        kDefaultMin);
    m_grid.xMax = RegisterDoubleParameter(
        pin_info(kXMax).name("Maximum along x").description("The maximum input value along the x dimension."),
        kDefaultMax);
    m_grid.yMin = RegisterDoubleParameter(
        pin_info(kYMin).name("Minimum along y").description("The minimum input value along the y dimension."),
        kDefaultMin);
    m_grid.yMax = RegisterDoubleParameter(
        pin_info(kYMax).name("Maximum along y").description("The maximum input value along the y dimension."),
        kDefaultMax);
    m_grid.clipValues = RegisterBoolParameter(
        pin_info(kClipValues)
            .name("Clip values")
            .description("If set, out of range values are clipped to the provided maximum and minimum values. "
                         "Otherwise a warning message is displayed and the hit cell is not computed."),
        kDefaultClipValues);
    m_grid.clearList = RegisterBoolParameter(
        pin_info(kClearList)
            .name("Clear input list")
            .description("If set, the input list is cleared after the computation of the hit cells."),
        kDefaultClearList);
    pin_info algorithm(kQuantAlg);
    algorithm.name("Quantization algorithm")
        .description("The quantization algorithm to be employed for computing the hit cell.");
    algorithm.combo(m_table.Count(), true, true);
    m_quantAlg = RegisterIntParameter(algorithm, kDefaultQuantAlg);
    for (std::int32_t i = 0; i < m_table.Count(); ++i)
        SetComboItem(kQuantAlg, i, m_table.Name(i));
    MakeQuantizer(m_quantAlg->GetValue());
    if (m_quantizer)
        m_quantizer->InitSignature();
}

void CHitCellDetectorImpl::TakeParameters()
{
    m_grid.cellsX = GetParameterDatatype<IInt>(kCellsX);
    m_grid.cellsY = GetParameterDatatype<IInt>(kCellsY);
    m_grid.xMin = GetParameterDatatype<IDouble>(kXMin);
    m_grid.xMax = GetParameterDatatype<IDouble>(kXMax);
    m_grid.yMin = GetParameterDatatype<IDouble>(kYMin);
    m_grid.yMax = GetParameterDatatype<IDouble>(kYMax);
    m_grid.clipValues = GetParameterDatatype<IBool>(kClipValues);
    m_grid.clearList = GetParameterDatatype<IBool>(kClearList);
    m_quantAlg = GetParameterDatatype<IInt>(kQuantAlg);
}

void CHitCellDetectorImpl::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    TakeParameters();
    MakeQuantizer(m_quantAlg->GetValue());
    if (m_quantizer)
        m_quantizer->CheckSignature();
}

void CHitCellDetectorImpl::DoneSignature()
{
    m_grid = Grid{};
    m_quantAlg = nullptr;
    if (m_quantizer)
        m_quantizer->DoneSignature();
}

void CHitCellDetectorImpl::MakeQuantizer(std::int32_t key)
{
    m_quantizer.reset();
    m_quantizer = m_table.Create(key);
}

counted<IDatatype> CHitCellDetectorImpl::NewCell(std::int32_t row, std::int32_t column)
{
    counted<IDatatype> cell = NewDatatype<IDatatype>("kernel", "int-matrix");
    cell->Init(m_cellShape.get());
    auto* matrix = interface_cast<IMatrix<std::int32_t>>(cell.get());
    matrix->SetValue(0, 0, row);
    matrix->SetValue(0, 1, column);
    return cell;
}

bool CHitCellDetectorImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IList>(kInput);
        auto* items = interface_cast<IListInitInfo>(static_cast<IDatatype*>(m_input)->GetInitInfo());
        const std::string_view catalogID = items->GetCatalogID() ? items->GetCatalogID() : "";
        const std::string_view classID = items->GetClassID() ? items->GetClassID() : "";
        if (catalogID != "base" || std::find(kPointClasses.begin(), kPointClasses.end(), classID) ==
                                       kPointClasses.end()) {
            NotifyError("%s", kNotPoints);
            m_input = nullptr;
            return false;
        }
        m_itemClassID = classID;

        m_cellShape = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
        m_cellShape->rows = 1;
        m_cellShape->columns = 2;
        counted<IListInitInfo> cells = NewInitInfo<IListInitInfo>("kernel", "list");
        cells->SetCatalogID("kernel");
        cells->SetClassID("int-matrix");
        cells->SetInitInfo(m_cellShape.get());
        m_output = GetOutputDatatype<IList>(kOutput);
        auto* output = static_cast<IDatatype*>(m_output);
        output->Done();
        output->Init(cells.get());
        return m_quantizer ? m_quantizer->Init() : false;
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
    }
    return false;
}

bool CHitCellDetectorImpl::OnExecute()
{
    if (!m_quantizer)
        return true;
    try {
        return m_quantizer->Execute();
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
    }
    return true;
}

void CHitCellDetectorImpl::OnDone()
{
    if (m_quantizer)
        m_quantizer->Done();
    m_input = nullptr;
    m_output = nullptr;
    m_cellShape.reset();
}

bool CHitCellDetectorImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (!m_quantizer)
        return true;
    try {
        m_quantizer->OnChangingParameter(id, value);
        return true;
    } catch (const IException& e) {
        NotifyWarning("%s", e.GetDescription());
    }
    return false;
}

void CHitCellDetectorImpl::OnChangedParameter(const std::string& id)
{
    if (id == kQuantAlg) {
        if (m_quantizer && IsRunning())
            m_quantizer->Done();
        MakeQuantizer(m_quantAlg->GetValue());
        if (m_quantizer && IsRunning())
            m_quantizer->Init();
    }
    if (m_quantizer)
        m_quantizer->OnChangedParameter(id);
}

}  // namespace Qev
