#include "catalogs/convolution/cross_correlation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "catalogs/convolution/convolution_messages.h"
#include "common/base/win32.h"
#include "common/files/files.h"
#include "common/primitives/signal.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/pin_info.h"
#include "qev/IStringDatatypes.h"
#include "sdk/ipp_exception.h"

namespace Qev {

namespace {
constexpr const char* kFileName = "reference_filename";
constexpr const char* kLearning = "learning_mode";
constexpr const char* kInput = "input_buffer";
constexpr const char* kOutput = "correlation_index";

using namespace convolution;
}  // namespace

CCrossCorrelation::CCrossCorrelation(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CCrossCorrelation::InitSignature()
{
    pin_info file(kFileName);
    file.name(IDS_FILENAME).description(IDS_FILENAME_DESCRIPTION).design_time(true).run_time(false);
    file.filename(true).filter(IDS_IR_FILTER).save_mode(false);
    m_fileName = RegisterStringParameter(file, "");
    m_learning = RegisterBoolParameter(
        pin_info(kLearning).name(IDS_LEARNING_MODE).description(IDS_LEARNING_MODE_DESCRIPTION), kDefaultLearning);
    pin_info input(kInput);
    input.name(IDS_INPUT_BUFFER).description(IDS_INPUT_BUFFER_DESCRIPTION).required(true);
    input.required_interfaces(false).add("kernel", "static_time_series");
    RegisterKernelInput(input, "generic_datatype");
    RegisterOutput(kOutput, IDS_CORRELATION, IDS_CORRELATION_DESCRIPTION, "kernel", "double");
}

void CCrossCorrelation::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>(kFileName);
    m_learning = GetParameterDatatype<IBool>(kLearning);
    const IInputPinSignature* input = GetInputSignature(kInput);
    if (!input->GetRequiredInterfaces() || input->GetRequiredInterfaces()->GetCount() < 1)
        throw CLogicExceptionImpl("The stored input \"%s\" requires no interface.\n", kInput);
    GetOutputSignature(kOutput);
}

void CCrossCorrelation::DoneSignature()
{
    m_fileName = nullptr;
    m_learning = nullptr;
}

bool CCrossCorrelation::OnInit()
{
    m_input = GetInputDatatype<ITimeSeries>(kInput);
    m_output = GetOutputDatatype<IDouble>(kOutput);
    if (m_input->GetNumChannels() > 1) {
        NotifyError("%s", LoadResourceString(IDS_ONE_CHANNEL_ONLY).c_str());
        return false;
    }
    m_learned = false;
    m_hasReference = false;
    m_reference.clear();
    m_values.assign(kLags, 0.0);
    const std::string path = m_fileName->GetValue();
    if (!path.empty())
        LoadReference(path.c_str());
    return true;
}

void CCrossCorrelation::LoadReference(const char* path)
{
    // Not an error: the block runs without a reference until it learns one.
    std::string bytes;
    if (!tqc::ReadRegularFile(path, bytes, static_cast<std::uint64_t>(kMemoryBudgetBytes))) {
        if (GetLastError() == ERROR_FILE_TOO_LARGE)
            NotifyWarning("The reference file \"%s\" is larger than %lld bytes: no correlation is output until a "
                          "reference is learned.\n",
                          path, static_cast<long long>(kMemoryBudgetBytes));
        else
            NotifyWarning("The reference file \"%s\" cannot be read (a regular file is needed): no correlation is "
                          "output until a reference is learned.\n",
                          path);
        return;
    }
    // A trailing part of a value is no sample.
    m_reference.resize(bytes.size() / sizeof(double));
    std::memcpy(m_reference.data(), bytes.data(), m_reference.size() * sizeof(double));
    m_hasReference = !m_reference.empty();
}

bool CCrossCorrelation::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            Correlate();
            return true;
        },
        true);
}

void CCrossCorrelation::Correlate()
{
    const std::int32_t n = m_input->GetNumSamples();
    const double* x = m_input->GetChannelData(0);
    if (m_hasReference && n > 0) {
        CheckIppStatus(prim::cross_corr(m_reference.data(), static_cast<int>(m_reference.size()), x, n,
                                        m_values.data(), kLags, kLowestLag));
        const double best = *std::max_element(m_values.begin(), m_values.end());
        if (best > -kBound && best < kBound) {
            m_output->SetValue(best);
            Stamp(m_output);
        }
    }
    // The comparison above used the reference as it was before this buffer.
    if (m_learning->GetValue()) {
        m_reference.assign(x, x + n);
        m_hasReference = n > 0;
        m_learned = true;
    }
}

void CCrossCorrelation::OnDone()
{
    const std::string path = m_fileName ? m_fileName->GetValue() : "";
    if (m_learned && m_hasReference && !path.empty() &&
        !tqc::ReplaceFileFromMem(m_reference.data(), m_reference.size() * sizeof(double), path.c_str()))
        NotifyError("The learned reference could not be saved to \"%s\": %s.\n", path.c_str(), std::strerror(errno));
    m_reference = {};
    m_values = {};
    m_hasReference = false;
    m_learned = false;
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
