#include "catalogs/rgbd_openni2/openni2_stream_block.h"

#include <array>
#include <utility>

#include "qev/IImageInitInfo.h"

namespace Qev::openni2 {

namespace {

constexpr std::int32_t kUsualFps = 30;
constexpr std::int64_t kMicroseconds = 1'000'000;

}  // namespace

COpenNI2StreamBlock::COpenNI2StreamBlock(const OBJECT_CREATIONCTX* context, OpenNI2Api& api)
    : CCatalogBlock(context), m_api(api)
{
}

bool COpenNI2StreamBlock::InitImages(const char* outputID, std::int32_t colourModel, std::int32_t pixelModel,
                                     std::int32_t width, std::int32_t height, std::int32_t fps,
                                     VideoFrameListener& listener, IImage*& output)
{
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->SetColorModel(colourModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    output = GetOutputDatatype<IImage>(outputID);
    output->Init(info.get());
    std::array<counted<IImage>, StreamFrameSets::kImages> images;
    for (counted<IImage>& image : images) {
        image = NewDatatype<IImage>("base", "image");
        image->Init(info.get());
    }
    const bool depth = &listener == &m_depthListener;
    const std::size_t index = depth ? kDepthSet : kImageSet;
    (depth ? m_depthFps : m_imageFps) = fps;
    // Frames of one instant lie less than half a frame apart.
    m_frames.Set(index, output, std::move(images), kMicroseconds / (2 * (fps > 0 ? fps : kUsualFps)));
    listener.SetFrames(&m_frames, index);
    return true;
}

int COpenNI2StreamBlock::StartStreams(StreamKind imageKind, bool callbacks)
{
    struct Connection {
        VideoFrameListener& listener;
        OpenNI2Api::StreamHandle* stream;
        StreamKind kind;
    };
    m_frames.Restart();
    if (m_depthStream && m_imageStream && m_depthFps != m_imageFps)
        m_frames.TakeApart();
    m_frames.SetRunning(kDepthSet, m_depthStream && m_depthOutput);
    m_frames.SetRunning(kImageSet, m_imageStream && m_imageOutputImage);
    for (const Connection& c : {Connection{m_depthListener, &m_depthStream, StreamKind::kDepth},
                                Connection{m_imageListener, &m_imageStream, imageKind}}) {
        if (!*c.stream)
            continue;
        c.listener.SetKind(c.kind);
        c.listener.SetStream(c.stream);
        c.listener.SetActivation([this] { RequestActivation(); });
        if (callbacks)
            if (const int status = c.listener.Register(); status != kStatusOK)
                return status;
        if (const int status = m_api.StreamStart(*c.stream); status != kStatusOK)
            return status;
    }
    return kStatusOK;
}

void COpenNI2StreamBlock::TakeOverFrames()
{
    const StreamFrameSets::Taken taken = m_frames.Take();
    if (taken.outputs & (1u << kDepthSet))
        Stamp(m_depthOutput);
    if (taken.outputs & (1u << kImageSet))
        Stamp(m_imageOutputImage);
    rgbd::SayTaken(*this, FramesSource(), taken, m_frames);
}

void COpenNI2StreamBlock::StopStreams()
{
    for (auto [listener, stream] :
         {std::pair{&m_depthListener, m_depthStream}, std::pair{&m_imageListener, m_imageStream}}) {
        if (!stream)
            continue;
        listener->Unregister();
        m_api.StreamStop(stream);
        listener->SetKind(StreamKind::kNone);
    }
    rgbd::SayUnsaidDrops(*this, FramesSource(), m_frames);
}

void COpenNI2StreamBlock::ReleaseStreams()
{
    m_depthListener.Unregister();
    m_imageListener.Unregister();
    m_depthListener.Reset();
    m_imageListener.Reset();
    m_frames.Forget();
    for (OpenNI2Api::StreamHandle* stream : {&m_depthStream, &m_imageStream}) {
        if (*stream)
            m_api.StreamDestroy(*stream);
        *stream = nullptr;
    }
}

}  // namespace Qev::openni2
