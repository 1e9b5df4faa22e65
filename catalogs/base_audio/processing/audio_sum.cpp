#include "catalogs/base_audio/processing/audio_sum.h"

#include <algorithm>

#include "common/primitives/arith.h"
#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input sound buffer";
constexpr const char* kValue = "input value";
constexpr const char* kOutput = "output sound buffer";
constexpr const char* kOperation = "Type of operation";

using namespace base_audio;

// The picture of an operation (none for a value outside the combo).
std::uint32_t BitmapOf(std::int32_t operation)
{
    switch (operation) {
    case CAudioSum::kSum:
        return CAudioSum::kSumBitmap;
    case CAudioSum::kSubtract:
    case CAudioSum::kReverseSubtract:
        return CAudioSum::kSubtractBitmap;
    case CAudioSum::kMultiply:
        return CAudioSum::kMultiplyBitmap;
    case CAudioSum::kDivide:
        return CAudioSum::kDivideBitmap;
    default:
        return 0;
    }
}
}  // namespace

CAudioSum::CAudioSum(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput, kValue});
}

void CAudioSum::Declare()
{
    RegisterInput(pin_info(kInput)
                      .name("Input Audio Buffer")
                      .description("This is the audio buffer that must be elaborate")
                      .audio_buffer_type()
                      .required(true));
    RegisterKernelInput(
        pin_info(kValue).name("Const").description("This is the constant value of the operation").required(true),
        "double");
    RegisterOutput(
        pin_info(kOutput).name("Output Audio Buffer").description("Audio buffer after math operation").audio_buffer_type());
    pin_info operation(kOperation);
    operation.name("Type")
        .description("Type of math operation. The block sum, subtract, multiply or divide the audio buffer to a double "
                     "value. If RevSub in selected then the audio buffer is subtracted form the double value")
        .design_time(true)
        .run_time(true);
    operation.combo({"Sum", "Buffer sub const", "Const sub Buffer", "Mul", "Div"}, true, false);
    operation.int_domain(false).lower_bound(kSum, true).upper_bound(kDivide, true);
    m_operation = RegisterIntParameter(operation, kDefaultOperation);
}

void CAudioSum::InitSignature()
{
    DeclareRetryingOnce(*this, [this] { Declare(); });
}

// A stored signature without one of the pins or parameters throws here: the
// block base declares it afresh with the stored values and says so.
void CAudioSum::CheckSignature()
{
    GetInputSignature(kInput);
    GetInputSignature(kValue);
    GetOutputSignature(kOutput);
    m_operation = GetParameterDatatype<IInt>(kOperation);
}

void CAudioSum::OnChangedParameter(const std::string& id)
{
    if (id != kOperation)
        return;
    try {
        m_operation = GetParameterDatatype<IInt>(kOperation);
        if (const std::uint32_t bitmap = BitmapOf(m_operation->GetValue()))
            ShowBitmap(*this, bitmap);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CAudioSum::OnInit()
{
    OnDone();
    try {
        m_input = GetInputDatatype<IAudioBuffer>(kInput);
        m_value = GetInputDatatype<IDouble>(kValue);
        m_inputSeries = interface_cast<ITimeSeries>(m_input);
        m_format = {m_inputSeries->GetNumChannels(), m_inputSeries->GetNumSamples()};
        counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        info->SetSamplingRate(m_inputSeries->GetSamplingRate());
        info->SetSamplesPerChannel(m_format.samples);
        info->SetChannels(m_format.channels);
        m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
        m_output->Done();
        m_output->Init(info.get());
        m_outputSeries = interface_cast<ITimeSeries>(m_output);
        m_operation = GetParameterDatatype<IInt>(kOperation);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CAudioSum::OnExecute()
{
    try {
        if (!KeepsFormat(*this, *m_inputSeries, m_format))
            return true;
        const double c = m_value->GetValue();
        const std::int32_t operation = m_operation->GetValue();
        const std::int32_t n = m_format.samples;
        for (std::int32_t ch = 0; ch < m_format.channels; ++ch) {
            const double* x = m_inputSeries->GetChannelData(ch);
            double* y = m_outputSeries->GetChannelData(ch);
            prim::Status status = prim::Status::Ok;
            switch (operation) {
            case kSum:
                status = prim::vadd_c(x, c, y, n);
                break;
            case kSubtract:
                status = prim::vsub_c(x, c, y, n);
                break;
            case kReverseSubtract:
                status = prim::vsub_c_rev(x, c, y, n);
                break;
            case kMultiply:
                status = prim::vmul_c(x, c, y, n);
                break;
            case kDivide:
                if (c == 0.0) {
                    NotifyWarning("Division by zero");
                    std::fill_n(y, n, 0.0);
                } else {
                    status = prim::vdiv_c(x, c, y, n);
                }
                break;
            default:
                break;
            }
            if (status != prim::Status::Ok) {
                NotifyDebug("%s", CIppExceptionImpl(status).GetDescription());
                return false;
            }
        }
        m_output->SetCreationTime(Now());
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CAudioSum::OnDone()
{
    m_input = nullptr;
    m_value = nullptr;
    m_output = nullptr;
    m_inputSeries = nullptr;
    m_outputSeries = nullptr;
    m_format = {};
}

}  // namespace Qev
