#pragma once
// The base of the OpenCV module's blocks and the conventions they share:
//   - activation: event based, on one input, given to the constructor;
//   - time stamps: an output's creation time is the current time of the
//     clock the block was given at Init;
//   - reporting: Init's checks post errors; exceptions of the kernel family
//     that a block catches in a hook are posted at Debug level, OpenCV's own
//     exceptions reach the block base, which reports them;
//   - parameter hooks that act only in an initialised patch test
//     IsInitialized, which already holds inside Init (a block may run its
//     own parameter hook from Init to apply the current value);
//   - an image whose init info is missing is "Invalid type cast.\n".
#include <exception>
#include <utility>

#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/catalog_block.h"

namespace Qev::opencv {

class COpenCVBlock : public CCatalogBlock {
protected:
    COpenCVBlock(const OBJECT_CREATIONCTX* context, const char* activatingInput);

    // From the start of the block's Init until its Done has run.
    bool IsInitialized() const { return IsRunning(); }

    // Sets the output's creation time to the current time of the Init clock.
    void StampWithClock(IDatatype* output) const { output->SetCreationTime(Now()); }

    // Runs the body; an exception of the kernel family is posted at Debug
    // level with its message and the hook answers `answer`.
    template <class Body>
    bool PostingExceptions(bool answer, Body&& body)
    {
        try {
            return std::forward<Body>(body)();
        } catch (const IException& e) {
            NotifyDebug("%s", e.GetDescription());
            return answer;
        }
    }

    // The image's init info; the cast exception when it has none.
    static IImageInitInfo& ImageInitInfoOf(IDatatype* image);
    // A new image init info holding a copy of the image's.
    counted<IImageInitInfo> CopyOfImageInitInfo(IDatatype* image);

    // The formats the in-place filters refuse at Init, each posted as an
    // error: the 4:2:0 planar colour models ("Unsupported color space : <name>")
    // and the signed 16-bit pixel model. True when the image has neither.
    bool RefuseUnfilterableFormats(const IImage& image);
    // The checks of the trackers' input, in this order, the first failure
    // posted as an error after the hook's name ("<hook> -- The input image
    // must have one color channel.\n", "... 8 bits per channel.\n", "...
    // should be gray.\n"): true for a grey 8-bit image.
    bool RefuseAllButGrey(const IImage& image, const char* hook);
};

}  // namespace Qev::opencv
