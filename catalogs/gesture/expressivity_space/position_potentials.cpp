#include "catalogs/gesture/expressivity_space/position_potentials.h"

#include <charconv>
#include <new>
#include <string_view>

#include "catalogs/gesture/expressivity_space/position_depending_potentials.h"
#include "catalogs/gesture/library/position_potential_gaussian.h"
#include "catalogs/gesture/library/position_potential_incr_decr.h"
#include "catalogs/gesture/library/position_potential_logarithmic.h"
#include "catalogs/gesture/library/position_potential_occ_rates.h"
#include "catalogs/gesture/library/position_potential_polynomial.h"
#include "kernel/datatypes/number_texts.h"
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
     .description = "If set to true, occupation rates are expressed in percentage, i.e., as numbers in the range "
                    "[0, 100]; otherwise they are normalized, i.e., they are expressed as numbers in the range "
                    "[0, 1]. The default value is false. ",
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

class CIncrDecrPosDepPotential final : public CPositionDependingPotential {
public:
    CIncrDecrPosDepPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key)
        : CPositionDependingPotential(owner, key, kIncrDecrParameters)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CPositionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        auto* lab = Typed<KRLibs::CKR2DPositionDependingPotentialIncrDecr>();
        if (id == "IncrementFactor")
            lab->SetIncrementFactor(Value("IncrementFactor"));
        else if (id == "DecrementFactor")
            lab->SetDecrementFactor(Value("DecrementFactor"));
        else if (id == CPotentialsBaseBlock::kReset)
            ResetLab();
    }

protected:
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                        const double* initialValues) override
    {
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialIncrDecr>(
            rows, columns, Value("IncrementFactor"), Value("DecrementFactor"), initialValues);
    }
};

class CPolynomialPosDepPotential final : public CPositionDependingPotential {
public:
    CPolynomialPosDepPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key)
        : CPositionDependingPotential(owner, key, kPolynomialParameters)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CPositionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        auto* lab = Typed<KRLibs::CKR2DPositionDependingPotentialPolynomial>();
        if (id == "N")
            lab->SetN(Value("N"));
        else if (id == "K")
            lab->SetK(Value("K"));
    }

protected:
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                        const double* initialValues) override
    {
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialPolynomial>(rows, columns, Value("N"),
                                                                                   Value("K"), initialValues);
    }
};

class COccRatesPosDepPotential final : public CPositionDependingPotential {
public:
    COccRatesPosDepPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key)
        : CPositionDependingPotential(owner, key, kOccRatesParameters)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CPositionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        auto* lab = Typed<KRLibs::CKR2DPositionDependingPotentialOccRates>();
        if (id == "InPercentage")
            lab->SetInPercentage(Flag("InPercentage"));
        else if (id == "OnWindow")
            lab->SetOnWindow(Flag("OnWindow"));
        else if (id == "WindowSize")
            CallLab([&] { lab->SetWindowSize(static_cast<int>(Value("WindowSize"))); });
        else if (id == CPotentialsBaseBlock::kReset)
            ResetLab();
    }

protected:
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                        const double* initialValues) override
    {
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialOccRates>(
            rows, columns, Flag("InPercentage"), Flag("OnWindow"), static_cast<int>(Value("WindowSize")),
            initialValues);
    }
};

class CGaussianPosDepPotential final : public CPositionDependingPotential {
public:
    CGaussianPosDepPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key)
        : CPositionDependingPotential(owner, key, kGaussianParameters)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CPositionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        auto* lab = Typed<KRLibs::CKR2DPositionDependingPotentialGaussian>();
        if (id == "StdDevX")
            CallLab([&] { lab->SetStandardDeviationX(Value("StdDevX")); });
        else if (id == "StdDevY")
            CallLab([&] { lab->SetStandardDeviationY(Value("StdDevY")); });
        else if (id == "Rho")
            CallLab([&] { lab->SetRho(Value("Rho")); });
        else if (id == "CustAmpl")
            CallLab([&] { lab->SetCustomAmplitude(Value("CustAmpl")); });
        else if (id == "UseCustAmpl")
            lab->SetUseCustomAmplitude(Flag("UseCustAmpl"));
        else
            return;
        RequestActivation();
    }

protected:
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                        const double* initialValues) override
    {
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialGaussian>(
            rows, columns, Value("StdDevX"), Value("StdDevY"), Value("Rho"), Flag("UseCustAmpl"), Value("CustAmpl"),
            initialValues);
    }
};

class CLogarithmicPosDepPotential final : public CPositionDependingPotential {
public:
    CLogarithmicPosDepPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key)
        : CPositionDependingPotential(owner, key, kLogarithmicParameters)
    {
    }
    void OnChangedParameter(const std::string& id) override
    {
        CPositionDependingPotential::OnChangedParameter(id);
        if (!m_lab)
            return;
        auto* lab = Typed<KRLibs::CKR2DPositionDependingPotentialLogarithmic>();
        if (id == "Amplitude")
            CallLab([&] { lab->SetAmplitude(Value("Amplitude")); });
        else if (id == "A")
            CallLab([&] { lab->SetA(Value("A")); });
        else if (id == "CustDist")
            CallLab([&] { lab->SetCustomMaxDistance(Value("CustDist")); });
        else if (id == "UseCustDist")
            lab->SetUseCustomMaxDistance(Flag("UseCustDist"));
        else
            return;
        RequestActivation();
    }

protected:
    std::unique_ptr<KRLibs::IKR2DPositionDependingPotential> MakeLab(std::int32_t rows, std::int32_t columns,
                                                                        const double* initialValues) override
    {
        return std::make_unique<KRLibs::CKR2DPositionDependingPotentialLogarithmic>(
            rows, columns, Value("Amplitude"), Value("A"), Flag("UseCustDist"), Value("CustDist"), initialValues);
    }
};

template <class Kind>
std::unique_ptr<CPositionDependingPotential> Make(CPositionDependingPotentialsBlock& owner, std::int32_t key)
{
    try {
        return std::make_unique<Kind>(owner, key);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    }
}

const PositionPotentialTable::Row kRows[] = {
    {0, "Linear increment/decrement", &Make<CIncrDecrPosDepPotential>},
    {1, "Polynomial", &Make<CPolynomialPosDepPotential>},
    {2, "Occupation rates", &Make<COccRatesPosDepPotential>},
    {3, "Gaussian", &Make<CGaussianPosDepPotential>},
    {4, "Logarithmic", &Make<CLogarithmicPosDepPotential>},
};

// One field of a kind's text, read without a locale: an int, or a real
// number at single precision.
bool ReadField(std::string_view token, bool integer, double& value)
{
    const char* end = token.data() + token.size();
    if (integer) {
        std::int32_t n = 0;
        const auto [at, error] = std::from_chars(token.data(), end, n);
        value = n;
        return error == std::errc() && at == end;
    }
    float x = 0;
    const auto [at, error] = std::from_chars(token.data(), end, x);
    value = x;
    return error == std::errc() && at == end;
}

}  // namespace

std::span<const PositionPotentialTable::Row> PositionPotentialRows() { return kRows; }

CPositionDependingPotential::CPositionDependingPotential(CPositionDependingPotentialsBlock& owner, std::int32_t key,
                                                         std::span<const PotentialParameter> parameters)
    : m_owner(&owner), m_key(key), m_parameters(parameters), m_bound(parameters.size(), nullptr)
{
}

CPositionDependingPotential::~CPositionDependingPotential() { m_lab.reset(); }

void CPositionDependingPotential::InitSignature()
{
    if (!m_owner)
        return;
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const PotentialParameter& p = m_parameters[i];
        pin_info info(p.id);
        info.name(p.name).description(p.description).enabled(p.enabledBy == nullptr);
        if (p.type == Type::Double && (p.hasLower || p.hasUpper)) {
            auto& domain = info.double_domain(true);
            if (p.hasLower)
                domain.lower_bound(p.lower, p.lowerInclusive);
            if (p.hasUpper)
                domain.upper_bound(p.upper, p.upperInclusive);
        } else if (p.type == Type::Int && (p.hasLower || p.hasUpper)) {
            auto& domain = info.int_domain(true);
            if (p.hasLower)
                domain.lower_bound(static_cast<std::int32_t>(p.lower), p.lowerInclusive);
            if (p.hasUpper)
                domain.upper_bound(static_cast<std::int32_t>(p.upper), p.upperInclusive);
        }
        if (p.type == Type::Double)
            m_bound[i] = m_owner->RegisterDoubleParameter(info, p.defaultValue);
        else if (p.type == Type::Bool)
            m_bound[i] = m_owner->RegisterBoolParameter(info, p.defaultValue != 0.0);
        else
            m_bound[i] = m_owner->RegisterIntParameter(info, static_cast<std::int32_t>(p.defaultValue));
    }
}

void CPositionDependingPotential::CheckSignature()
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const PotentialParameter& p = m_parameters[i];
        if (p.type == Type::Double)
            m_bound[i] = m_owner->GetParameterDatatype<IDouble>(p.id);
        else if (p.type == Type::Bool)
            m_bound[i] = m_owner->GetParameterDatatype<IBool>(p.id);
        else
            m_bound[i] = m_owner->GetParameterDatatype<IInt>(p.id);
    }
}

void CPositionDependingPotential::DoneSignature() { std::fill(m_bound.begin(), m_bound.end(), nullptr); }

void CPositionDependingPotential::RemoveParameters()
{
    for (const PotentialParameter& p : m_parameters)
        m_owner->RemoveParameter(p.id);
    std::fill(m_bound.begin(), m_bound.end(), nullptr);
}

double CPositionDependingPotential::Value(const char* id) const
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (std::string_view(m_parameters[i].id) != id)
            continue;
        IDatatype* bound = m_bound[i];
        switch (m_parameters[i].type) {
        case Type::Double:
            return interface_cast<IDouble>(bound)->GetValue();
        case Type::Bool:
            return interface_cast<IBool>(bound)->GetValue() ? 1.0 : 0.0;
        case Type::Int:
            return interface_cast<IInt>(bound)->GetValue();
        }
    }
    throw CLogicExceptionImpl();
}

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
    std::vector<int> cells;
    cells.reserve(2 * static_cast<std::size_t>(n));
    {
        const counted<IList::iterator> end(input->End());
        for (const counted<IList::iterator> at(input->Begin()); !at->IsEqual(end.get()); at->Next()) {
            const auto* cell = interface_cast<IMatrix<std::int32_t>>(at->Get());
            if (cell->GetRows() * cell->GetCols() < 2)
                throw CCastExceptionImpl();
            const std::int32_t* values = cell->GetData();
            cells.push_back(values[0]);
            cells.push_back(values[1]);
        }
    }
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

void CPositionDependingPotential::OnChangedParameter(const std::string& id)
{
    for (const PotentialParameter& p : m_parameters)
        if (p.enabledBy && id == p.enabledBy)
            m_owner->EnableParameter(p.id, Flag(p.enabledBy));
}

std::string CPositionDependingPotential::GetParametersAsText() const
{
    std::string text;
    for (const PotentialParameter& p : m_parameters) {
        const double value = Value(p.id);
        text += ' ';
        text += p.type == Type::Double ? datatypes::FormatFixed(static_cast<float>(value), 6)
                                       : datatypes::FormatInt(static_cast<std::int64_t>(value));
    }
    return text;
}

bool CPositionDependingPotential::SetParametersFromText(const std::string& text)
{
    std::vector<double> values;
    if (text != CPositionDependingPotentialsBlock::kNotAvailable) {
        std::string_view rest = text;
        for (const PotentialParameter& p : m_parameters) {
            rest = datatypes::TrimSpaces(rest);
            const std::size_t blank = rest.find_first_of(" \t\r\n");
            const std::string_view token = rest.substr(0, blank);
            double value = 0.0;
            if (token.empty() || !ReadField(token, p.type != Type::Double, value))
                break;
            values.push_back(value);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
        }
    }
    const bool parsed = values.size() == m_parameters.size();
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const PotentialParameter& p = m_parameters[i];
        const double value = parsed ? values[i] : static_cast<double>(static_cast<float>(p.defaultValue));
        if (p.type == Type::Double)
            interface_cast<IDouble>(m_bound[i])->SetValue(value);
        else if (p.type == Type::Bool)
            interface_cast<IBool>(m_bound[i])->SetValue(value != 0.0);
        else
            interface_cast<IInt>(m_bound[i])->SetValue(static_cast<std::int32_t>(value));
    }
    for (const PotentialParameter& p : m_parameters)
        if (p.enabledBy)
            m_owner->GetParameterSignature(p.id)->SetEnabled(Flag(p.enabledBy));
    return true;
}

}  // namespace Qev
