#pragma once
// What the three PCM converter blocks share: event-based activation on their
// data input, the "pcm_type" parameter with its combo check, and the output
// given the input's times with the clock's time as its creation time.
#include <cstdint>
#include <utility>

#include "catalogs/pcm_audio_buffer/pcm_sample_format_parameter.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/counted.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/catalog_block.h"

namespace Qev::PCMAudioBuffer {

class CPCMConverterBlock : public CCatalogBlock {
public:
    CPCMConverterBlock(const OBJECT_CREATIONCTX* context, const char* dataInput) : CCatalogBlock(context)
    {
        ActivateOn({dataInput});
    }

protected:
    void RegisterSampleFormat() { RegisterIntParameter(PCMSampleFormatParameterInfo(), kDefaultPCMSampleFormat); }
    // The parameter and its combo of the eleven formats: a cast exception for
    // another layout, a logic exception for none or another item count.
    IInt* CheckedSampleFormat()
    {
        IInt* format = GetParameterDatatype<IInt>(kPCMSampleFormatParameterID);
        if (GetComboLayout(kPCMSampleFormatParameterID)->GetItemCount() != kPCMSampleFormatCount)
            throw CLogicExceptionImpl();
        return format;
    }
    void TakeTimes(IDatatype* output, const IDatatype* input) { CopyTimeAttributes(output, input, GetClock()->GetTime()); }
};

// A converter whose output is a PCM buffer of the format "pcm_type" chooses.
class CPCMOutputConverter : public CPCMConverterBlock {
public:
    using CPCMConverterBlock::CPCMConverterBlock;

    static constexpr const char* kOutput = "output_pcm_buffer";

protected:
    void RegisterPCMOutput() { RegisterOutput(pin_info(kOutput).name("PCM Buffer").pcm_audio_buffer_type()); }
    // The output initialised with the init info, its format set to the
    // parameter's value first.
    void InitOutput(counted<IPCMAudioBufferInitInfo> info)
    {
        m_format = GetParameterDatatype<IInt>(kPCMSampleFormatParameterID);
        info->SetSampleFormat(m_format->GetValue());
        m_outputInfo = std::move(info);
        m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
        m_output->Init(m_outputInfo.get());
    }
    void ReleaseOutput()
    {
        m_format = nullptr;
        m_output = nullptr;
        m_outputInfo.reset();
    }

    IInt* m_format = nullptr;
    IPCMAudioBuffer* m_output = nullptr;
    counted<IPCMAudioBufferInitInfo> m_outputInfo;
};

}  // namespace Qev::PCMAudioBuffer
