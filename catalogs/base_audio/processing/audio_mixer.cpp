#include "catalogs/base_audio/processing/audio_mixer.h"

#include "catalogs/base_audio/base_audio_messages.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"

namespace Qev {

namespace {
constexpr const char* kMatrix = "matrix-mixing";
constexpr const char* kOutput = "output_sample";
constexpr const char* kInput = "input_audio_stream";

using namespace base_audio;
}  // namespace

CAudioMixingChannels::CAudioMixingChannels(const OBJECT_CREATIONCTX* context) : CMixingModesBlock(context)
{
    ActivateOn({kInput});
}

void CAudioMixingChannels::InitSignature()
{
    m_matrix = RegisterMixingMatrix(
        kMatrix, pin_info(kMatrix).name(IDS_MIXING_MATRIX).description(IDS_MIXING_MATRIX_DESCRIPTION));
    RegisterMixingModes();
    RegisterOutput(pin_info(kOutput).name(IDS_MIXING_OUTPUT).description(IDS_MIXING_OUTPUT_DESCRIPTION).audio_buffer_type());
    RegisterInput(
        pin_info(kInput).name(IDS_MIXING_INPUT).description(IDS_MIXING_INPUT).audio_buffer_type().required(true));
}

void CAudioMixingChannels::CheckSignature()
{
    GetOutputSignature(kOutput);
    GetInputSignature(kInput);
    m_matrix = GetParameterDatatype<IDoubleMatrix>(kMatrix);
    TakeMixingModes();
}

void CAudioMixingChannels::DoneSignature()
{
    m_matrix = nullptr;
    ForgetMixingModes();
}

bool CAudioMixingChannels::OnInit()
{
    OnDone();
    return PostingErrors(
        *this,
        [&] {
            m_input = GetInputDatatype<IAudioBuffer>(kInput);
            m_output = GetOutputDatatype<IAudioBuffer>(kOutput);
            const auto& input = *interface_cast<IAudioBufferInitInfo>(m_input->GetInitInfo());
            counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
            info->SetChannels(Cells(m_matrix).GetCols());
            info->SetSamplesPerChannel(input.GetSamplesPerChannel());
            info->SetSamplingRate(input.GetSamplingRate());
            if (info->GetChannels() == 0)
                throw CLogicExceptionImpl("%s", LoadResourceString(IDS_MIXING_NO_COLUMN).c_str());
            m_output->Done();
            m_output->Init(info.get());
            m_gains.reset(CloneDatatype(GetKernelServices(), m_matrix));
            m_target = &Cells(m_matrix);
            m_gainCells = &Cells(m_gains.get());
            m_smoothing = Smoothed();
            return true;
        },
        false);
}

bool CAudioMixingChannels::OnExecute()
{
    return PostingErrors(
        *this,
        [&] {
            const IMatrix<double>& target = *m_target;
            IMatrix<double>& gains = *m_gainCells;
            // The matrix's size is fixed while running: the gains keep it.
            const std::int32_t rows = gains.GetRows();
            const std::int32_t columns = gains.GetCols();
            if (target.GetRows() != rows || target.GetCols() != columns)
                return true;
            if (Smoothed()) {
                m_smoothing = true;
                m_output->MixSmoothed(m_input, target.GetData(), gains.GetData(), rows, columns,
                                      UpStep(), DownStep());
            } else {
                if (m_smoothing) {
                    CopyDatatype(m_gains.get(), m_matrix);
                    m_smoothing = false;
                }
                m_output->Mix(m_input, target.GetData(), rows, columns);
            }
            CopyTimeAttributes(m_output, m_input, Now());
            return true;
        },
        true);
}

void CAudioMixingChannels::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_target = nullptr;
    m_gainCells = nullptr;
}

}  // namespace Qev
