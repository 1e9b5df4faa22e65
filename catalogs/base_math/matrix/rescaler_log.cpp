#include "catalogs/base_math/matrix/rescaler_log.h"

#include <algorithm>
#include <cmath>

namespace Qev {

using namespace math;

CRescalerLog::CRescalerLog(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({}); }

void CRescalerLog::InitSignature()
{
    const auto stored = [this](const char* id, const char* name, const char* description, std::int32_t value) {
        RegisterIntParameter(pin_info(id).name(name).description(description).design_time(true).run_time(false),
                             value);
    };
    stored("OctaveDim", "Octave dim", "The number of values in one octave", kValuesPerOctave);
    stored("OctaveNumber", "Octave number", "The number of octaves to analyse", 2 * kOctavesEachSide);
    RegisterKernelInput(pin_info("InputMatrix").name("Input Matrix").description("The input Matrix").required(true),
                        kDoubleMatrix);
    RegisterKernelInput(pin_info("Centroid").name("Centroid").description("Centroid").required(true), "double");
    SetActivatingInput("InputMatrix", true);
    SetActivatingInput("Centroid", true);
    RegisterKernelOutput(pin_info("OutMatrix").name("ciao").description("ciao"), kDoubleMatrix);
}

void CRescalerLog::CheckSignature()
{
    GetParameterDatatype<IInt>("OctaveDim");
    GetParameterDatatype<IInt>("OctaveNumber");
    GetInputSignature("InputMatrix");
    GetInputSignature("Centroid");
    GetOutputSignature("OutMatrix");
    SetActivatingInput("InputMatrix", true);
    SetActivatingInput("Centroid", true);
}

bool CRescalerLog::OnInit()
{
    try {
        m_input = GetInputDatatype<IDoubleMatrix>("InputMatrix");
        m_output = GetOutputDatatype<IDoubleMatrix>("OutMatrix");
        InitMatrix(m_output, kDoubleMatrix, {kRows, 3});
        m_centroid = GetInputDatatype<IDouble>("Centroid");
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CRescalerLog::OnExecute()
{
    const IMatrix<double>& input = MatrixView<double>(m_input);
    IMatrix<double>& output = MatrixView<double>(m_output);
    const Shape shape = ShapeOf(input);
    const double centroid = m_centroid->GetValue();
    if (shape.rows < 2 || shape.columns < 2) {
        NotifyWarning("MatrixLogarithmicRescaler: the input matrix is %dx%d; it needs at least 2 rows and 2 "
                      "columns.\n",
                      shape.rows, shape.columns);
        return false;
    }
    const double delta = input.GetValue(1, 0);
    if (!(delta > 0) || !std::isfinite(delta) || !(centroid > 0) || !std::isfinite(centroid)) {
        NotifyWarning("MatrixLogarithmicRescaler: the bin spacing (%g) and the centroid (%g) must be positive "
                      "numbers.\n",
                      delta, centroid);
        return false;
    }
    constexpr std::int32_t kMiddle = kRows / 2;
    constexpr double kD = kValuesPerOctave;
    for (double k = 0.0; k <= kOctavesEachSide * kD; k += 1.0)
        output.SetValue(static_cast<std::int32_t>(k + kMiddle), 0, std::pow(2.0, k / kD) * centroid);
    for (double k = 1.0; k <= kOctavesEachSide * kD; k += 1.0)
        output.SetValue(static_cast<std::int32_t>(kMiddle - k), 0, centroid / std::pow(2.0, k / kD));
    const double last = input.GetValue(shape.rows - 1, 0);
    // The bin at a frequency, within the input's rows (bins need not lie at j * delta).
    const auto bin = [&](double frequency) {
        const double j = std::trunc(frequency / delta);
        return static_cast<std::int32_t>(std::clamp(j, 0.0, static_cast<double>(shape.rows)));
    };
    const auto squares = [&](std::int32_t from, std::int32_t to) {
        double sum = 0.0;
        for (std::int32_t j = from; j <= to && j < shape.rows; ++j)
            sum += std::pow(input.GetValue(j, 1), 2.0);
        return sum;
    };
    for (std::int32_t i = 0; i < kRows - 1; ++i) {
        const double lo = output.GetValue(i, 0);
        const double hi = output.GetValue(i + 1, 0);
        if (hi <= last) {
            const std::int32_t s = bin(lo);
            const std::int32_t t = bin(hi);
            output.SetValue(i, 1, s <= t ? std::sqrt(squares(s, t)) : 0.0);
            output.SetValue(i, 2, s <= t ? t - s + 1 : 1);
        } else {
            output.SetValue(i, 1, std::sqrt(squares(bin(lo), shape.rows - 1)));
            for (std::int32_t r = i + 1; r < kRows; ++r)
                output.SetValue(r, 1, 0.0);
            break;
        }
    }
    Stamp(m_output);
    return true;
}

void CRescalerLog::OnDone()
{
    if (m_output)
        m_output->Done();
    m_input = nullptr;
    m_output = nullptr;
    m_centroid = nullptr;
}

}  // namespace Qev
