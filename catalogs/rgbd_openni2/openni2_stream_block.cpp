#include "catalogs/rgbd_openni2/openni2_stream_block.h"

#include <utility>

#include "qev/IImageInitInfo.h"

namespace Qev::openni2 {

COpenNI2StreamBlock::COpenNI2StreamBlock(const OBJECT_CREATIONCTX* context, OpenNI2Api& api)
    : CCatalogBlock(context), m_api(api)
{
}

bool COpenNI2StreamBlock::InitImages(const char* outputID, std::int32_t colourModel, std::int32_t pixelModel,
                                     std::int32_t width, std::int32_t height, VideoFrameListener& listener,
                                     IImage*& output)
{
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->SetColorModel(colourModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    output = GetOutputDatatype<IImage>(outputID);
    output->Init(info.get());
    counted<IImage> ready = NewDatatype<IImage>("base", "image");
    ready->Init(info.get());
    counted<IImage> work = NewDatatype<IImage>("base", "image");
    work->Init(info.get());
    listener.SetReadyImage(std::move(ready));
    listener.SetWorkImage(std::move(work));
    return true;
}

int COpenNI2StreamBlock::StartStreams(StreamKind imageKind, bool callbacks)
{
    struct Connection {
        VideoFrameListener& listener;
        OpenNI2Api::StreamHandle* stream;
        StreamKind kind;
    };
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
    if (m_depthOutput && m_depthListener.TakeOver(*m_depthOutput))
        Stamp(m_depthOutput);
    if (m_imageOutputImage && m_imageListener.TakeOver(*m_imageOutputImage))
        Stamp(m_imageOutputImage);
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
}

void COpenNI2StreamBlock::ReleaseStreams()
{
    m_depthListener.Unregister();
    m_imageListener.Unregister();
    m_depthListener.Reset();
    m_imageListener.Reset();
    for (OpenNI2Api::StreamHandle* stream : {&m_depthStream, &m_imageStream}) {
        if (*stream)
            m_api.StreamDestroy(*stream);
        *stream = nullptr;
    }
}

}  // namespace Qev::openni2
