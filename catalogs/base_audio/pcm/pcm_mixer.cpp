#include "catalogs/base_audio/pcm/pcm_mixer.h"

#include <algorithm>

#include "catalogs/base_audio/processing/audio_block.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IInitInfos.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input";
constexpr const char* kMatrix = "pan_pot_matrix";
constexpr const char* kExport = "export_matrix";
constexpr const char* kOutput = "output";
constexpr const char* kExported = "exported_pan_pot_matrix";

using namespace base_audio;
}  // namespace

CPCMAudioMixer::CPCMAudioMixer(const OBJECT_CREATIONCTX* context) : CMixingModesBlock(context)
{
    ActivateOn({kInput});
}

void CPCMAudioMixer::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name("Input")
                      .description("PCM audio stream to be mixed")
                      .pcm_audio_buffer_type()
                      .required(true));
    m_matrix = RegisterMixingMatrix(
        kMatrix, pin_info(kMatrix)
                     .name("PanPot matrix")
                     .description("Matrix of the panoramic potentiometer, i.e., the mixing matrix. The number of rows "
                                  "must be equal to the number of input channels, whereas the number of columns "
                                  "determines the number of output channels"));
    RegisterMixingModes();
    pin_info exporting(kExport);
    exporting.name("ExportMatrix")
        .description("Export panpot matrix. It allows to verify panpot matrix when mode parameter is set to "
                     "smoothed.")
        .design_time(true)
        .run_time(true);
    exporting.combo({"Not export", "Export"}, true, true);
    m_export = RegisterIntParameter(exporting, kDefaultExport);
    RegisterOutput(pin_info(kOutput).name("Output").description("Mixed PCM audio stream").pcm_audio_buffer_type());
}

void CPCMAudioMixer::CheckSignature()
{
    GetInputSignature(kInput);
    m_matrix = GetParameterDatatype<IDoubleMatrix>(kMatrix);
    TakeMixingModes();
    m_export = GetParameterDatatype<IInt>(kExport);
    if (m_export->GetValue() == 1)
        GetOutputSignature(kExported);
    GetOutputSignature(kOutput);
}

void CPCMAudioMixer::DoneSignature()
{
    m_matrix = nullptr;
    m_export = nullptr;
    m_exported = nullptr;
    ForgetMixingModes();
}

void CPCMAudioMixer::OnChangedParameter(const std::string& id)
{
    if (id != kExport)
        return;
    if (m_export->GetValue() == 1) {
        if (!Signature().GetOutputs()->Contains(kExported))
            RegisterOutput(pin_info(kExported)
                               .name("ExportedPanPotMatrix")
                               .description("Exported panpot matrix")
                               .double_matrix_type());
    } else {
        Signature().RemoveOutput(kExported);
    }
    FireSignatureChanged();
}

bool CPCMAudioMixer::OnInit()
{
    OnDone();
    return PostingErrors(
        *this,
        [&] {
            const IMatrix<double>& panPot = Cells(m_matrix);
            if (panPot.GetRows() == 0 || panPot.GetCols() == 0) {
                NotifyError("Invalid pan-pot matrix.\n");
                return false;
            }
            m_input = GetInputDatatype<IPCMAudioBuffer>(kInput);
            m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
            auto* input = dynamic_cast<IPCMAudioBufferInitInfo*>(m_input->GetInitInfo());
            if (!input)
                throw CCastExceptionImpl();
            if (input->GetChannels() != panPot.GetRows()) {
                NotifyError("The number of input channels must be equal to the number of row of the pan-pot "
                            "matrix.\n");
                return false;
            }
            counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
            info->CopyFrom(input);
            info->SetChannels(static_cast<std::uint16_t>(panPot.GetCols()));
            IDatatype* output = m_output;
            output->Done();
            output->Init(info.get());
            // The ramp starts from silence.
            m_gains.reset(CloneDatatype(GetKernelServices(), m_matrix));
            IMatrix<double>& gains = Cells(m_gains.get());
            std::fill_n(gains.GetData(), std::size_t(gains.GetRows()) * std::size_t(gains.GetCols()), 0.0);
            m_exporting = false;
            if (m_export->GetValue() == 1) {
                m_exported = GetOutputDatatype<IDoubleMatrix>(kExported);
                m_exported->Done();
                m_exported->Init(m_matrix->GetInitInfo());
                m_exporting = true;
            }
            return true;
        },
        false);
}

bool CPCMAudioMixer::OnExecute()
{
    return PostingErrors(
        *this,
        [&] {
            auto* gains = static_cast<IDoubleMatrix*>(dynamic_cast<IDoubleMatrix*>(m_gains.get()));
            if (Smoothed())
                m_output->MixRamped(m_input, m_matrix, gains, UpStep(), DownStep());
            else
                m_output->Mix(m_input, m_matrix);
            const TIME now = Now();
            if (m_exporting)
                CopyDatatype(m_exported, m_gains.get(), now);
            static_cast<IDatatype*>(m_output)->SetCreationTime(now);
            return true;
        },
        false);
}

void CPCMAudioMixer::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_gains.reset();
    m_exporting = false;
}

}  // namespace Qev
