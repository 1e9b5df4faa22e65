#include "catalogs/varlo/qtm/rt_decoder.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "catalogs/varlo/timecode/packed_smpte.h"
#include "qev/IMemoryBuffer.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kInput = "input";
constexpr const char* kTimestamp = "timestamp_output";
constexpr const char* kSmpte = "smpte_output";
constexpr const char* kFrame = "frame_number";
constexpr const char* kUnidentified = "unidentified_markers";
constexpr const char* kIdentified = "identified_markers";
constexpr const char* kSetCatalog = "base";
constexpr const char* kSetClass = "base_geometric_labelled_set_3d_double";

constexpr std::int32_t kDefaultFrameRate = kPalFrameRate;
constexpr double kDefaultCustomRate = 25.0;
constexpr std::int32_t kDefaultSamplingRate = 100;

}  // namespace

CQualisysRTProtocolDecoder::CQualisysRTProtocolDecoder(const OBJECT_CREATIONCTX* context) : CTimecodeBlock(context)
{
    ActivateOn({kInput});
}

void CQualisysRTProtocolDecoder::InitSignature()
{
    RegisterInput(pin_info(kInput).name("RawData")
                      .description("The Raw Data received from the Qualisys QTM software via the RT protocol")
                      .type_catalog_id("base")
                      .type_class_id("raw_data")
                      .required(true));
    RegisterKernelOutput(
        pin_info(kTimestamp).name("Timestamp").description("The time elapsed since the ecordng was started"), "time");
    RegisterKernelOutput(pin_info(kSmpte).name("SMTE timecode").description("The value of SMPTE as received by QTM"),
                         "time");
    RegisterKernelOutput(pin_info(kFrame).name("Frame number").description("The frame number QTM"), "int");
    RegisterOutput(pin_info(kUnidentified).name("Unidentified markers")
                       .description("The set of markers which were not recognized by QTM as belonging to an AIM "
                                    "model")
                       .type_catalog_id(kSetCatalog)
                       .type_class_id(kSetClass));
    RegisterOutput(pin_info(kIdentified).name("Identified markers")
                       .description("The set of markers which were recognized by QTM as belonging to an AIM model")
                       .type_catalog_id(kSetCatalog)
                       .type_class_id(kSetClass));
    DeclareFrameRateParameter(kDefaultFrameRate);
    DeclareCustomFrameRateParameter(kDefaultCustomRate);
    DeclareSubframeSamplingRateParameter(kDefaultSamplingRate);
}

void CQualisysRTProtocolDecoder::CheckSignature()
{
    GetInputSignature(kInput);
    for (const char* output : {kTimestamp, kSmpte, kFrame, kUnidentified, kIdentified})
        GetOutputSignature(output);
    BindTimecodeParameters(true);
}

void CQualisysRTProtocolDecoder::DoneSignature() { ReleaseTimecodeParameters(); }

bool CQualisysRTProtocolDecoder::OnInit()
{
    m_input = GetInputDatatype<IRawData>(kInput);
    m_timestampOutput = GetOutputDatatype<ITime>(kTimestamp);
    m_smpteOutput = GetOutputDatatype<ITime>(kSmpte);
    m_frameOutput = GetOutputDatatype<IInt>(kFrame);
    m_unidentifiedOutput.Bind(GetOutputDatatype<ILabelledSet>(kUnidentified), GetKernelServices());
    m_unidentifiedOutput.SetLabels({});
    m_identifiedOutput.Bind(GetOutputDatatype<ILabelledSet>(kIdentified), GetKernelServices());
    m_identifiedOutput.SetLabels({});
    return true;
}

void CQualisysRTProtocolDecoder::OnDone()
{
    m_input = nullptr;
    m_timestampOutput = nullptr;
    m_smpteOutput = nullptr;
    m_frameOutput = nullptr;
    m_unidentifiedOutput.Bind(nullptr, nullptr);
    m_identifiedOutput.Bind(nullptr, nullptr);
}

bool CQualisysRTProtocolDecoder::OnExecute()
{
    const TIME created = m_input->GetCreationTime();
    if (!CheckSubframeSamplingRate(false))
        return false;
    auto* bytes = dynamic_cast<IMemoryBuffer*>(m_input);
    const std::size_t size = bytes ? bytes->GetSize() : 0;
    m_dataSeen = false;
    m_unidentified.Clear();
    m_identified.Clear();
    if (size == 0 || !qtm::DecodePacket(static_cast<const std::uint8_t*>(bytes->GetBuffer()), size, *this))
        return true;
    if (m_dataSeen) {
        m_smpteOutput->SetValue(
            DecodePackedSmpte(static_cast<std::uint32_t>(m_smpte), FrameLength(), SubframeLength()));
        // Microseconds to ticks, wrapping as the 64-bit product does.
        m_timestampOutput->SetValue(static_cast<TIME>(static_cast<std::uint64_t>(m_microseconds) * 10u));
        m_frameOutput->SetValue(m_frame);
        for (IDatatype* output : {static_cast<IDatatype*>(m_smpteOutput), static_cast<IDatatype*>(m_timestampOutput),
                                  static_cast<IDatatype*>(m_frameOutput)})
            output->SetCreationTime(created);
    }
    for (auto [markers, output] : {std::pair{&m_unidentified, &m_unidentifiedOutput},
                                   std::pair{&m_identified, &m_identifiedOutput}})
        if (markers->seen) {
            markers->WriteTo(*output);
            output->Set()->SetCreationTime(created);
        }
    return true;
}

void CQualisysRTProtocolDecoder::OnData(std::int64_t microseconds, std::int32_t smpte, std::int32_t frame)
{
    m_microseconds = microseconds;
    m_smpte = smpte;
    m_frame = frame;
    m_dataSeen = true;
}

void CQualisysRTProtocolDecoder::OnUnidentified() { m_unidentified.seen = true; }

void CQualisysRTProtocolDecoder::OnUnidentifiedMarker(std::int32_t id, float x, float y, float z)
{
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, id);
    m_unidentified.Add(x, y, z).assign(text, written.ptr);
}

void CQualisysRTProtocolDecoder::OnIdentifiedMarker(std::string_view name, float x, float y, float z)
{
    m_identified.Add(x, y, z).assign(name);
    m_identified.seen = true;
}

void CQualisysRTProtocolDecoder::Markers::Clear()
{
    count = 0;
    xyz.clear();
    seen = false;
}

std::string& CQualisysRTProtocolDecoder::Markers::Add(float x, float y, float z)
{
    xyz.insert(xyz.end(), {x, y, z});
    if (count == labels.size())
        labels.emplace_back();
    return labels[count++];
}

void CQualisysRTProtocolDecoder::Markers::WriteTo(LabelledPointsOutput& output)
{
    const std::vector<std::string>& current = output.Labels();
    const auto end = labels.begin() + static_cast<std::ptrdiff_t>(count);
    if (current.size() != count || !std::equal(current.begin(), current.end(), labels.begin()))
        output.SetLabels(std::vector<std::string>(labels.begin(), end));
    output.Write(xyz.data());
}

}  // namespace Qev
