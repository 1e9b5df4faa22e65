#include "catalogs/gesture/expressivity_space/position_potentials.h"

#include <new>

#include "catalogs/gesture/expressivity_space/position_depending_potentials.h"
#include "catalogs/gesture/library/position_potential_gaussian.h"
#include "catalogs/gesture/library/position_potential_incr_decr.h"
#include "catalogs/gesture/library/position_potential_logarithmic.h"
#include "catalogs/gesture/library/position_potential_occ_rates.h"
#include "catalogs/gesture/library/position_potential_polynomial.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/lab_calls.h"

namespace Qev {

namespace {

using Type = PotentialParameter::Type;

constexpr PotentialParameter kIncrDecrParameters[] = {
    {.id = "IncrementFactor",
     .name = "Increment factor",
     .description = "The increment factor to be applied to the hit cell. For each cell in the input list this "
                    "increment factor is applied. The default value is 1.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true},
    {.id = "DecrementFactor",
     .name = "Decrement factor",
     .description = "The decrement factor to be applied to missed cells. For each cell which is not in the input "
                    "list this decrement factor is applied. The default value is 1.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true},
};

constexpr PotentialParameter kPolynomialParameters[] = {
    {.id = "N",
     .name = "N",
     .description = "The numerator of the degree of the polynomial potential function (N/K).",
     .type = Type::Double,
     .defaultValue = 2.0,
     .hasLower = true},
    {.id = "K",
     .name = "K",
     .description = "The denominator of the degree of the polynomial potential function (N/K).",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true,
     .lowerInclusive = false},
};

constexpr PotentialParameter kOccRatesParameters[] = {
    {.id = "InPercentage",
     .name = "In percentage",
     .description = kInPercentageDescription,
     .type = Type::Bool,
     .defaultValue = 0.0},
    {.id = "OnWindow",
     .name = "On sliding window",
     .description = "If set to true, occupation rates are computed on a sliding window.",
     .type = Type::Bool,
     .defaultValue = 0.0},
    {.id = "WindowSize",
     .name = "Window size",
     .description = "The size of the sliding window on which occupation rates are computed.",
     .type = Type::Int,
     .defaultValue = 250.0,
     .hasLower = true,
     .lower = 1.0,
     .enabledBy = "OnWindow"},
};

constexpr PotentialParameter kGaussianParameters[] = {
    {.id = "StdDevX",
     .name = "Standard deviation along X",
     .description = "The standard deviation along the x axis of the 2D Gaussian function. ",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true,
     .lowerInclusive = false},
    {.id = "StdDevY",
     .name = "Standard deviation along Y",
     .description = "The standard deviation along the y axis of the 2D Gaussian function. ",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true,
     .lowerInclusive = false},
    {.id = "Rho",
     .name = "Rho",
     .description = "The rho parameter of the 2D Gaussian function. The default value is 0.",
     .type = Type::Double,
     .defaultValue = 0.0,
     .hasLower = true,
     .lower = -1.0,
     .lowerInclusive = false,
     .hasUpper = true,
     .upper = 1.0,
     .upperInclusive = false},
    {.id = "UseCustAmpl",
     .name = "Use custom amplitude",
     .description = "If set to true, the value provided for the Custom amplitude parameter is used as maximum "
                    "amplitude of the 2D Gaussian potential function. Otherwise the amplitude making the volume "
                    "under the Gaussian surface being 1 is used. The default value is false.",
     .type = Type::Bool,
     .defaultValue = 0.0},
    {.id = "CustAmpl",
     .name = "Custom amplitude",
     .description = "The maximum amplitude of the 2D Gaussian potential function. This parameter is enabled only "
                    "if Use custom amplitude is set to true. The default value is 1.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true,
     .enabledBy = "UseCustAmpl"},
};

constexpr PotentialParameter kLogarithmicParameters[] = {
    {.id = "Amplitude",
     .name = "Amplitude",
     .description = "The value of the amplitude for the logarithmic potential.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true},
    {.id = "A",
     .name = "a",
     .description = "The value of the a parameter (slope of the curve) for the logarithmic potential.",
     .type = Type::Double,
     .defaultValue = 1.0,
     .hasLower = true,
     .lowerInclusive = false},
    {.id = "UseCustDist",
     .name = "Use custom maximum distance from target",
     .description = "If set to true, the value provided for the Custom distance parameter is used as maximum "
                    "allowed distance from the position of each input cell. Cells beyond it have a potential value "
                    "of 0. Otherwise the maximum distance from the target is automatically computed by the block. "
                    "The default value is false. ",
     .type = Type::Bool,
     .defaultValue = 0.0},
    {.id = "CustDist",
     .name = "Custom distance",
     .description = "The value of the (custom) maximum distance from each input cell. This parameter is enabled "
                    "only if Use custom distance is set to true. The logarithmic potential is computed for cells "
                    "within such maximum distance. Cells beyond it have a potential value of 0. The default value "
                    "is 100.",
     .type = Type::Double,
     .defaultValue = 100.0,
     .hasLower = true,
     .lowerInclusive = false,
     .enabledBy = "UseCustDist"},
};

// What makes one kind: its parameters, its lab potential from their values,
// the parameters passed on to the lab potential by its setters, whether
// "Reset" starts the potential again (the kinds that accumulate) and whether
// an applied change asks for one more execution (the kinds recomputed from
// the cells).
template <class Lab>
struct KindTraits {
    using Setter = LabSetter<Lab>;
    std::span<const PotentialParameter> parameters;
    std::unique_ptr<Lab> (*make)(const CPositionDependingPotential& kind, int rows, int columns,
                                 const double* initialValues);
    std::span<const Setter> setters;
    bool resets;
    bool activates;
};

template <class Lab>
class CPosDepPotentialKind final : public CPositionDependingPotential {
public:
    CPosDepPotentialKind(CPositionDependingPotentialsBlock& owner, std::int32_t key, const KindTraits<Lab>& traits)
        : CPositionDependingPotential(owner, key, traits.parameters), m_traits(traits)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CPositionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        if (m_traits.resets && id == CPotentialsBaseBlock::kReset) {
            ResetLab();
            return;
        }
        if (ApplyLabSetter(m_traits.setters, id, *Typed<Lab>(), *this) && m_traits.activates)
            RequestActivation();
    }

protected:
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                        const double* initialValues) override
    {
        return m_traits.make(*this, rows, columns, initialValues);
    }

private:
    const KindTraits<Lab>& m_traits;
};

using IncrDecr = KRLibs::CKR2DPositionDependingPotentialIncrDecr;
using Polynomial = KRLibs::CKR2DPositionDependingPotentialPolynomial;
using OccRates = KRLibs::CKR2DPositionDependingPotentialOccRates;
using Gaussian = KRLibs::CKR2DPositionDependingPotentialGaussian;
using Logarithmic = KRLibs::CKR2DPositionDependingPotentialLogarithmic;

constexpr KindTraits<IncrDecr>::Setter kIncrDecrSetters[] = {
    {"IncrementFactor", [](IncrDecr& lab, double v) { lab.SetIncrementFactor(v); }},
    {"DecrementFactor", [](IncrDecr& lab, double v) { lab.SetDecrementFactor(v); }},
};
const KindTraits<IncrDecr> kIncrDecr = {
    kIncrDecrParameters,
    [](const CPositionDependingPotential& kind, int rows, int columns, const double* initialValues) {
        return std::make_unique<IncrDecr>(rows, columns, kind.Value("IncrementFactor"), kind.Value("DecrementFactor"),
                                          initialValues);
    },
    kIncrDecrSetters, true, false};

constexpr KindTraits<Polynomial>::Setter kPolynomialSetters[] = {
    {"N", [](Polynomial& lab, double v) { lab.SetN(v); }},
    {"K", [](Polynomial& lab, double v) { lab.SetK(v); }},
};
const KindTraits<Polynomial> kPolynomial = {
    kPolynomialParameters,
    [](const CPositionDependingPotential& kind, int rows, int columns, const double* initialValues) {
        return std::make_unique<Polynomial>(rows, columns, kind.Value("N"), kind.Value("K"), initialValues);
    },
    kPolynomialSetters, false, false};

constexpr KindTraits<OccRates>::Setter kOccRatesSetters[] = {
    {"InPercentage", [](OccRates& lab, double v) { lab.SetInPercentage(v != 0.0); }},
    {"OnWindow", [](OccRates& lab, double v) { lab.SetOnWindow(v != 0.0); }},
    {"WindowSize", [](OccRates& lab, double v) { lab.SetWindowSize(static_cast<int>(v)); }},
};
const KindTraits<OccRates> kOccRates = {
    kOccRatesParameters,
    [](const CPositionDependingPotential& kind, int rows, int columns, const double* initialValues) {
        return std::make_unique<OccRates>(rows, columns, kind.Flag("InPercentage"), kind.Flag("OnWindow"),
                                          static_cast<int>(kind.Value("WindowSize")), initialValues);
    },
    kOccRatesSetters, true, false};

constexpr KindTraits<Gaussian>::Setter kGaussianSetters[] = {
    {"StdDevX", [](Gaussian& lab, double v) { lab.SetStandardDeviationX(v); }},
    {"StdDevY", [](Gaussian& lab, double v) { lab.SetStandardDeviationY(v); }},
    {"Rho", [](Gaussian& lab, double v) { lab.SetRho(v); }},
    {"UseCustAmpl", [](Gaussian& lab, double v) { lab.SetUseCustomAmplitude(v != 0.0); }},
    {"CustAmpl", [](Gaussian& lab, double v) { lab.SetCustomAmplitude(v); }},
};
const KindTraits<Gaussian> kGaussian = {
    kGaussianParameters,
    [](const CPositionDependingPotential& kind, int rows, int columns, const double* initialValues) {
        return std::make_unique<Gaussian>(rows, columns, kind.Value("StdDevX"), kind.Value("StdDevY"),
                                          kind.Value("Rho"), kind.Flag("UseCustAmpl"), kind.Value("CustAmpl"),
                                          initialValues);
    },
    kGaussianSetters, false, true};

constexpr KindTraits<Logarithmic>::Setter kLogarithmicSetters[] = {
    {"Amplitude", [](Logarithmic& lab, double v) { lab.SetAmplitude(v); }},
    {"A", [](Logarithmic& lab, double v) { lab.SetA(v); }},
    {"UseCustDist", [](Logarithmic& lab, double v) { lab.SetUseCustomMaxDistance(v != 0.0); }},
    {"CustDist", [](Logarithmic& lab, double v) { lab.SetCustomMaxDistance(v); }},
};
const KindTraits<Logarithmic> kLogarithmic = {
    kLogarithmicParameters,
    [](const CPositionDependingPotential& kind, int rows, int columns, const double* initialValues) {
        return std::make_unique<Logarithmic>(rows, columns, kind.Value("Amplitude"), kind.Value("A"),
                                             kind.Flag("UseCustDist"), kind.Value("CustDist"), initialValues);
    },
    kLogarithmicSetters, false, true};

template <class Lab, const KindTraits<Lab>& Traits>
std::unique_ptr<CPositionDependingPotential> Make(CPositionDependingPotentialsBlock& owner, std::int32_t key)
{
    return NewKind<CPosDepPotentialKind<Lab>, CPositionDependingPotential>(owner, key, Traits);
}

const PositionPotentialTable::Row kRows[] = {
    {0, "Linear increment/decrement", &Make<IncrDecr, kIncrDecr>},
    {1, "Polynomial", &Make<Polynomial, kPolynomial>},
    {2, "Occupation rates", &Make<OccRates, kOccRates>},
    {3, "Gaussian", &Make<Gaussian, kGaussian>},
    {4, "Logarithmic", &Make<Logarithmic, kLogarithmic>},
};

}  // namespace

std::span<const PositionPotentialTable::Row> PositionPotentialRows() { return kRows; }

CPositionDependingPotential::CPositionDependingPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key,
                                                         std::span<const PotentialParameter> parameters)
    : CPotentialKind(owner, key, parameters), m_owner(&owner)
{
}

CPositionDependingPotential::~CPositionDependingPotential() { m_lab.reset(); }

bool CPositionDependingPotential::Init(const double* initialValues)
{
    m_lab.reset();
    CallLab([&] { m_lab = MakeLab(m_owner->CellsAlongY(), m_owner->CellsAlongX(), initialValues); });
    return m_lab != nullptr;
}

bool CPositionDependingPotential::Execute()
{
    if (!m_owner || !m_lab)
        return false;
    IList* input = m_owner->GetInputList();
    const std::int32_t n = input->GetCount();
    if (n == 0)
        return false;
    const std::vector<int> cells = ListedCells(*input);
    CallLab([&] {
        if (n == 1)
            m_lab->Compute2DPotential(cells[0], cells[1]);
        else
            m_lab->Compute2DPotential(cells.data(), n);
    });
    IDatatype* output = m_owner->GetOutputMatrix();
    double* values = interface_cast<IMatrix<double>>(output)->GetData();
    CallLab([&] { m_lab->GetPotential(&values); });
    output->SetCreationTime(m_owner->Now());
    return true;
}

void CPositionDependingPotential::Done() { m_lab.reset(); }

void CPositionDependingPotential::ResetLab()
{
    IMatrix<double>* initial = m_owner->InitMatrixInUse();
    m_lab->Reset(initial ? initial->GetData() : nullptr);
}

void CPositionDependingPotential::RequestActivation() { m_owner->RequestActivation(); }

void CPositionDependingPotential::OnChangedParameter(const std::string& id) { m_values.OnChangedParameter(id); }

}  // namespace Qev
