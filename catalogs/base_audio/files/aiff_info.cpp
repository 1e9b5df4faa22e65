#include "catalogs/base_audio/files/aiff_info.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>

#include "catalogs/base_audio/aiff/iff.h"
#include "catalogs/base_audio/files/file_streams.h"
#include "sdk/block_files.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace {
constexpr const char* kFilename = "filename";
constexpr const char* kMarkersType = "markers_type";
constexpr const char* kMarkers = "output_markers";
constexpr const char* kSamplingRate = "output_sampling_rate";
constexpr const char* kChannels = "output_num_channels";
constexpr const char* kBits = "output_num_bits_per_sample";
constexpr const char* kSamples = "output_num_samples";
}  // namespace

CAiffInfo::CAiffInfo(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CAiffInfo::InitSignature()
{
    pin_info filename(kFilename);
    filename.name("Filename").description("Name of the AIFF file to be read");
    filename.filename(true).filter("*.aiff|*.*||").save_mode(false);
    m_filename = RegisterStringParameter(filename, "");
    pin_info type(kMarkersType);
    type.name("Markers type").description("Specifies whether markers are given in sample or time units").run_time(false);
    type.combo({"Samples", "Time"}, true, true);
    m_markersType = RegisterIntParameter(type, kDefaultMarkersType);
    RegisterKernelOutput(pin_info(kMarkers).name("Markers").description("List of markers of the file"), "list");
    RegisterKernelOutput(
        pin_info(kSamplingRate).name("Sampling rate").description("Sampling rate of the selected file"), "int");
    RegisterKernelOutput(
        pin_info(kChannels).name("Num channels").description("Number of channels of the selected file"), "int");
    RegisterKernelOutput(
        pin_info(kBits).name("Bits per sample").description("Number of bits per sample of the selected file"), "int");
    RegisterKernelOutput(
        pin_info(kSamples).name("Num samples").description("Number of samples of the selected file"), "int");
}

void CAiffInfo::CheckSignature()
{
    m_filename = GetParameterDatatype<IString>(kFilename);
    m_markersType = GetParameterDatatype<IInt>(kMarkersType);
    for (const char* id : {kMarkers, kSamplingRate, kChannels, kBits, kSamples})
        GetOutputSignature(id);
    // A stored signature is never taken as saved: the block declares its own.
    throw CCastExceptionImpl();
}

bool CAiffInfo::OnInit()
{
    m_markers = GetOutputDatatype<IList>(kMarkers);
    counted<IListInitInfo> info = NewInitInfo<IListInitInfo>("kernel", "list");
    const std::int32_t type = m_markersType->GetValue();
    if (type == kSampleUnits || type == kTimeUnits) {
        info->SetCatalogID("kernel");
        info->SetClassID(type == kSampleUnits ? "int" : "time");
    }
    m_markers->Done();
    m_markers->Init(info.get());
    if (!std::string(m_filename->GetValue()).empty())
        RequestActivation();
    m_samplingRate = GetOutputDatatype<IInt>(kSamplingRate);
    m_channels = GetOutputDatatype<IInt>(kChannels);
    m_bitsPerSample = GetOutputDatatype<IInt>(kBits);
    m_samples = GetOutputDatatype<IInt>(kSamples);
    return true;
}

void CAiffInfo::OnChangedParameter(const std::string& id)
{
    if (IsRunning() && id == kFilename)
        RequestActivation();
}

bool CAiffInfo::OnExecute()
{
    const std::string path = m_filename->GetValue();
    if (path.empty())
        return true;
    try {
        ReadFile(path);
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return true;
}

void CAiffInfo::ReadFile(const std::string& path)
{
    if (!tqc::FileReadRefusal(path).empty() || !tqc::CheckRegularFile(path.c_str())) {
        NotifyFileFailure(*this, "The AIFF file cannot be read", path);
        return;
    }
    std::ifstream in = base_audio::OpenBinaryStream(path);
    const auto [form, index] = iff::build_chunk_index(in);
    if (form != "AIFF") {
        NotifyError("File is not of type AIFF");
        return;
    }
    in = base_audio::OpenBinaryStream(path);
    const auto common = index.find("COMM");
    if (common == index.end())
        return;
    const TIME now = Now();
    in.seekg(static_cast<std::streamoff>(common->second));
    const iff::common_chunk_type format = iff::read_common_chunk(in);
    const std::uint32_t rate = iff::extended_to_uint(format.sample_rate);
    if (const auto mark = index.find("MARK"); mark != index.end()) {
        in.seekg(static_cast<std::streamoff>(mark->second));
        const iff::marker_chunk_type chunk = iff::read_marker_chunk(in);
        std::set<std::uint32_t> positions;
        for (const iff::marker_type& marker : chunk.markers)
            positions.insert(marker.position);
        m_markers->Clear();
        const std::int32_t type = m_markersType->GetValue();
        if (type == kSampleUnits) {
            counted<IInt> value = NewDatatype<IInt>("kernel", "int");
            for (const std::uint32_t position : positions) {
                value->SetValue(static_cast<std::int32_t>(position));
                m_markers->PushBack(value.get());
            }
        } else if (type == kTimeUnits && rate == 0 && !positions.empty()) {
            NotifyError("The file has an invalid rate (0 Hz): its markers cannot be given as times\n");
        } else if (type == kTimeUnits) {
            counted<ITime> value = NewDatatype<ITime>("kernel", "time");
            for (const std::uint32_t position : positions) {
                // Below 2^32 x 10^7: no overflow in 64 bits.
                value->SetValue(static_cast<TIME>(std::uint64_t{position} * 10'000'000u / rate));
                m_markers->PushBack(value.get());
            }
        }
        m_markers->SetCreationTime(now);
    }
    m_channels->SetValue(format.num_channels);
    // The output is a signed 32-bit count: a larger one is given as the
    // largest it holds, and said.
    constexpr std::uint32_t kLargestCount = std::numeric_limits<std::int32_t>::max();
    if (format.num_sample_frames > kLargestCount)
        NotifyWarning("The file has %u sample frames, more than the output can give: it gives %d\n",
                      static_cast<unsigned>(format.num_sample_frames), static_cast<int>(kLargestCount));
    m_samples->SetValue(static_cast<std::int32_t>(std::min(format.num_sample_frames, kLargestCount)));
    m_bitsPerSample->SetValue(format.sample_size);
    m_samplingRate->SetValue(static_cast<std::int32_t>(rate));
    for (IInt* output : {m_channels, m_samples, m_bitsPerSample, m_samplingRate})
        output->SetCreationTime(now);
}

void CAiffInfo::OnDone()
{
    m_markers = nullptr;
    m_samplingRate = m_channels = m_bitsPerSample = m_samples = nullptr;
}

}  // namespace Qev
