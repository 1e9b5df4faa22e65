#pragma once
// The Windows Media file reader: opens an ASF file (.wmv, .wma, .asf) through
// FFmpeg's ASF demuxer, describes each of its outputs by a media type, and
// hands out decoded samples one at a time in the order of the file's packets
// across every output. Output n is the file's stream of index n; its stream
// number is n + 1. Video comes out as bottom-up BGR rows (24 bits, each row
// rounded up to 4 bytes), sound as interleaved 16-bit PCM at the stream's
// rate and channel count, text as the packet's bytes. Times and durations
// are in 100 ns from the file's start; a video sample lasts one frame at the
// stream's rate.
//
// The reader keeps one sample, the current one, under a recursive lock, so
// that a worker can read the next sample while another thread takes the
// current one. It knows nothing of blocks or datatypes. Failures throw
// std::runtime_error; the end of the file is not one.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/media_format/wmv_media_types.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace wmv {

class CWmvFileReader final : public IWMStatusCallback {
public:
    CWmvFileReader();
    virtual ~CWmvFileReader();
    CWmvFileReader(const CWmvFileReader&) = delete;
    CWmvFileReader& operator=(const CWmvFileReader&) = delete;

    // Opens the file and fills the output table. No index is ever built:
    // the flag is accepted, and seeking uses the file's own index.
    void Open(const std::string& path, bool buildIndex);
    void Close();

    std::uint32_t GetOutputCount() const;
    GUID GetOutputMajorType(std::uint32_t output) const;
    // The lowest output whose major type is video, or -1.
    std::int32_t FindFirstVideoOutput() const;
    std::uint32_t GetOutputMediaTypeSize(std::uint32_t output) const;
    void CopyOutputMediaType(std::uint32_t output, WmvMediaType* destination) const;
    // The stream number that carries the output (its index + 1).
    std::uint16_t GetStreamNumberForOutput(std::uint32_t output) const;
    // Decoded samples for the stream that carries the output. Every stream
    // is decoded; the request is checked and remembered by stream number.
    void RequestUncompressedSamples(std::uint32_t output);
    // The stream numbers asked for so far, in order.
    const std::vector<std::uint16_t>& GetUncompressedStreamRequests() const { return m_requests; }

    // Reading restarts at `start`; samples at or after start + duration end
    // it (duration 0: the end of the file). 100 ns units.
    void SetRange(std::uint64_t start, std::uint64_t duration);
    // Replaces the current sample by the next one, or leaves none and sets
    // the end flag when the range has none left.
    void ReadNextSample();
    // The current sample: its output number, or -1 with nothing written
    // when there is none. The data stays valid until the next read or Close.
    std::int32_t GetCurrentSample(const std::uint8_t** data, std::uint32_t* length, std::uint64_t* time,
                                  std::uint64_t* duration, bool* ended);

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT OnStatus(std::int32_t status, HRESULT result, std::int32_t valueType, const std::uint8_t* value,
                     void* context) override;

private:
    struct Sample {
        std::vector<std::uint8_t> data;
        std::uint64_t time = 0;
        std::uint64_t duration = 0;
        std::int32_t output = -1;
    };
    struct Output {
        std::vector<std::uint8_t> mediaType;  // the record and its format block
        AVCodecContext* decoder = nullptr;
        SwsContext* scaler = nullptr;
        SwrContext* converter = nullptr;
        std::int64_t frameDuration = 0;  // 100 ns
        std::int64_t nextTime = 0;       // 100 ns, for frames without a time
        int kind = 0;
    };

    void Describe(std::uint32_t index);
    const Output& OutputAt(std::uint32_t output) const;
    bool Fill();
    void Decode(std::uint32_t index, const AVPacket* packet);
    void TakeVideo(std::uint32_t index, const AVFrame* frame);
    void TakeAudio(std::uint32_t index, const AVFrame* frame);
    void Queue(Sample sample);
    std::uint64_t TimeOf(std::uint32_t index, std::int64_t timestamp) const;

    AVFormatContext* m_demuxer = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    std::vector<Output> m_outputs;
    std::vector<std::uint16_t> m_requests;
    std::int64_t m_fileStart = 0;  // 100 ns
    std::deque<Sample> m_ready;
    bool m_drained = false;
    std::uint64_t m_rangeStart = 0;
    std::uint64_t m_rangeEnd = 0;  // 0: the end of the file

    // The current sample.
    mutable std::recursive_mutex m_lock;
    Sample m_current;
    bool m_hasCurrent = false;
    bool m_ended = false;
};

}  // namespace wmv
