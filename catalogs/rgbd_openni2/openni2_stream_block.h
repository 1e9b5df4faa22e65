#pragma once
// What the OpenNI 2 blocks share about their video streams: the depth stream
// and the colour-or-infrared stream, their frame listeners, the frame sets
// the listeners fill and the outputs take together (the depth and the image
// of one frame, by the frames' time stamps), and the steps of a run that
// start, hand over, stop and release them. The frames that never reached an
// output are said at most once a second, with their count, and at the stop.
#include <cstdint>
#include <string>

#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/video_frame_listener.h"
#include "qev/IImage.h"
#include "sdk/catalog_block.h"

namespace Qev::openni2 {

class COpenNI2StreamBlock : public CCatalogBlock {
protected:
    COpenNI2StreamBlock(const OBJECT_CREATIONCTX* context, OpenNI2Api& api);

    // The output and the listener's images in one format, for frames of
    // that rate.
    bool InitImages(const char* outputID, std::int32_t colourModel, std::int32_t pixelModel, std::int32_t width,
                    std::int32_t height, std::int32_t fps, VideoFrameListener& listener, IImage*& output);
    // Each stream there is given to its listener (the image one of that
    // kind), which asks for an activation, and started; with `callbacks` the
    // listeners hear the streams' new-frame notices, else the block feeds
    // them. Streams of two rates are not paired. The first failing status
    // (OK when none failed).
    int StartStreams(StreamKind imageKind, bool callbacks);
    // In Execute: the outputs take over the newest frame that came.
    void TakeOverFrames();
    // The listeners stopped; the frames dropped and not said yet said.
    void StopStreams();
    // Who says the dropped frames ("OpenNiExtractor2.0 Device 1").
    virtual std::string FramesSource() const = 0;
    // Listeners reset, streams destroyed.
    void ReleaseStreams();

    OpenNI2Api& m_api;
    OpenNI2Api::StreamHandle m_depthStream = nullptr;
    OpenNI2Api::StreamHandle m_imageStream = nullptr;  // colour or infrared
    VideoFrameListener m_depthListener{m_api};
    VideoFrameListener m_imageListener{m_api};
    StreamFrameSets m_frames;
    IImage* m_depthOutput = nullptr;
    IImage* m_imageOutputImage = nullptr;

private:
    std::int32_t m_depthFps = 0;
    std::int32_t m_imageFps = 0;
};

}  // namespace Qev::openni2
