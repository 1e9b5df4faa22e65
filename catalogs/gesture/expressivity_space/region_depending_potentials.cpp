#include "catalogs/gesture/expressivity_space/region_depending_potentials.h"

#include <string_view>

#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"

namespace Qev {

namespace {

constexpr const char* kNotCells =
    "CRegionDependingPotentialsBlock::Init -- The input list should be a list of 1x2 or 2x1 matrixes.\n";
constexpr const char* kNotCellsNorIndexes =
    "CRegionDependingPotentialsBlock::Init -- The input list should be either a list of 1x2 or 2x1 matrixes or a "
    "list of integer numbers.\n";
constexpr const char* kOneOutput = "The block must have at least one output.\n";
constexpr const char* kMaskShape =
    "CRegionDependingPotentialsBlock::Init -- The mask should have as many rows and columns as the grid of "
    "cells.\n";
constexpr const char* kMaskValues =
    "CRegionDependingPotentialsBlock::Init -- Every item of the mask should be a region index from 0 to the number "
    "of regions minus one.\n";
constexpr const char* kTooManyRegions =
    "CRegionDependingPotentialsBlock::Init -- The number of regions (%d) lies past %d, the most regions a potential "
    "keeps.\n";
constexpr const char* kRegInitSize =
    "CRegionDependingPotentialsBlock::Init -- The initialization values for regions should be a vector of one value "
    "per region.\n";

// An optional output and the switch that declares it.
struct OptionalOutput {
    const char* switchID;
    const char* switchName;
    const char* switchDescription;
    bool on;
    const char* id;
    const char* name;
    const char* description;
    const char* classID;
};

constexpr OptionalOutput kOutputs[] = {
    {CRegionDependingPotentialsImpl::kOutputPotentialMatrix, "Return potential matrix",
     "If set to true the Potential function output becomes available and the whole potential matrix is returned by "
     "the block. The default value is true..",
     true, CRegionDependingPotentialsImpl::kPotential, "Potential function",
     "A matrix representing the computed potential function. The number of items in this matrix is equal to the "
     "number of cells the space is divided in. Therefore, the number of rows is equal to the number of cells along y "
     "and the number of columns is equal to the number of cells along x. The output is available only if the Return "
     "potential matrix parameter is set to true.",
     "double-matrix"},
    {CRegionDependingPotentialsImpl::kOutputHitRegions, "Return hit regions",
     "If set to true, the Hit regions output becomes available and  a vector is returned, where each item is set to "
     "0 if the corresponding region is missed or to 1 if the corresponding region is hit. The default value is "
     "false.",
     false, CRegionDependingPotentialsImpl::kHitRegions, "Hit regions",
     "A 1xN integer vector. Each item corresponds to a region and is different from 0 if the corresponding region is "
     "currently hit (occupied). N is the maximum number of regions. This output is available only if the Return hit "
     "regions parameter is set to true.",
     "int-matrix"},
    {CRegionDependingPotentialsImpl::kOutputHitRegionIndexes, "Return indexes of hit regions",
     "If set to true the Hit regions indexes output becomes available and a list of indexes of hit regions is "
     "returned by the block. The default value is false.",
     false, CRegionDependingPotentialsImpl::kHitRegionIndexes, "Hit regions indexes",
     "A list of indexes of hit regions (integer numbers). If the block receives indexes of cells as input, these are "
     "the indexes of the regions input cells belong to, otherwise this is just a copy of the input list. This output "
     "is available only if the Return indexes of hit regions parameter is set to true.",
     "list"},
    {CRegionDependingPotentialsImpl::kOutputRegionValues, "Return region values",
     "If set to true, the Region values output becomes available and  a vector is returned, where each item is set "
     "to the current potential value for the corresponding region. The default value is false.",
     false, CRegionDependingPotentialsImpl::kRegionValues, "Region values",
     "A 1xN integer vector. Each item corresponds to a region and contains the value of the potential function for "
     "the corresponding region. N is the maximum number of regions (see description of parameters). This output is "
     "available only if the Return region values parameter is set to true.",
     "double-matrix"},
};

const OptionalOutput* OutputOfSwitch(const std::string& id)
{
    for (const OptionalOutput& output : kOutputs)
        if (id == output.switchID)
            return &output;
    return nullptr;
}

pin_info OutputPin(const OptionalOutput& output)
{
    pin_info info(output.id);
    info.name(output.name).description(output.description);
    return info;
}

// The datatype made anew with the init info.
void Reinitialise(IDatatype* datatype, IDatatypeInitInfo* info)
{
    datatype->Done();
    datatype->Init(info);
}

}  // namespace

CRegionDependingPotentialsImpl::CRegionDependingPotentialsImpl(const OBJECT_CREATIONCTX* context)
    : CPotentialsBaseBlock(context),
      m_kinds(RegionPotentialRows(), this),
      m_privateData(new CRegionDependingPotentialsPrivateData(context, this))
{
    ActivateOn({kInput}, true);
}

CRegionDependingPotentialsImpl::~CRegionDependingPotentialsImpl()
{
    m_kinds.Destroy();
    m_privateData->Detach();
}

ISerialize* CRegionDependingPotentialsImpl::GetPrivateData() { return m_privateData.get(); }
const ISerialize* CRegionDependingPotentialsImpl::GetPrivateData() const { return m_privateData.get(); }

const std::int32_t* CRegionDependingPotentialsImpl::MaskData() const
{
    return interface_cast<IMatrix<std::int32_t>>(m_mask)->GetData();
}

const double* CRegionDependingPotentialsImpl::RegInitValuesInUse() const
{
    if (!m_useInitValForReg || !m_useInitValForReg->GetValue() || !m_regInitValues)
        return nullptr;
    return interface_cast<IMatrix<double>>(m_regInitValues)->GetData();
}

const char* CRegionDependingPotentialsImpl::RegionsFault() const
{
    const auto* mask = interface_cast<IMatrix<std::int32_t>>(m_mask);
    if (mask->GetRows() != CellsAlongY() || mask->GetCols() != CellsAlongX())
        return kMaskShape;
    const std::int32_t regions = NumOfRegions();
    const std::int32_t* values = mask->GetData();
    for (std::int32_t i = 0; i < mask->GetRows() * mask->GetCols(); ++i)
        if (values[i] < 0 || values[i] >= regions)
            return kMaskValues;
    if (const IMatrix<double>* initial = InitMatrixInUse())
        if (initial->GetRows() != CellsAlongY() || initial->GetCols() != CellsAlongX())
            return kInitMatrixSize;
    if (RegInitValuesInUse()) {
        const auto* initial = interface_cast<IMatrix<double>>(m_regInitValues);
        if (initial->GetRows() != 1 || initial->GetCols() != regions)
            return kRegInitSize;
    }
    return nullptr;
}

IBool* CRegionDependingPotentialsImpl::Switch(const char* id) const
{
    const std::string_view switchID = id;
    if (switchID == kOutputPotentialMatrix)
        return m_outputPotentialMatrix;
    if (switchID == kOutputHitRegions)
        return m_outputHitRegions;
    if (switchID == kOutputHitRegionIndexes)
        return m_outputHitRegionIndexes;
    return m_outputRegionValues;
}

void CRegionDependingPotentialsImpl::InitSignature()
{
    CPotentialsBaseBlock::InitSignature();
    RegisterKernelInput(
        pin_info(kInput)
            .name("Input list")
            .description("A list of either input cells or indexes of hit (occupied) regions. In the former case, this "
                         "list contains a collection of 1x2 or 2x1 vectors whose items are the (h, k) indexes of a "
                         "cell in the space. In the latter, this is a list of integer numbers (region indexes). This "
                         "input usually comes from a Hit Cell Detector (and in such a case it is a list of input "
                         "cells) or from a Hit Region Detector (and in such a case it is list of region indexes). If "
                         "the input is a list of cells, hit regions indexes are automatically computed.")
            .required(true),
        "list");
    RegisterKernelOutput(OutputPin(kOutputs[0]), kOutputs[0].classID);
    const counted<IMatrixInitInfo> grid = GridShape("int-matrix");
    RegisterParameter(
        pin_info(kMask)
            .name("Regions mask")
            .description("An integer matrix containing the indexes (identifiers) of the regions defined in the space. "
                         "Items labeled with the same index (integer value) belong to the same region. The range is "
                         "[0, MaxNumOfRegions -1] where MaxNumOfRegions is the maximum number of regions that can be "
                         "defined. Such value is provided through the (Maximum) number of regions parameter. The size "
                         "of the mask matrix is automatically computed and it is the same size of the matrix of the "
                         "potential function, i.e., the number of rows is the number of cells along y and the number "
                         "of columns is the number of cells along y. In case the input comes from a Hit Region "
                         "Detector, this mask should be the same mask provided to the Hit region detector and the "
                         "number of cells and regions to be set accordingly. The default value is a matrix of zeros.")
            .type_catalog_id("kernel")
            .type_class_id("int-matrix")
            .init_info(grid.get())
            .design_time_init_info(false)
            .run_time_init_info(false));
    m_mask = GetParameterDatatype<IIntMatrix>(kMask);
    pin_info regions(kNumOfRegions);
    regions.name("(Maximum) Number of regions")
        .description("The maximum number of regions that can be defined. Regions will be labeled with progressive "
                     "integer numbers from 0 up to this value minus one. In case the input of the block comes from a "
                     "Hit Region Detector, this parameter should be set equal to the size of Thresholds vector in the "
                     "Hit Region Detector. The default value is 10.")
        .design_time(true)
        .run_time(false);
    regions.int_domain(true).lower_bound(1, true).upper_bound(kMaxRegions, true);
    regions.bounds(BOUNDED_COUNT, kMaxRegions);
    m_numOfRegions = RegisterIntParameter(regions, kDefaultRegions);
    m_useInitValForReg = RegisterBoolParameter(
        pin_info(kUseInitValForReg)
            .name("Use initialization values for regions")
            .description("If set to true, the Initialization values for regions parameter is added to the block and "
                         "displayed. The potential function will be initialized according to the values contained in "
                         "the vector provided for the Initialization values for regions parameter. Otherwise the "
                         "potential function is initialized with zeros. Since just one way of initializing the "
                         "potential function is allowed, if the Use initialization matrix parameter is set to true, "
                         "this one is automatically set to false. The default value is false.")
            .design_time(true)
            .run_time(false),
        false);
    for (const OptionalOutput& output : kOutputs) {
        IBool* on = RegisterBoolParameter(pin_info(output.switchID)
                                              .name(output.switchName)
                                              .description(output.switchDescription)
                                              .design_time(true)
                                              .run_time(false),
                                          output.on);
        if (output.switchID == kOutputPotentialMatrix)
            m_outputPotentialMatrix = on;
        else if (output.switchID == kOutputHitRegions)
            m_outputHitRegions = on;
        else if (output.switchID == kOutputHitRegionIndexes)
            m_outputHitRegionIndexes = on;
        else
            m_outputRegionValues = on;
    }
    DeclarePotentialTypes(m_kinds.Kinds(), kDefaultKind);
    m_kinds.Declare(kDefaultKind);
}

void CRegionDependingPotentialsImpl::CheckSignature()
{
    CPotentialsBaseBlock::CheckSignature();
    GetInputSignature(kInput);
    m_mask = GetParameterDatatype<IIntMatrix>(kMask);
    m_numOfRegions = GetParameterDatatype<IInt>(kNumOfRegions);
    m_useInitValForReg = GetParameterDatatype<IBool>(kUseInitValForReg);
    m_regInitValues = m_useInitValForReg->GetValue() ? GetParameterDatatype<IDoubleMatrix>(kRegInitValues) : nullptr;
    m_outputPotentialMatrix = GetParameterDatatype<IBool>(kOutputPotentialMatrix);
    m_outputHitRegions = GetParameterDatatype<IBool>(kOutputHitRegions);
    m_outputHitRegionIndexes = GetParameterDatatype<IBool>(kOutputHitRegionIndexes);
    m_outputRegionValues = GetParameterDatatype<IBool>(kOutputRegionValues);
    for (const OptionalOutput& output : kOutputs)
        if (Switch(output.switchID)->GetValue())
            GetOutputSignature(output.id);
    BindStoredKind(m_kinds, "CRegionDependingPotentialsBlock");
}

void CRegionDependingPotentialsImpl::DoneSignature()
{
    CPotentialsBaseBlock::DoneSignature();
    m_mask = nullptr;
    m_numOfRegions = nullptr;
    m_useInitValForReg = nullptr;
    m_regInitValues = nullptr;
    m_outputPotentialMatrix = nullptr;
    m_outputHitRegions = nullptr;
    m_outputHitRegionIndexes = nullptr;
    m_outputRegionValues = nullptr;
    m_kinds.Release();
}

bool CRegionDependingPotentialsImpl::PrepareInput()
{
    auto* items = interface_cast<IListInitInfo>(static_cast<IDatatype*>(m_input)->GetInitInfo());
    const std::string_view catalogID = items->GetCatalogID() ? items->GetCatalogID() : "";
    const std::string_view classID = items->GetClassID() ? items->GetClassID() : "";
    if (catalogID == "kernel" && classID == "int-matrix") {
        const auto* shape = interface_cast<IMatrixInitInfo>(items->GetInitInfo());
        if (shape->rows * shape->columns != 2) {
            NotifyError("%s", kNotCells);
            return false;
        }
        m_inputIsCells = true;
        return true;
    }
    if (catalogID == "kernel" && classID == "int") {
        m_inputIsCells = false;
        return true;
    }
    NotifyError("%s", kNotCellsNorIndexes);
    return false;
}

bool CRegionDependingPotentialsImpl::OnInit()
{
    m_potential = m_hitRegions = m_regionValues = nullptr;
    m_hitRegionIndexes = nullptr;
    if (NumOfRegions() > kMaxRegions) {
        NotifyError(kTooManyRegions, NumOfRegions(), kMaxRegions);
        return false;
    }
    try {
        m_input = GetInputDatatype<IList>(kInput);
        if (!PrepareInput()) {
            m_input = nullptr;
            return false;
        }
        counted<IMatrixInitInfo> vector = NewInitInfo<IMatrixInitInfo>("kernel", "int-matrix");
        vector->rows = 1;
        vector->columns = NumOfRegions();
        if (m_outputHitRegions->GetValue()) {
            m_hitRegions = GetOutputDatatype<IIntMatrix>(kHitRegions);
            Reinitialise(m_hitRegions, vector.get());
        }
        if (m_outputHitRegionIndexes->GetValue()) {
            m_hitRegionIndexes = GetOutputDatatype<IList>(kHitRegionIndexes);
            counted<IListInitInfo> ints = NewInitInfo<IListInitInfo>("kernel", "list");
            ints->SetCatalogID("kernel");
            ints->SetClassID("int");
            Reinitialise(m_hitRegionIndexes, ints.get());
        }
        if (m_outputRegionValues->GetValue()) {
            vector = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
            vector->rows = 1;
            vector->columns = NumOfRegions();
            m_regionValues = GetOutputDatatype<IDoubleMatrix>(kRegionValues);
            Reinitialise(m_regionValues, vector.get());
        }
        // The mask and the initial values are read by the kind whatever the
        // outputs: all are checked before any is.
        if (const char* fault = RegionsFault()) {
            NotifyError("%s", fault);
            return false;
        }
        if (m_outputPotentialMatrix->GetValue()) {
            m_potential = GetOutputDatatype<IDoubleMatrix>(kPotential);
            const counted<IMatrixInitInfo> grid = GridShape();
            Reinitialise(m_potential, grid.get());
            if (IMatrix<double>* initial = InitMatrixInUse())
                interface_cast<IMatrix<double>>(m_potential)->SetData(initial->GetData());
        }
        CRegionDependingPotential* kind = m_kinds.Current();
        if (!kind) {
            NotifyError("CRegionDependingPotentialsImpl::Init -- The potential type %d names no potential kind: "
                        "there is no potential to compute.\n",
                        m_potentialType->GetValue());
            return false;
        }
        if (!kind->Init()) {
            NotifyError("CRegionDependingPotentialsImpl::Init -- The potential of type %d could not be made.\n",
                        m_potentialType->GetValue());
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CRegionDependingPotentialsImpl::OnExecute()
{
    m_kinds.Execute([this](const IException& e) { NotifyWarning("%s", e.GetDescription()); });
    return true;
}

void CRegionDependingPotentialsImpl::OnDone()
{
    m_input = nullptr;
    m_potential = m_hitRegions = m_regionValues = nullptr;
    m_hitRegionIndexes = nullptr;
    m_kinds.Done();
}

bool CRegionDependingPotentialsImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        if (OutputOfSwitch(id)) {
            if (interface_cast<IBool>(value)->GetValue())
                return true;
            for (const OptionalOutput& output : kOutputs)
                if (id != output.switchID && Switch(output.switchID)->GetValue())
                    return true;
            NotifyError("%s", kOneOutput);
            return false;
        }
        if (id == kPotentialType &&
            !NamesPotentialKind(interface_cast<IInt>(value)->GetValue(), kKindCount,
                                "CRegionDependingPotentialsBlock::OnChangingParameter"))
            return false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

void CRegionDependingPotentialsImpl::OnOutputSwitch(const char* id)
{
    const OptionalOutput* output = OutputOfSwitch(id);
    if (Switch(id)->GetValue())
        RegisterKernelOutput(OutputPin(*output), output->classID);
    else
        Signature().RemoveOutput(output->id);
    FireSignatureChanged();
}

void CRegionDependingPotentialsImpl::OnRegionsChanged(const std::string& id)
{
    if (id == kCellsAlongX || id == kCellsAlongY) {
        const counted<IMatrixInitInfo> grid = GridShape("int-matrix");
        ResizeMatrix(m_mask, grid.get());
        FireSignatureChanged();
    } else if (id == kUseInitMatrix) {
        if (!m_useInitValForReg->GetValue())
            return;
        m_useInitValForReg->SetValue(false);
        m_regInitValues = nullptr;
        RemoveParameter(kRegInitValues);
        NotifyParameterValueChanged(kUseInitValForReg, m_useInitValForReg);
    } else if (id == kNumOfRegions) {
        if (!m_useInitValForReg->GetValue())
            return;
        counted<IMatrixInitInfo> vector = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        vector->rows = 1;
        vector->columns = NumOfRegions();
        ResizeMatrix(m_regInitValues, vector.get());
        FireSignatureChanged();
    } else if (id == kUseInitValForReg) {
        if (m_useInitValForReg->GetValue()) {
            counted<IMatrixInitInfo> vector = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
            vector->rows = 1;
            vector->columns = NumOfRegions();
            RegisterParameter(
                pin_info(kRegInitValues)
                    .name("Initialization values for regions")
                    .description("A vector containing the initialization values of the potential function for each "
                                 "region in the space. The number of items in this vector is automatically set by "
                                 "the block and is equal to the number of regions. This parameter is available only "
                                 "if Use initialization values for regions is set to true. If this parameter is not "
                                 "provided, the potential function is initialized with zeros or with the "
                                 "initialization matrix if provided. The default value is a vector of zeros.")
                    .double_matrix_type()
                    .init_info(vector.get())
                    .design_time_init_info(false)
                    .run_time_init_info(false));
            m_regInitValues = GetParameterDatatype<IDoubleMatrix>(kRegInitValues);
            if (m_useInitMatrix->GetValue()) {
                m_useInitMatrix->SetValue(false);
                m_initializationMatrix = nullptr;
                RemoveParameter(kInitializationMatrix);
                NotifyParameterValueChanged(kUseInitMatrix, m_useInitMatrix);
            }
        } else {
            m_regInitValues = nullptr;
            RemoveParameter(kRegInitValues);
        }
        FireSignatureChanged();
    }
}

void CRegionDependingPotentialsImpl::OnChangedParameter(const std::string& id)
{
    try {
        CPotentialsBaseBlock::OnChangedParameter(id);
        if (id == kPotentialType) {
            m_kinds.Change(m_potentialType->GetValue(), IsRunning());
            FireSignatureChanged();
        }
        if (OutputOfSwitch(id))
            OnOutputSwitch(id.c_str());
        OnRegionsChanged(id);
        if (CRegionDependingPotential* kind = m_kinds.Current())
            kind->OnChangedParameter(id);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

}  // namespace Qev
