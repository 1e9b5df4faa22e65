#pragma once
// What the OpenNI 2 blocks share about their video streams: the depth stream
// and the colour-or-infrared stream, their frame listeners, the output
// images the listeners fill, and the steps of a run that start, hand over,
// stop and release them.
#include <cstdint>

#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/video_frame_listener.h"
#include "qev/IImage.h"
#include "sdk/catalog_block.h"

namespace Qev::openni2 {

class COpenNI2StreamBlock : public CCatalogBlock {
protected:
    COpenNI2StreamBlock(const OBJECT_CREATIONCTX* context, OpenNI2Api& api);

    // The output and the listener's work and ready images in one format.
    bool InitImages(const char* outputID, std::int32_t colourModel, std::int32_t pixelModel, std::int32_t width,
                    std::int32_t height, VideoFrameListener& listener, IImage*& output);
    // Each stream there is given to its listener (the image one of that
    // kind), which asks for an activation, and started; with `callbacks` the
    // listeners hear the streams' new-frame notices, else the block feeds
    // them. The first failing status (OK when none failed).
    int StartStreams(StreamKind imageKind, bool callbacks);
    // In Execute: the outputs take over the frames that came.
    void TakeOverFrames();
    void StopStreams();
    // Listeners reset, streams destroyed.
    void ReleaseStreams();

    OpenNI2Api& m_api;
    OpenNI2Api::StreamHandle m_depthStream = nullptr;
    OpenNI2Api::StreamHandle m_imageStream = nullptr;  // colour or infrared
    VideoFrameListener m_depthListener{m_api};
    VideoFrameListener m_imageListener{m_api};
    IImage* m_depthOutput = nullptr;
    IImage* m_imageOutputImage = nullptr;
};

}  // namespace Qev::openni2
