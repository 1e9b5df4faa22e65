// A catalog module for the PCM module's patch tests, catalog "pcm_fixture":
// a block "dynamic_pcm_source" that gives, on every clock tick, a new
// "pcm_audio_dynamic_buffer" of four 16-bit mono samples on its output
// "output" (no block of the PCM module makes one).
#include <cstdint>

#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/block_impl_base.h"
#include "kernel/patch/counted.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IEngineServices.h"
#include "qev/IKernelServices.h"
#include "qev/IPCMAudioBuffer.h"

namespace {

constexpr std::int32_t kSamples = 4;

class CDynamicSourceBlock final : public Qev::CBlockImplBase<Qev::IBlockOperations> {
public:
    explicit CDynamicSourceBlock(const Qev::OBJECT_CREATIONCTX* context) : CBlockImplBase(context)
    {
        Qev::IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetEventBasedActivation(true);
        scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "clock-tick");
    }

protected:
    void InitSignature() override
    {
        Signature().AddOutput("output", "base", "pcm_audio_dynamic_buffer", nullptr, nullptr, 0);
    }
    bool OnInit() override
    {
        auto* output = GetOutputDatatype<Qev::IPCMAudioDynamicBuffer>("output");
        Qev::counted<Qev::IDatatypeInitInfo> info(
            GetKernelServices()->CreateDatatypeInitInfo("base", "pcm_audio_dynamic_buffer"));
        auto& shape = dynamic_cast<Qev::IPCMAudioDynamicBufferInitInfo&>(*info.get());
        shape.SetChannels(1);
        shape.SetSampleFormat(Qev::PCM_FORMAT_16S);
        output->Init(info.get());
        output->SetNumberOfSamples(kSamples);
        return true;
    }
    bool OnExecute() override
    {
        auto* output = GetOutputDatatype<Qev::IPCMAudioDynamicBuffer>("output");
        output->SetInt(1000);
        output->SetCreationTime(GetEngineServices()->GetCurrentTime());
        return true;
    }
};

Qev::IObject* Create(const Qev::OBJECT_CREATIONCTX* context)
{
    return Qev::RethrowStdExceptions([&] { return new CDynamicSourceBlock(context); });
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("pcm_fixture")
    .add_language(1033).name("PCM fixture").description("Blocks of the PCM module's patch tests").registrant();

Qev::block_class_registrant g_source = Qev::block_class_registrant("dynamic_pcm_source")
    .add_language(1033).name("DynamicPCMSource").description("Gives dynamic PCM buffers").library("Fixture")
    .registrant()
    .factory(&Create);

}  // namespace
