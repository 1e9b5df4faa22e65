#pragma once
// What the image blocks of the base blocks module share: the layout of an
// image that a block prepared its output and its tables for, which it
// compares with its input's at every activation (an input of another size
// or format prepares the block again, so nothing is read or written past an
// image), and the init info of an output made like the input's.
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/lab_calls.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"

namespace Qev::base {

struct ImageLayout {
    std::int32_t colorModel = -1;
    std::int32_t pixelModel = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t step = 0;

    static ImageLayout Of(const IImage& image)
    {
        return {image.GetColorModel(), image.GetPixelModel(), image.GetWidth(), image.GetHeight(), image.GetStep()};
    }
    friend bool operator==(const ImageLayout&, const ImageLayout&) = default;
};

class CImageBlock : public CBaseBlock {
public:
    explicit CImageBlock(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) {}

protected:
    // A new image init info holding the fields of the image's own; the cast
    // exception when the image has none.
    counted<IImageInitInfo> InitInfoLike(IImage& image)
    {
        auto* source = dynamic_cast<IImageInitInfo*>(image.GetInitInfo());
        if (!source)
            throw CCastExceptionImpl();
        counted<IImageInitInfo> copy = NewInitInfo<IImageInitInfo>("base", "image");
        copy->SetColorModel(source->GetColorModel());
        copy->SetPixelModel(source->GetPixelModel());
        copy->SetWidth(source->GetWidth());
        copy->SetHeight(source->GetHeight());
        copy->SetStepSize(source->GetStepSize());
        copy->SetClear(true);
        return copy;
    }
    // The image initialised anew with the init info.
    static void Reinitialise(IImage& image, IDatatypeInitInfo* initInfo)
    {
        image.Done();
        image.Init(initInfo);
    }
};

}  // namespace Qev::base
