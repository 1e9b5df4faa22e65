#pragma once
// WMVFileReader ("WMVReader"): plays a Windows Media file into the patch.
// "Load File Info" (and the loading of a patch) opens the file and declares
// one output per output of the file: an image for each video output, an
// audio buffer for each audio output, a string for each text output, with
// the parameters that shape each. While the patch runs, a worker thread reads
// the samples one by one in file order, and each goes out at its own time
// stamp, counted on the block's clock from the first sample's (pictures and
// sound each at their own pace; a sample not due yet waits for the
// activation the block asks for at its time). Only the first output of each
// kind receives samples.
//
// Parameters: filename (string, file name; "" plays nothing)
//             load_file_info (trigger, design time: rebuilds the outputs)
//             make_indices (trigger, design time: no effect, seeking uses the
//             file's own index)
//             start_time (time, 0), duration (time, 0 = to the end)
//             per video output n: color_model_n, pixel_model_n, size_n
//             (the stream's picture size), roi_n (declared, not read)
//             per audio output n: sampling_rate_n (44100.0), samples_n
//             (1764), channels_n (2)
// Outputs:    output_n: base image, base audio_buffer or kernel string
//
// Sound is gathered as it is decoded and given out in buffers of samples_n
// frames, one at most per activation, the rest after the end filled up with
// silence; the file's channels go to the buffer's first channels, a mono
// file's to every channel.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "catalogs/media_format/wmv_file_reader.h"
#include "common/threads/worker_thread.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CWMVReader final : public CCatalogBlock {
public:
    static constexpr double kDefaultSamplingRate = 44100.0;
    static constexpr std::int32_t kDefaultSamples = 1764;
    static constexpr std::int32_t kDefaultChannels = 2;

    explicit CWMVReader(const OBJECT_CREATIONCTX* context);
    ~CWMVReader() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct VideoFormat {
        std::vector<std::uint8_t> mediaType;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t colorModel = 2;
        TIME presentation = 0;
    };
    struct AudioOutput {
        IDatatype* datatype = nullptr;
        std::int32_t samples = 0;
        std::int32_t fileChannels = 0;
        std::int32_t channels = 0;  // the output's
        double rate = 0;
        std::vector<std::int16_t> pending;  // interleaved, fileChannels per frame
        TIME pendingTime = 0;               // media time of the first pending frame
    };

    void TakeParameters();
    // The output lists and the added parameters of a stored signature.
    void TakeStoredOutputs();
    void Rebuild(const std::string& file);
    void OpenAndPrepare();
    void QueueRead();
    void WaitForRead();
    void DeliverVideo(std::int32_t n, const std::uint8_t* data, std::uint32_t length, TIME t, TIME d);
    void GatherSound(const std::uint8_t* data, std::uint32_t length, TIME t);
    // One buffer of gathered sound to the audio output; its duration, or 0
    // when less than a buffer is gathered (the last, after the range's end,
    // is given filled up with silence).
    TIME GiveSound(bool last);
    void CloseFile();

    IString* m_filename = nullptr;
    ITime* m_startTime = nullptr;
    ITime* m_duration = nullptr;
    std::unique_ptr<wmv::CWmvFileReader> m_reader;
    // The block clock's time of media time 0, set by the first sample.
    TIME m_origin = 0;
    bool m_paced = false;
    std::vector<std::string> m_addedParameters;
    std::vector<std::int32_t> m_videoOutputs;
    std::vector<std::int32_t> m_audioOutputs;
    std::vector<std::int32_t> m_textOutputs;
    std::map<std::int32_t, VideoFormat> m_videoFormats;
    std::map<std::int32_t, IDatatype*> m_imageOutputs;
    AudioOutput m_audio;
    std::unique_ptr<tqc::worker_thread> m_worker;
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> m_pendingRead;
};

}  // namespace Qev
