#pragma once
// StreamingReceiver ("streaming_receiver"): receives a video stream by URL
// (any protocol and container FFmpeg opens) and puts each decoded frame on
// its output, converted to the output's size, pixel model and colour model.
// Opening the stream, reads and decoding run on a worker thread of the
// block's own, one at a time, so the engine never waits on a sender; a
// finished read asks the engine for the activation that writes its frame,
// and the output stays as it is until the first frame comes. At the end of
// the stream (a read that decodes nothing: the stream ended or its sender
// went away) the output keeps its last frame, the block says once that the
// stream ended ("Stream \"<url>\" ended"; for a URL of a sender, not a
// file, an error of the run naming why) and reads no more until the URL
// changes or the patch starts again. The chosen demuxer is kept by name in the private data ("" for
// automatic detection), so a patch finds it again in any FFmpeg's list.
//
// Parameters: streaming_url (string; "" gives black)
//             media_format (0 "Automatically detect", then every demuxer)
//             image_data_type, size (720 x 576), pixel_model (8u),
//             color_model (BGR)
// Outputs:    video_output (the image class chosen)
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "catalogs/media_management/media_source.h"
#include "common/threads/worker_thread.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/block_text_private_data.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CStreamingReceiver;
using CMediaSourcePrivateData = CBlockTextPrivateData<CStreamingReceiver>;

class CStreamingReceiver final : public CMediaSource {
public:
    static constexpr const char* kAutomaticText = "Automatically detect";
    static constexpr const char* kStreamEnded = "Stream \"%s\" ended\n";
    static constexpr const char* kSenderEnded = "Stream \"%s\" ended: its sender closed it\n";
    static constexpr const char* kSenderSilent = "Stream \"%s\" ended: nothing came from its sender for %d s\n";

    explicit CStreamingReceiver(const OBJECT_CREATIONCTX* context);
    ~CStreamingReceiver() override;

    ISerialize* GetPrivateData() override;
    const ISerialize* GetPrivateData() const override;
    // The private data's text: the chosen demuxer's short name, verbatim.
    std::string SavedTexts() { return m_formatName; }
    bool LoadTexts(const std::string& text);

    // The combo's texts and the demuxer names beside them (item 0: "").
    const std::vector<std::string>& MediaFormatTexts() const { return m_formatTexts; }
    const std::vector<std::string>& MediaFormatNames() const { return m_formatNames; }
    // The item of that name, or 0 when there is none.
    std::int32_t MediaFormatIndex(const std::string& name) const;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    ISerialize* CreatePrivateData() override;
    void DestroyPrivateData() override;

private:
    void DeclareMediaFormat();
    // Queues the opening of the URL and the stream's first read.
    void Open(const std::string& url);
    // After the queued opening: the reader, or FFmpeg's text when it failed.
    struct Opening {
        std::shared_ptr<ffmpeg::media_reader> reader;
        std::string error;
    };
    void Opened(TIME now);
    void QueueRead();
    void WriteFrame(TIME now);
    void Blank(TIME now);
    // Stops the open stream's I/O, waits for its read and closes it.
    void CloseStream();

    OBJECT_CREATIONCTX m_context;
    counted<CMediaSourcePrivateData> m_privateData;
    std::string m_formatName;
    std::vector<std::string> m_formatTexts;
    std::vector<std::string> m_formatNames;
    std::int32_t m_selectedFormat = 0;

    IString* m_url = nullptr;
    IInt* m_mediaFormat = nullptr;

    // Run state, from Init to Done.
    std::string m_openUrl;
    bool m_openFailed = false;
    std::shared_ptr<Opening> m_opening;  // until the engine took its result
    std::shared_ptr<ffmpeg::media_reader> m_reader;
    std::int64_t m_framesSeen = 0;  // the video track's decoded frames at the last write
    bool m_ended = false;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::vector<std::uint8_t> m_frame;  // the decoded picture, packed BGR
    std::shared_ptr<tqc::worker_thread> m_worker;
    // Set by the queued opening or read once it finished, before it asks for
    // the activation that takes its result (its record is marked completed
    // only after that request: an activation that came first would miss it).
    std::shared_ptr<std::atomic<bool>> m_jobDone;
};

}  // namespace Qev
