#pragma once
// AIFFReader ("aiffreader"): an uncompressed AIFF file played as PCM audio
// buffers, in one of two modes (audio_buffer_type):
// - Static (1): the file cut into consecutive buffers of N frames; each
//   activation gives the buffer of the index on "interval" or of an internal
//   counter. N follows the audio clock (scaled to the file's rate) or is
//   buffer_size. A buffer that runs past the end of the file goes on from its
//   start, and the buffers after it keep that offset.
// - Dynamic (0): the file cut at markers (its MARK chunk or a list on
//   "markers_input"); each activation gives the whole interval between two
//   markers, widened by fade_duration / 2 frames at each end (the overlaps
//   of a cross-fader, silence outside the file) or, with internal_fade,
//   faded in and out inside it.
// Out-of-range indices wrap, are bounded or give silence (out_of_bounds).
// Samples are read at 64-bit file offsets and turned into the machine's byte
// order; the file's format must be that of the parameters.
//
// Parameters (both modes): filename, audio_buffer_type (1), num_channels (2),
//   num_samples_per_sec (44100), sample_format (3, 16 bits signed),
//   out_of_bounds (0 Wrap, 1 Bound, 2 Ignore), silence_on_invalid_file
//   (true), internal_fade (false); static: buffer_size_mode (0 from the
//   audio clock, 1 user specified), buffer_size (1024),
//   interval_generation_mode (0 audio clock, 1 interval input); dynamic:
//   marker_source (0 file, 1 input), fade_duration (0 frames).
// Inputs:  audio_clock (base/audio_clock, static unless both modes above are
//          1), interval (kernel int; dynamic, or static with interval input),
//          markers_input (kernel list of time or int; dynamic from input)
// Output:  buffer (base/pcm_audio_buffer, or base/pcm_audio_dynamic_buffer)
//
// A stored signature of the earlier form, with num_bits_per_sample, is
// rebuilt with the sample format of those bits and user-specified buffers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base_audio/aiff/iff.h"
#include "qev/IList.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CAiffReader final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultBufferType = 1;
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr std::int32_t kDefaultRate = 44100;
    static constexpr std::int32_t kDefaultSampleFormat = PCM_FORMAT_16S;
    static constexpr std::int32_t kDefaultBufferSize = 1024;
    enum EBufferType : std::int32_t { kDynamic = 0, kStatic = 1 };
    enum EOutOfBounds : std::int32_t { kWrap = 0, kBound = 1, kIgnore = 2 };

    explicit CAiffReader(const OBJECT_CREATIONCTX* context);
    ~CAiffReader() override;

    // The bounds policy: whether interval i is valid with m the largest valid
    // index, i brought into 0..m by Wrap and Bound.
    static bool ApplyBounds(std::int32_t policy, std::int64_t& i, std::int64_t m);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool IsStatic() const;
    bool UserSpecifiedSize() const;
    void DeclareModePins();
    void RegisterIntervalMode();
    void DeclareIntervalInput();
    void ApplyMarkersInputRule();
    void ApplyAudioClockRule();
    void ApplyIntervalInputRule();
    void DeclareInputOnce(const pin_info& info);
    void RemoveInputPin(const char* id);
    void FetchParameters();

    bool InitStatic();
    bool InitDynamic();
    // Loads the file when a reload is needed; false when it fails.
    bool Load();
    bool LoadFile(const std::string& path);
    void CloseFile();
    void PostTexts(std::istream& in, const iff::chunk_index& index);

    void ExecuteStatic(std::int64_t i, TIME now);
    void ExecuteDynamic(std::int64_t i, TIME now);
    void TakeInputMarkers();
    void InvalidFileOutput(TIME now);
    // Reads `bytes` at the file position into the destination in the
    // machine's byte order; the part the file does not hold is zero.
    void ReadFrames(std::uint64_t position, std::uint8_t* destination, std::size_t bytes) const;
    // Frames in 100-ns ticks at the file's rate; unknown without a rate.
    TIME FramesToTicks(std::uint64_t frames) const;

    // Parameters (null while absent).
    IString* m_filename = nullptr;
    IInt* m_bufferType = nullptr;
    IInt* m_channelsParameter = nullptr;
    IInt* m_rateParameter = nullptr;
    IInt* m_sampleFormat = nullptr;
    IInt* m_outOfBounds = nullptr;
    IBool* m_silence = nullptr;
    IBool* m_internalFade = nullptr;
    IInt* m_bufferSizeMode = nullptr;
    IInt* m_bufferSize = nullptr;
    IInt* m_intervalMode = nullptr;
    IInt* m_markerSource = nullptr;
    IInt* m_fadeDuration = nullptr;

    // What InitSignature gives (a stored signature may change them).
    std::int32_t m_defaultSampleFormat = kDefaultSampleFormat;
    std::int32_t m_defaultBufferSizeMode = 0;
    std::int32_t m_defaultIntervalMode = 0;
    bool m_defaultSilence = true;

    // Taken by Init.
    IInt* m_interval = nullptr;
    IList* m_markersList = nullptr;
    TIME m_markersTime = TIME_UNKNOWN;  // of the list last taken
    IPCMAudioBuffer* m_static = nullptr;
    IPCMAudioDynamicBuffer* m_dynamic = nullptr;
    std::string m_activatingInput;
    std::int32_t m_format = kDefaultSampleFormat;
    std::int32_t m_counter = 0;

    // Static mode.
    std::int64_t m_bufferFrames = 0;   // N
    std::int64_t m_outputFrameBytes = 0;
    std::int64_t m_lastIndex = 0;
    std::int64_t m_wrapOffset = 0;

    // Dynamic mode: marker positions, ascending.
    std::vector<std::uint32_t> m_markers;

    // The loaded file.
    std::string m_path;
    iff::chunk_index m_index;
    std::int32_t m_fileChannels = 0;
    std::uint32_t m_fileFrames = 0;
    std::int32_t m_fileBits = 0;
    std::uint32_t m_fileRate = 0;
    std::int64_t m_fileFrameBytes = 0;
    std::uint64_t m_firstSample = 0;
    int m_file = -1;
    // Set by a new file name, which may come from another thread.
    std::atomic<bool> m_reload{true};
    bool m_loaded = false;
};

}  // namespace Qev
