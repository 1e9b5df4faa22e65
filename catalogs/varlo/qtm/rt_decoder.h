#pragma once
// QualisysRTProtocolDecoder ("qualisys_rtprotocol_decoder"): decodes each
// UDP payload of the motion-capture server's real-time stream (osc_reader.h)
// that reaches its input, as the receiver block before it gives them.
//
// Input:      input (base raw_data; activates)
// Outputs:    timestamp_output (time: the capture time, microseconds x 10),
//             smpte_output (time: the packed SMPTE timecode decoded as by
//             the packed SMPTE decoder, 0 included), frame_number (int),
//             unidentified_markers (the markers by their ids as decimal
//             text), identified_markers (by their names): sets of base
//             geometric 3D double points
// Parameters: frame_rate (PAL), custom_frame_rate (25),
//             subframe_sampling_rate (100) (timecode/frame_rate.h)
//
// An output takes the payload's values, with the input's creation time,
// only when the payload held its message; the others keep theirs. A payload
// that is no packet of the stream changes no output and is not told. A
// sampling rate below 1 fails the execution: "Invalid sampling rate %d: must
// be greater than or equal to 0\n".
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/varlo/qtm/osc_reader.h"
#include "catalogs/varlo/readers/labelled_points_output.h"
#include "catalogs/varlo/timecode/frame_rate.h"
#include "qev/IRawData.h"

namespace Qev {

class CQualisysRTProtocolDecoder final : public varlo::CTimecodeBlock, private varlo::qtm::PacketSink {
public:
    explicit CQualisysRTProtocolDecoder(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void OnData(std::int64_t microseconds, std::int32_t smpte, std::int32_t frame) override;
    void OnUnidentified() override;
    void OnUnidentifiedMarker(std::int32_t id, float x, float y, float z) override;
    void OnIdentifiedMarker(std::string_view name, float x, float y, float z) override;

    // The markers of one set that the payload in hand brought, in their
    // order; `count` of the labels are the payload's (the others kept for
    // their storage).
    struct Markers {
        std::vector<std::string> labels;
        std::size_t count = 0;
        std::vector<double> xyz;
        bool seen = false;
        void Clear();
        std::string& Add(float x, float y, float z);
        // The set takes the markers (the same point objects when the labels
        // are the last payload's).
        void WriteTo(varlo::LabelledPointsOutput& output);
    };

    IDatatype* m_input = nullptr;
    ITime* m_timestampOutput = nullptr;
    ITime* m_smpteOutput = nullptr;
    IInt* m_frameOutput = nullptr;
    varlo::LabelledPointsOutput m_unidentifiedOutput;
    varlo::LabelledPointsOutput m_identifiedOutput;

    // What the payload in hand brought.
    std::int64_t m_microseconds = 0;
    std::int32_t m_smpte = 0;
    std::int32_t m_frame = 0;
    bool m_dataSeen = false;
    Markers m_unidentified;
    Markers m_identified;
};

}  // namespace Qev
