#include "catalogs/gesture/expressivity_space/region_potentials.h"

#include <algorithm>
#include <new>

#include "catalogs/gesture/expressivity_space/region_depending_potentials.h"
#include "catalogs/gesture/library/region_potential_exp.h"
#include "catalogs/gesture/library/region_potential_incr_decr.h"
#include "catalogs/gesture/library/region_potential_occ_rates.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/lab_calls.h"

namespace Qev {

namespace {

using Type = PotentialParameter::Type;

constexpr PotentialParameter kIncrDecrParameters[] = {
    {.id = "IncrementFactor",
     .name = "Increment factor",
     .description = "The increment factor to be applied to hit regions. In case of list of cells as input, for each "
                    "cell in the input list this increment factor is applied to the region it belongs to. The "
                    "default value is 1.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true},
    {.id = "DecrementFactor",
     .name = "Decrement factor",
     .description = "The decrement factor to be applied to missed regions. In case of list of cells as input, for "
                    "each cell which is not in the input list this decrement factor is applied to the region it "
                    "belongs to. The default value is 1.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true},
};

// "InPercentage" starts true, whatever its description says.
constexpr PotentialParameter kOccRatesParameters[] = {
    {.id = "InPercentage",
     .name = "In percentage",
     .description = kInPercentageDescription,
     .type = Type::Bool,
     .defaultValue = 1.0},
};

constexpr PotentialParameter kExpParameters[] = {
    {.id = "MaxValue",
     .name = "Maximum value",
     .description = "The maximum value for the exponential occupation rate. The default value is 1.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true},
    {.id = "TimeConstant",
     .name = "Time constant",
     .description = "The time constant for the exponential increase and decay of the occupation rate.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true,
     .lowerInclusive = false},
};

using IncrDecr = KRLibs::CKR2DRegionDependingPotentialIncrDecr;
using OccRates = KRLibs::CKR2DRegionDependingPotentialOccRates;
using Exp = KRLibs::CKR2DRegionDependingPotentialExp;

// What makes one kind: its parameters, its lab potential from their values,
// the parameters passed on to the lab potential by its setters, and what
// "Reset" does: the region values back to the initial ones, or the lab
// potential made again (the exponential kind, whose values follow from the
// states of its regions).
template <class Lab>
struct RegionKindTraits {
    std::span<const PotentialParameter> parameters;
    std::unique_ptr<Lab> (*make)(const CPotentialKind& kind, int rows, int columns, int regions, const int* mask,
                                 const double* initialValues);
    std::span<const LabSetter<Lab>> setters;
    bool restartsOnReset;
};

constexpr LabSetter<IncrDecr> kIncrDecrSetters[] = {
    {"IncrementFactor", [](IncrDecr& lab, double v) { lab.SetIncrementFactor(v); }},
    {"DecrementFactor", [](IncrDecr& lab, double v) { lab.SetDecrementFactor(v); }},
};
const RegionKindTraits<IncrDecr> kIncrDecr = {
    kIncrDecrParameters,
    [](const CPotentialKind& kind, int rows, int columns, int regions, const int* mask, const double* initialValues) {
        return std::make_unique<IncrDecr>(rows, columns, regions, kind.Value("IncrementFactor"),
                                          kind.Value("DecrementFactor"), mask, initialValues);
    },
    kIncrDecrSetters, false};

constexpr LabSetter<OccRates> kOccRatesSetters[] = {
    {"InPercentage", [](OccRates& lab, double v) { lab.SetInPercentage(v != 0.0); }},
};
const RegionKindTraits<OccRates> kOccRates = {
    kOccRatesParameters,
    [](const CPotentialKind& kind, int rows, int columns, int regions, const int* mask, const double* initialValues) {
        return std::make_unique<OccRates>(rows, columns, regions, kind.Flag("InPercentage"), mask, initialValues);
    },
    kOccRatesSetters, false};

constexpr LabSetter<Exp> kExpSetters[] = {
    {"MaxValue", [](Exp& lab, double v) { lab.SetMaxValue(v); }},
    {"TimeConstant", [](Exp& lab, double v) { lab.SetTimeConstant(v); }},
};
const RegionKindTraits<Exp> kExp = {
    kExpParameters,
    [](const CPotentialKind& kind, int rows, int columns, int regions, const int* mask, const double* initialValues) {
        return std::make_unique<Exp>(rows, columns, regions, kind.Value("MaxValue"), kind.Value("TimeConstant"), mask,
                                     initialValues);
    },
    kExpSetters, true};

template <class Lab>
class CRegDepPotentialKind final : public CRegionDependingPotential {
public:
    CRegDepPotentialKind(CRegionDependingPotentialsImpl& owner, std::int32_t key, const RegionKindTraits<Lab>& traits)
        : CRegionDependingPotential(owner, key, traits.parameters), m_traits(traits)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CRegionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        if (id != CPotentialsBaseBlock::kReset)
            ApplyLabSetter(m_traits.setters, id, *static_cast<Lab*>(m_lab.get()), *this);
        else if (m_traits.restartsOnReset)
            Init();
        else
            ResetLab();
    }

protected:
    std::unique_ptr<KRLibs::CKR2DRegionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                   std::int32_t regions, const int* mask,
                                                                   const double* initialValues) override
    {
        return m_traits.make(*this, rows, columns, regions, mask, initialValues);
    }

private:
    const RegionKindTraits<Lab>& m_traits;
};

template <class Lab, const RegionKindTraits<Lab>& Traits>
std::unique_ptr<CRegionDependingPotential> Make(CRegionDependingPotentialsImpl& owner, std::int32_t key)
{
    return NewKind<CRegDepPotentialKind<Lab>, CRegionDependingPotential>(owner, key, Traits);
}

// The kinds: linear increment/decrement (a hit region gains the increment,
// every other present region loses the decrement, once an execution), linear
// occupation rates (the share of the updates in which each region was hit,
// one update a listed item) and exponential occupation rates (a hit region
// rises towards the maximum value, a free one decays, the time constant
// counted in executions).
const RegionPotentialTable::Row kRows[] = {
    {0, "Linear increment/decrement", &Make<IncrDecr, kIncrDecr>},
    {1, "Linear occupation rates", &Make<OccRates, kOccRates>},
    {2, "Exponential occupation rates", &Make<Exp, kExp>},
};

// A new kernel int holding the region, appended to the list.
void Append(CRegionDependingPotentialsImpl& owner, IList& list, std::int32_t region)
{
    counted<IDatatype> item = CreateDatatypeAs<IDatatype>(owner.GetKernelServices(), "kernel", "int");
    if (!item)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
    interface_cast<IInt>(item.get())->SetValue(region);
    list.PushBack(item.get());
}

}  // namespace

std::span<const RegionPotentialTable::Row> RegionPotentialRows() { return kRows; }

CRegionDependingPotential::CRegionDependingPotential(CRegionDependingPotentialsImpl& owner, std::int32_t key,
                                                     std::span<const PotentialParameter> parameters)
    : CPotentialKind(owner, key, parameters), m_owner(&owner)
{
}

CRegionDependingPotential::~CRegionDependingPotential() { m_lab.reset(); }

std::vector<double> CRegionDependingPotential::InitialValues(bool withRegionValues) const
{
    const std::int32_t regions = m_owner->NumOfRegions();
    if (IMatrix<double>* matrix = m_owner->InitMatrixInUse()) {
        // Read only once the mask and the matrix are known to fit the grid
        // and the regions.
        if (const char* fault = m_owner->RegionsFault())
            throw CLogicExceptionImpl("%s", fault);
        std::vector<double> values(static_cast<std::size_t>(regions), 0.0);
        const std::int32_t* mask = m_owner->MaskData();
        const double* initial = matrix->GetData();
        const std::int32_t cells = m_owner->CellsAlongX() * m_owner->CellsAlongY();
        for (std::int32_t i = 0; i < cells; ++i)
            values[static_cast<std::size_t>(mask[i])] = initial[i];
        return values;
    }
    if (withRegionValues)
        if (const double* initial = m_owner->RegInitValuesInUse())
            return {initial, initial + regions};
    return {};
}

bool CRegionDependingPotential::Init()
{
    m_lab.reset();
    if (const char* fault = m_owner->RegionsFault())
        throw CLogicExceptionImpl("%s", fault);
    const std::vector<double> initial = InitialValues(true);
    CallLab([&] {
        m_lab = MakeLab(m_owner->CellsAlongY(), m_owner->CellsAlongX(), m_owner->NumOfRegions(), m_owner->MaskData(),
                        initial.empty() ? nullptr : initial.data());
    });
    return m_lab != nullptr;
}

void CRegionDependingPotential::ResetLab()
{
    const std::vector<double> initial = InitialValues(false);
    m_lab->Reset(initial.empty() ? nullptr : initial.data());
}

void CRegionDependingPotential::Done() { m_lab.reset(); }

void CRegionDependingPotential::OnChangedParameter(const std::string& id)
{
    m_values.OnChangedParameter(id);
    if (m_lab && id == CRegionDependingPotentialsImpl::kMask)
        CallLab([&] { m_lab->SetMask(m_owner->MaskData()); });
}

bool CRegionDependingPotential::Execute()
{
    if (!m_owner || !m_lab)
        return false;
    IList* input = m_owner->GetInputList();
    const std::int32_t n = input->GetCount();
    if (n == 0)
        return false;
    if (m_owner->InputIsCells())
        ExecuteOnCells(*input, n);
    else
        ExecuteOnRegions(*input, n);
    WriteValues();
    return true;
}

void CRegionDependingPotential::ExecuteOnRegions(IList& input, std::int32_t n)
{
    const std::int32_t regions = m_owner->NumOfRegions();
    IList* indexes = m_owner->GetHitRegionIndexesOutput();
    IDatatype* hitOutput = m_owner->GetHitRegionsOutput();
    std::int32_t* hits = hitOutput ? interface_cast<IMatrix<std::int32_t>>(hitOutput)->GetData() : nullptr;
    if (indexes)
        indexes->Clear();
    if (hits)
        std::fill_n(hits, regions, 0);
    std::vector<int> listed;
    listed.reserve(static_cast<std::size_t>(n));
    const counted<IList::iterator> end(input.End());
    for (const counted<IList::iterator> at(input.Begin()); !at->IsEqual(end.get()); at->Next()) {
        const std::int32_t r = interface_cast<IInt>(at->Get())->GetValue();
        listed.push_back(r);
        if (hits && r >= 0 && r < regions)
            hits[r] = 1;
        if (indexes)
            Append(*m_owner, *indexes, r);
    }
    if (indexes)
        static_cast<IDatatype*>(indexes)->SetCreationTime(m_owner->Now());
    if (hitOutput)
        hitOutput->SetCreationTime(m_owner->Now());
    CallLab([&] {
        if (n == 1)
            m_lab->Compute2DPotential(listed[0], nullptr);
        else
            m_lab->Compute2DPotential(listed.data(), n, nullptr);
    });
}

void CRegionDependingPotential::ExecuteOnCells(IList& input, std::int32_t n)
{
    IList* indexes = m_owner->GetHitRegionIndexesOutput();
    IDatatype* hitOutput = m_owner->GetHitRegionsOutput();
    const std::vector<int> cells = ListedCells(input);
    if (indexes)
        indexes->Clear();
    std::vector<int> regionOfCell(static_cast<std::size_t>(n), 0);
    int* regionsOut = regionOfCell.data();
    int* hits = hitOutput ? interface_cast<IMatrix<std::int32_t>>(hitOutput)->GetData() : nullptr;
    CallLab([&] {
        if (n == 1) {
            regionOfCell[0] = m_lab->Compute2DPotential(cells[0], cells[1], nullptr);
            if (hits) {
                std::fill_n(hits, m_owner->NumOfRegions(), 0);
                hits[regionOfCell[0]] = 1;
            }
        } else {
            m_lab->Compute2DPotential(cells.data(), n, indexes ? &regionsOut : nullptr, hits ? &hits : nullptr,
                                      nullptr);
        }
    });
    if (indexes) {
        for (const int region : regionOfCell)
            Append(*m_owner, *indexes, region);
        static_cast<IDatatype*>(indexes)->SetCreationTime(m_owner->Now());
    }
    if (hitOutput)
        hitOutput->SetCreationTime(m_owner->Now());
}

void CRegionDependingPotential::WriteValues()
{
    if (IDatatype* potential = m_owner->GetPotentialOutput()) {
        double* values = interface_cast<IMatrix<double>>(potential)->GetData();
        CallLab([&] { m_lab->GetPotential(&values); });
        potential->SetCreationTime(m_owner->Now());
    }
    if (IDatatype* regionValues = m_owner->GetRegionValuesOutput()) {
        double* values = interface_cast<IMatrix<double>>(regionValues)->GetData();
        CallLab([&] { m_lab->GetRegionValues(&values); });
        regionValues->SetCreationTime(m_owner->Now());
    }
}

}  // namespace Qev
