#pragma once
// The parameter by which a block lets the user choose the sample format of a
// PCM output: an int combo of the eleven sample-format labels in code order
// (qev/IPCMAudioBuffer.h), its domain the codes 0 to 10, fixed while the
// patch runs, 16s by default. Blocks of other catalogs that make PCM outputs
// include this header and register the same parameter.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/objects/pin_info.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

inline constexpr const char* kPCMSampleFormatParameterID = "pcm_type";
inline constexpr std::int32_t kPCMSampleFormatCount = PCM_FORMAT_32F + 1;
inline constexpr std::int32_t kDefaultPCMSampleFormat = PCM_FORMAT_16S;

// The labels of the codes 0 to 10.
inline std::vector<std::string> PCMSampleFormatLabels()
{
    std::vector<std::string> labels;
    for (std::int32_t code = 0; code < kPCMSampleFormatCount; ++code)
        labels.emplace_back(GetPCMSampleFormatLabel(code));
    return labels;
}

// The pin description of the parameter; register it with its default,
// kDefaultPCMSampleFormat.
inline pin_info PCMSampleFormatParameterInfo(const char* id = kPCMSampleFormatParameterID)
{
    pin_info info(id);
    info.name("PCMSampleFormat")
        .description("Specifies the format of each sample of the output PCM audio buffer")
        .run_time(false)
        .combo(PCMSampleFormatLabels(), true, true);
    return info;
}

}  // namespace Qev
