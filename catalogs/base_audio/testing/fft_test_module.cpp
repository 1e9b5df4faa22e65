// A catalog module for the tests of the spectral blocks in patches, catalog
// "base": the block "test_fft_of_buffer" turns each audio buffer of 2^order
// samples a channel into an FFT buffer of the same order (packed layout, no
// scaling, no window), as an FFT block of the audio analysis catalogs would.
//
// Input:  input (base/audio_buffer, required); activates the block
// Output: output (base/audio_fftbuffer)
#include <memory>

#include "common/primitives/signal.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/pin_info.h"
#include "kernel/objects/registrants.h"
#include "qev/IAudioBuffer.h"
#include "qev/IFftBuffer.h"
#include "qev/IInitInfos.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_block.h"
#include "sdk/catalog_module.h"
#include "sdk/ipp_exception.h"

namespace {

using namespace Qev;

class CTestFft final : public CCatalogBlock {
public:
    explicit CTestFft(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({"input"}); }

protected:
    void InitSignature() override
    {
        RegisterInput(pin_info("input").name("Input").description("Audio buffer").audio_buffer_type().required(true));
        RegisterOutput(pin_info("output").name("Output").description("Its spectrum").audio_fftbuffer_type());
    }
    bool OnInit() override
    {
        try {
            m_input = GetInputDatatype<ITimeSeries>("input");
            const std::int32_t n = m_input->GetNumSamples();
            std::int32_t order = 0;
            while ((std::int32_t{1} << order) < n)
                ++order;
            if ((std::int32_t{1} << order) != n)
                throw CLogicExceptionImpl("The buffer's length is no power of two.\n");
            // An estimated plan: measuring one costs the patch's Init from a
            // tenth of a second to seconds, on a loaded machine more than
            // the whole run the console test gives it (the same spectrum).
            CheckIppStatus(prim::RealFft::create(order, prim::FftNorm::NoReScale, prim::Hint::Fast, &m_fft));
            counted<IFftBufferInitInfo> info = NewInitInfo<IFftBufferInitInfo>("base", "audio_fftbuffer");
            info->SetSamplingRate(m_input->GetSamplingRate());
            info->SetOrder(order);
            info->SetFftSize(n);
            info->SetHopSize(n);
            info->SetNumChannels(m_input->GetNumChannels());
            m_output = GetOutputDatatype<IFftBuffer>("output");
            m_output->Done();
            m_output->Init(info.get());
            return true;
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
            return false;
        }
    }
    bool OnExecute() override
    {
        for (std::int32_t c = 0; c < m_output->GetNumChannels(); ++c)
            CheckIppStatus(m_fft->forward(m_input->GetChannelData(c), m_output->GetChannelData(c)));
        m_output->SetCreationTime(Now());
        return true;
    }

private:
    ITimeSeries* m_input = nullptr;
    IFftBuffer* m_output = nullptr;
    std::unique_ptr<prim::RealFft> m_fft;
};

block_class_registrant g_fft = std::move(block_class_registrant("test_fft_of_buffer")
    .add_language(1033).name("TestFft").description("The spectrum of an audio buffer, for the tests")
        .library("Tests").registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .factory(&CreateClassInstance<CTestFft>));

CDllSignatureImpl g_catalog("base", 1033);

}  // namespace
