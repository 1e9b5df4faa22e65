#include "catalogs/base_math/scalar/signal_generator.h"

#include <limits>

#include "catalogs/base_math/matrix/matrix_block.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

constexpr std::uint32_t kFirstWaveformBitmap = 151;

}  // namespace

CSignalGenerator::CSignalGenerator(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

void CSignalGenerator::InitSignature()
{
    const auto integer = [this](const char* id, const char* name, const char* description, std::int32_t value,
                                bool runTime, std::int32_t highest = std::numeric_limits<std::int32_t>::max(),
                                EBoundedQuantity sizes = BOUNDED_NOTHING) {
        pin_info info(id);
        info.name(name).description(description).run_time(runTime);
        auto& domain = info.int_domain(true).lower_bound(1, true);
        if (highest < std::numeric_limits<std::int32_t>::max())
            domain.upper_bound(highest, true);
        if (sizes != BOUNDED_NOTHING)
            info.bounds(sizes, highest);
        RegisterIntParameter(info, value);
    };
    const auto number = [this](const char* id, const char* name, const char* description, double value) {
        RegisterDoubleParameter(pin_info(id).name(name).description(description).run_time(true), value);
    };
    integer("SamplingFrequency", "Sampling Frequency", "Sampling frequency of the generated signal.",
            kDefaultSamplingFrequency, false);
    integer("SignalFrequency", "Signal Frequency", "Signal frequency of the generated signal.",
            kDefaultSignalFrequency, true);
    number("SignalPhase", "Signal Phase", "Signal phase of the generated signal.", kDefaultPhase);
    number("SignalOffset", "Signal Offset", "Signal offset of the generated signal.", kDefaultOffset);
    number("SignalAmplitude", "Signal Amplitude", "Signal amplitude of the generated signal.", kDefaultAmplitude);
    pin_info output("OutputType");
    output.name("Output Type").description("Output type of the generated signal.").run_time(false);
    output.combo({"Double", "Double Matrix [1xN]", "Double Matrix [Nx1]"}, true, true);
    RegisterIntParameter(output, kDouble);
    pin_info waveform("WaveformType");
    waveform.name("Waveform Type").description("Waveform type of the generated signal.").run_time(false);
    waveform.combo({"Zero", "Constant", "Sine", "Cosine", "Square", "Triangle", "SawTooth"}, true, true);
    RegisterIntParameter(waveform, kSine);
    integer("BufferSize", "Buffer Size", "Size of the waveform signal buffer", kDefaultBufferSize, false,
            limits::kMaxWindowLength, BOUNDED_MEMORY);
    DeclareOutput(kDouble);
    TakeParameters();
    NewWaveform(m_waveform->GetValue());
    PushParameters();
}

void CSignalGenerator::TakeParameters()
{
    m_samplingFrequency = GetParameterDatatype<IInt>("SamplingFrequency");
    m_signalFrequency = GetParameterDatatype<IInt>("SignalFrequency");
    m_phase = GetParameterDatatype<IDouble>("SignalPhase");
    m_offset = GetParameterDatatype<IDouble>("SignalOffset");
    m_amplitude = GetParameterDatatype<IDouble>("SignalAmplitude");
    m_outputType = GetParameterDatatype<IInt>("OutputType");
    m_waveform = GetParameterDatatype<IInt>("WaveformType");
    m_bufferSize = GetParameterDatatype<IInt>("BufferSize");
}

void CSignalGenerator::CheckSignature()
{
    TakeParameters();
    // A stored waveform outside the table (a patch file may hold no domain for
    // it): the block is declared afresh.
    if (m_waveform->GetValue() < kZero || m_waveform->GetValue() > kSawTooth)
        throw CLogicExceptionImpl("The stored waveform type %d is not one of the table.\n", m_waveform->GetValue());
    NewWaveform(m_waveform->GetValue());
    PushParameters();
}

void CSignalGenerator::DeclareOutput(std::int32_t type)
{
    RegisterKernelOutput(
        pin_info("OutputSignal").name("Output Signal").description("Output of the signal generator."),
        type == kDouble ? "double" : math::kDoubleMatrix);
}

void CSignalGenerator::NewWaveform(std::int32_t waveform)
{
    using namespace KRLibs;
    std::unique_ptr<CKRSignalGeneratorBase> created;
    switch (waveform) {
    case kZero: created = std::make_unique<CKRSignalGeneratorZero>(); break;
    case kConstant: created = std::make_unique<CKRSignalGeneratorConstant>(); break;
    case kSine: created = std::make_unique<CKRSignalGeneratorSine>(); break;
    case kCosine: created = std::make_unique<CKRSignalGeneratorCosine>(); break;
    case kSquare: created = std::make_unique<CKRSignalGeneratorSquare>(); break;
    case kTriangle: created = std::make_unique<CKRSignalGeneratorTriangle>(); break;
    case kSawTooth: created = std::make_unique<CKRSignalGeneratorSawtooth>(); break;
    default: NotifyWarning("CSignalGenerator::New-Waveform::Waveform::default\n"); return;
    }
    m_generator = std::move(created);
    SetBlockBitmap(kFirstWaveformBitmap + static_cast<std::uint32_t>(waveform));
    NotifyBitmapChanged();
}

void CSignalGenerator::PushParameters()
{
    KRLibs::CKRSignalGeneratorBase& g = *m_generator;
    g.SetSamplingFrequency(m_samplingFrequency->GetValue());
    g.SetSignalFrequency(m_signalFrequency->GetValue());
    g.SetPhase(m_phase->GetValue());
    g.SetOffset(m_offset->GetValue());
    g.SetAmplitude(m_amplitude->GetValue());
    g.SetOutputType(m_outputType->GetValue());
    g.SetWaveformType(m_waveform->GetValue());
    g.SetBufferSize(m_bufferSize->GetValue());
}

void CSignalGenerator::ComputeWaveform(std::int32_t waveform)
{
    using namespace KRLibs;
    KRLibs::CKRSignalGeneratorBase* g = m_generator.get();
    switch (waveform) {
    case kZero: static_cast<CKRSignalGeneratorZero*>(g)->Compute(); break;
    case kConstant: static_cast<CKRSignalGeneratorConstant*>(g)->Compute(); break;
    case kSine: static_cast<CKRSignalGeneratorSine*>(g)->Compute(); break;
    case kCosine: static_cast<CKRSignalGeneratorCosine*>(g)->Compute(); break;
    case kSquare: static_cast<CKRSignalGeneratorSquare*>(g)->Compute(); break;
    case kTriangle: static_cast<CKRSignalGeneratorTriangle*>(g)->Compute(); break;
    case kSawTooth: static_cast<CKRSignalGeneratorSawtooth*>(g)->Compute(); break;
    default: NotifyWarning("CSignalGenerator::Generator-Computes::Waveform::default\n"); break;
    }
}

bool CSignalGenerator::OnChangingParameter(const std::string& id, IDatatype* value)
{
    // A cycle needs at least one sample: 1 <= signal frequency <= sampling frequency.
    const auto* proposed = dynamic_cast<IInt*>(value);
    if (id == "SignalFrequency" && proposed)
        return proposed->GetValue() <= m_samplingFrequency->GetValue();
    if (id == "SamplingFrequency" && proposed)
        return proposed->GetValue() >= m_signalFrequency->GetValue();
    return true;
}

void CSignalGenerator::OnChangedParameter(const std::string& id)
{
    try {
        const std::lock_guard lock(m_generatorMutex);
        KRLibs::CKRSignalGeneratorBase& g = *m_generator;
        const std::int32_t waveform = m_waveform->GetValue();
        if (id == "SamplingFrequency") {
            g.SetSamplingFrequency(m_samplingFrequency->GetValue());
            g.InitTable();
        } else if (id == "SignalFrequency") {
            g.SetSignalFrequency(m_signalFrequency->GetValue());
            g.InitTable();
            ComputeWaveform(waveform);
        } else if (id == "SignalPhase") {
            g.SetPhase(m_phase->GetValue());
            ComputeWaveform(waveform);
        } else if (id == "SignalOffset") {
            g.SetOffset(m_offset->GetValue());
            ComputeWaveform(waveform);
        } else if (id == "SignalAmplitude") {
            g.SetAmplitude(m_amplitude->GetValue());
            ComputeWaveform(waveform);
        } else if (id == "OutputType") {
            const std::int32_t type = m_outputType->GetValue();
            g.SetOutputType(type);
            if (type < kDouble || type > kColumn) {
                NotifyWarning("CSignalGenerator::CheckSignature::WaveformType::default\n");
                return;
            }
            Signature().RemoveOutput("OutputSignal");
            DeclareOutput(type);
            FireSignatureChanged();
        } else if (id == "WaveformType") {
            NewWaveform(waveform);
            PushParameters();
            m_generator->InitTable();
            ComputeWaveform(waveform);
        } else if (id == "BufferSize") {
            g.SetBufferSize(m_bufferSize->GetValue());
            g.InitTable();
            ComputeWaveform(waveform);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CSignalGenerator::OnInit()
{
    try {
        m_waveform = GetParameterDatatype<IInt>("WaveformType");
        const std::int32_t sampling = m_samplingFrequency->GetValue();
        const std::int32_t signal = m_signalFrequency->GetValue();
        const std::int32_t size = m_bufferSize->GetValue();
        // A patch file can hold values that the parameters' domains refuse.
        if (signal < 1 || signal > sampling) {
            NotifyError("CSignalGenerator::Init: the signal frequency %d is not between 1 and the sampling "
                        "frequency %d\n",
                        signal, sampling);
            return false;
        }
        if (size < 1) {
            NotifyError("CSignalGenerator::Init: the buffer size %d is less than 1\n", size);
            return false;
        }
        if (size > limits::kMaxWindowLength) {
            NotifyError("CSignalGenerator::Init: %s\n",
                        limits::PastLimitText("the buffer size", size, limits::kMaxWindowLength).c_str());
            return false;
        }
        const std::lock_guard lock(m_generatorMutex);
        m_buffer.assign(static_cast<std::size_t>(size), 0.0);
        m_generator->outputBuffer = m_buffer.data();
        switch (m_outputType->GetValue()) {
        case kDouble: m_single = GetOutputDatatype<IDouble>("OutputSignal"); break;
        case kRow:
        case kColumn: {
            m_matrixDatatype = GetOutputDatatype<IDoubleMatrix>("OutputSignal");
            counted<IMatrixInitInfo> info = NewInitInfo<IMatrixInitInfo>(math::kKernel, math::kDoubleMatrix);
            const bool row = m_outputType->GetValue() == kRow;
            info->rows = row ? 1 : size;
            info->columns = row ? size : 1;
            m_matrixDatatype->Init(info.get());
            m_matrix = &math::MatrixView<double>(m_matrixDatatype);
            break;
        }
        default: NotifyWarning("CSignalGenerator::Init::Output-type::default\n"); break;
        }
        PushParameters();
        m_generator->InitTable();
        ComputeWaveform(m_waveform->GetValue());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CSignalGenerator::OnExecute()
{
    try {
        const std::lock_guard lock(m_generatorMutex);
        const std::int32_t type = m_outputType->GetValue();
        if (type == kDouble && m_single) {
            m_generator->GetSamples(m_buffer.data(), 1);
            m_single->SetValue(m_buffer[0]);
            Stamp(m_single);
        } else if ((type == kRow || type == kColumn) && m_matrix) {
            m_generator->GetSamples(m_matrix->GetData(), m_matrix->GetRows() * m_matrix->GetCols());
            Stamp(m_matrixDatatype);
        } else {
            NotifyWarning("CSignalGenerator::Execute::Buffer-Size::default\n");
            NotifyWarning("CSignalGenerator::Execute::OutputType::default\n");
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CSignalGenerator::OnDone()
{
    const std::lock_guard lock(m_generatorMutex);
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_generator->outputBuffer = nullptr;
    m_generator->FreeTable();
    m_single = nullptr;
    m_matrixDatatype = nullptr;
    m_matrix = nullptr;
}

}  // namespace Qev
