#include "catalogs/gesture/expressivity_space/potentials_base_block.h"

#include <algorithm>
#include <type_traits>

#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

template <class Matrix>
struct MatrixKind;
template <>
struct MatrixKind<IDoubleMatrix> {
    using Value = double;
    static constexpr const char* kClass = "double-matrix";
};
template <>
struct MatrixKind<IIntMatrix> {
    using Value = std::int32_t;
    static constexpr const char* kClass = "int-matrix";
};

}  // namespace

void CPotentialsBaseBlock::InitSignature()
{
    pin_info cellsX(kCellsAlongX);
    cellsX.name("Cells along X")
        .description("The number of cells in which the input space has been divided along the x dimension. It "
                     "corresponds to the number of columns in the output potential matrix. If the block receives its "
                     "input from a Hit Cell Detector, this parameter should have the same value than the "
                     "corresponding parameter in the Hit Cell Detector. The default value is 10.")
        .design_time(true)
        .run_time(false);
    // A side of the grid, whose cells the potential matrix holds.
    cellsX.int_domain(true).lower_bound(1, true);
    cellsX.bounds(BOUNDED_MEMORY, limits::kMaxWindowSide);
    m_cellsAlongX = RegisterIntParameter(cellsX, kDefaultCells);
    pin_info cellsY(kCellsAlongY);
    cellsY.name("Cells along Y")
        .description("The number of cells in which the input space has been divided along the y dimension. It "
                     "corresponds to the number of rows in the output potential matrix. If the block receives its "
                     "input from a Hit Cell Detector, this parameter should have the same value than the "
                     "corresponding parameter in the Hit Cell Detector. The default value is 10.")
        .design_time(true)
        .run_time(false);
    cellsY.int_domain(true).lower_bound(1, true);
    cellsY.bounds(BOUNDED_MEMORY, limits::kMaxWindowSide);
    m_cellsAlongY = RegisterIntParameter(cellsY, kDefaultCells);
    RegisterParameter(pin_info(kPotentialType)
                          .name("Potential type")
                          .description("The kind of potential to be computed. The following options are available "
                                       "at the moment: linear increment /decrement, polynomial, occupation rates, "
                                       "Gaussian, logarithmic.")
                          .int_type()
                          .design_time(true)
                          .run_time(false));
    m_useInitMatrix = RegisterBoolParameter(
        pin_info(kUseInitMatrix)
            .name("Use initialization matrix")
            .description("If set to true, the Initialization matrix parameter is added as parameter to the block and "
                         "displayed. The potential function will be initialized according to the values contained in "
                         "the matrix provided for the Initialization matrix parameter. Otherwise the potential "
                         "function is initialized with zeros. The default value is false. ")
            .design_time(true)
            .run_time(false),
        kDefaultUseInitMatrix);
    RegisterParameter(pin_info(kReset)
                          .name("Reset")
                          .description("Each time a reset command is triggered, the potential function is "
                                       "reinitialized: the new initial values are those contained in the "
                                       "Initialization matrix or zeros, depending on the Use initialization matrix "
                                       "parameter.")
                          .trigger_type());
}

void CPotentialsBaseBlock::CheckSignature()
{
    m_cellsAlongX = GetParameterDatatype<IInt>(kCellsAlongX);
    m_cellsAlongY = GetParameterDatatype<IInt>(kCellsAlongY);
    m_potentialType = GetParameterDatatype<IInt>(kPotentialType);
    m_useInitMatrix = GetParameterDatatype<IBool>(kUseInitMatrix);
    m_initializationMatrix =
        m_useInitMatrix->GetValue() ? GetParameterDatatype<IDoubleMatrix>(kInitializationMatrix) : nullptr;
}

void CPotentialsBaseBlock::DoneSignature()
{
    m_cellsAlongX = nullptr;
    m_cellsAlongY = nullptr;
    m_potentialType = nullptr;
    m_useInitMatrix = nullptr;
    m_initializationMatrix = nullptr;
}

void CPotentialsBaseBlock::DeclarePotentialTypes(const std::vector<std::string>& names, std::int32_t key)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
    if (!layout)
        throw CLogicExceptionImpl();
    auto* combo = interface_cast<IComboDatatypeLayout>(layout->CreateParameterLayout(kPotentialType, "kernel", "combo"));
    combo->SetItemCount(static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        SetComboItem(kPotentialType, static_cast<int>(i), names[i]);
    m_potentialType = GetParameterDatatype<IInt>(kPotentialType);
    m_potentialType->SetValue(key);
}

bool CPotentialsBaseBlock::NamesPotentialKind(std::int32_t key, std::int32_t count, const char* where)
{
    if (key >= 0 && key < count)
        return true;
    NotifyError("%s -- The potential type %d names no potential kind.\n", where, key);
    return false;
}

counted<IMatrixInitInfo> CPotentialsBaseBlock::GridShape(const char* classID)
{
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", classID);
    shape->rows = CellsAlongY();
    shape->columns = CellsAlongX();
    return shape;
}

IMatrix<double>* CPotentialsBaseBlock::InitMatrixInUse() const
{
    if (!m_useInitMatrix || !m_useInitMatrix->GetValue() || !m_initializationMatrix)
        return nullptr;
    return interface_cast<IMatrix<double>>(m_initializationMatrix);
}

void CPotentialsBaseBlock::OnChangedParameter(const std::string& id)
{
    if (id == kCellsAlongX || id == kCellsAlongY) {
        if (!m_useInitMatrix->GetValue())
            return;
        const counted<IMatrixInitInfo> shape = GridShape();
        ResizeMatrix(GetParameterDatatype<IDoubleMatrix>(kInitializationMatrix), shape.get());
        FireSignatureChanged();
    } else if (id == kUseInitMatrix) {
        if (m_useInitMatrix->GetValue()) {
            const counted<IMatrixInitInfo> shape = GridShape();
            RegisterParameter(
                pin_info(kInitializationMatrix)
                    .name("Initialization matrix")
                    .description("A matrix containing the initialization values for the potential function. The "
                                 "number of items in this matrix is automatically set by the block and is equal to "
                                 "the number of cells. Therefore, the number of rows is equal to the number of "
                                 "cells along y and the number of columns is be equal to the number of cells along "
                                 "x. This parameter is available only if Use initialization matrix is set to true. "
                                 "If this parameter is not provided, the potential function is initialized with "
                                 "zeros. The default value is a matrix of zeros.")
                    .double_matrix_type()
                    .init_info(shape.get())
                    .design_time_init_info(false)
                    .run_time_init_info(false));
            m_initializationMatrix = GetParameterDatatype<IDoubleMatrix>(kInitializationMatrix);
        } else {
            m_initializationMatrix = nullptr;
            RemoveParameter(kInitializationMatrix);
        }
        FireSignatureChanged();
    }
}

std::vector<int> ListedCells(IList& list)
{
    std::vector<int> cells;
    cells.reserve(2 * static_cast<std::size_t>(list.GetCount()));
    const counted<IList::iterator> end(list.End());
    for (const counted<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next()) {
        const auto* cell = interface_cast<IMatrix<std::int32_t>>(at->Get());
        if (cell->GetRows() * cell->GetCols() < 2)
            throw CCastExceptionImpl();
        const std::int32_t* values = cell->GetData();
        cells.push_back(values[0]);
        cells.push_back(values[1]);
    }
    return cells;
}

template <class Matrix>
void CPotentialsBaseBlock::ResizeMatrix(Matrix* matrix, IMatrixInitInfo* newInfo)
{
    using Value = typename MatrixKind<Matrix>::Value;
    auto* datatype = static_cast<IDatatype*>(matrix);
    auto* oldInfo = interface_cast<IMatrixInitInfo>(datatype->GetInitInfo());
    if (oldInfo->IsEqual(newInfo))
        return;
    const std::int32_t oldRows = oldInfo->rows, oldColumns = oldInfo->columns;
    counted<IDatatype> kept = NewDatatype<IDatatype>("kernel", MatrixKind<Matrix>::kClass);
    kept->Init(oldInfo);
    CopyDatatype(kept.get(), datatype);
    datatype->Done();
    datatype->Init(newInfo);
    auto* from = interface_cast<IMatrix<Value>>(kept.get());
    auto* to = interface_cast<IMatrix<Value>>(datatype);
    const std::int32_t rows = std::min(oldRows, newInfo->rows), columns = std::min(oldColumns, newInfo->columns);
    for (std::int32_t c = 0; c < columns; ++c)
        for (std::int32_t r = 0; r < rows; ++r)
            to->SetValue(r, c, from->GetValue(r, c));
}

template void CPotentialsBaseBlock::ResizeMatrix<IDoubleMatrix>(IDoubleMatrix*, IMatrixInitInfo*);
template void CPotentialsBaseBlock::ResizeMatrix<IIntMatrix>(IIntMatrix*, IMatrixInitInfo*);

}  // namespace Qev
