#pragma once
// What the three PCM converter blocks share: event-based activation on their
// data input, the "pcm_type" parameter with its combo check, and the output
// given the input's times with the clock's time as its creation time.
#include <cstdint>

#include "catalogs/pcm_audio_buffer/pcm_sample_format_parameter.h"
#include "kernel/objects/datatype_helpers.h"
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

}  // namespace Qev::PCMAudioBuffer
