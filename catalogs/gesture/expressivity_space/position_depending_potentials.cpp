#include "catalogs/gesture/expressivity_space/position_depending_potentials.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {

constexpr const char* kNotCells =
    "CPositionDependingPotentialsBlock::Init -- The input list should be a list of 1x2 or 2x1 integer matrixes.\n";

}  // namespace

CPositionDependingPotentialsBlock::CPositionDependingPotentialsBlock(const OBJECT_CREATIONCTX* context)
    : CPotentialsBaseBlock(context),
      m_kinds(PositionPotentialRows(), this),
      m_privateData(new CPositionDependingPotentialsPrivateData(context, this))
{
    ActivateOn({kInput}, true);
}

CPositionDependingPotentialsBlock::~CPositionDependingPotentialsBlock()
{
    m_kinds.Destroy();
    m_privateData->Detach();
}

ISerialize* CPositionDependingPotentialsBlock::GetPrivateData() { return m_privateData.get(); }
const ISerialize* CPositionDependingPotentialsBlock::GetPrivateData() const { return m_privateData.get(); }

void CPositionDependingPotentialsBlock::InitSignature()
{
    CPotentialsBaseBlock::InitSignature();
    RegisterKernelInput(
        pin_info(kInput)
            .name("Input cells")
            .description("A list of input cells used for computing the potential function. This list contains a "
                         "collection of 1x2 or 2x1 vectors whose items are the (h, k) indexes of a cell in the space. "
                         "Usually, this input comes from an Hit Cell Detector and these are the cells occupied by a "
                         "collection of input points.")
            .required(true),
        "list");
    RegisterKernelOutput(
        pin_info(kOutput)
            .name("Potential function")
            .description("A matrix representing the computed potential function. The number of items in this "
                         "matrix is equal to the number of cells the space is divided in. Therefore, the number of "
                         "rows is equal to the number of cells along y and the number of columns is equal to the "
                         "number of cells along x."),
        "double-matrix");
    DeclarePotentialTypes(m_kinds.Kinds(), kDefaultKind);
    m_kinds.Declare(kDefaultKind);
}

void CPositionDependingPotentialsBlock::CheckSignature()
{
    CPotentialsBaseBlock::CheckSignature();
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    BindStoredKind(m_kinds, "CPositionDependingPotentialsBlock");
}

void CPositionDependingPotentialsBlock::DoneSignature()
{
    CPotentialsBaseBlock::DoneSignature();
    m_kinds.Release();
}

bool CPositionDependingPotentialsBlock::OnInit()
{
    try {
        m_input = GetInputDatatype<IList>(kInput);
        auto* items = interface_cast<IListInitInfo>(static_cast<IDatatype*>(m_input)->GetInitInfo());
        const std::string_view catalogID = items->GetCatalogID() ? items->GetCatalogID() : "";
        const std::string_view classID = items->GetClassID() ? items->GetClassID() : "";
        const auto* shape = interface_cast<IMatrixInitInfo>(items->GetInitInfo());
        if (catalogID != "kernel" || classID != "int-matrix" || shape->rows * shape->columns != 2) {
            NotifyError("%s", kNotCells);
            m_input = nullptr;
            return false;
        }
        m_output = GetOutputDatatype<IDoubleMatrix>(kOutput);
        const counted<IMatrixInitInfo> grid = GridShape();
        m_output->Done();
        m_output->Init(grid.get());
        IMatrix<double>* initial = InitMatrixInUse();
        if (initial) {
            if (initial->GetRows() != grid->rows || initial->GetCols() != grid->columns) {
                NotifyError("%s", kInitMatrixSize);
                return false;
            }
            interface_cast<IMatrix<double>>(m_output)->SetData(initial->GetData());
        }
        CPositionDependingPotential* kind = m_kinds.Current();
        if (!kind) {
            NotifyError("CPositionDependingPotentialsBlock::Init -- The potential type %d names no potential kind: "
                        "there is no potential to compute.\n",
                        m_potentialType->GetValue());
            return false;
        }
        if (!kind->Init(initial ? initial->GetData() : nullptr)) {
            NotifyError("CPositionDependingPotentialsBlock::Init -- The potential of type %d could not be made.\n",
                        m_potentialType->GetValue());
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CPositionDependingPotentialsBlock::OnExecute()
{
    m_kinds.Execute([this](const IException& e) { NotifyWarning("%s", e.GetDescription()); });
    return true;
}

void CPositionDependingPotentialsBlock::OnDone()
{
    m_input = nullptr;
    m_kinds.Done();
}

bool CPositionDependingPotentialsBlock::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        return id != kPotentialType ||
               NamesPotentialKind(interface_cast<IInt>(value)->GetValue(), kKindCount,
                                  "CPositionDependingPotentialsBlock::OnChangingParameter");
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

void CPositionDependingPotentialsBlock::OnChangedParameter(const std::string& id)
{
    try {
        CPotentialsBaseBlock::OnChangedParameter(id);
        if (id == kPotentialType) {
            m_kinds.Change(m_potentialType->GetValue(), IsRunning());
            FireSignatureChanged();
        }
        if (CPositionDependingPotential* kind = m_kinds.Current())
            kind->OnChangedParameter(id);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

}  // namespace Qev
