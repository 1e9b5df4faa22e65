#pragma once
// What the media blocks that put pictures on an image output share: the
// output's datatype (a class with the exchange format, the region of
// interest and the conversion interfaces), its size (720 x 576), pixel model
// (8u) and colour model (BGR) parameters, the output's initialisation from
// them, the writing of a decoded picture into it, and the media library's
// own messages said in the block's log: each kind once a file (its errors
// as warnings, its warnings at debug level), none of an opening that failed
// and says why itself.
#include <cstdint>
#include <vector>

#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CMediaSource : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultWidth = 720;
    static constexpr std::int32_t kDefaultHeight = 576;
    static constexpr std::int32_t kDefaultPixelModel = 0;
    static constexpr std::int32_t kDefaultColorModel = 2;

    using CCatalogBlock::CCatalogBlock;

protected:
    // "image_data_type" (declared once, its default the first class with the
    // three interfaces), then "size", "pixel_model" and "color_model".
    void DeclareImageParameters();
    // The parameters of a stored signature.
    void TakeImageParameters();
    void ReleaseImageParameters();
    // The output of that id, of the class "image_data_type" holds (none while
    // it holds no class).
    void DeclareImageOutput(const char* id);
    // Gives the output its class and initialises it from the parameters;
    // throws the cast exception for a class without conversion or region of
    // interest.
    void InitImageOutput(const char* id);
    void ReleaseImageOutput() { m_videoOutput = nullptr, m_videoImage = nullptr; }
    // The track's last picture into the output (whole image, converted to its
    // size and models through `picture`, packed BGR of the track's size);
    // false when the track holds none.
    bool WritePicture(ffmpeg::video_track& video, std::vector<std::uint8_t>& picture);
    // Before an opening: the library's messages so far let go, each kind to
    // be said once again. After it: those of an opening that failed let go.
    void ForgetLibraryMessages();
    // The library's messages that came, said.
    void SayLibraryMessages();

    IStringPair* m_imageDatatype = nullptr;
    ISize2DInt* m_size = nullptr;
    IInt* m_pixelModel = nullptr;
    IInt* m_colorModel = nullptr;
    IDatatype* m_videoOutput = nullptr;
    IImage* m_videoImage = nullptr;
};

}  // namespace Qev
