#include "catalogs/cuda/cuda_datatypes.h"

#include <exception>

#include "catalogs/cuda/cuda_font.h"
#include "catalogs/cuda/cuda_image.h"
#include "common/media/freeimage_library.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::cuda {

namespace {

// FreeImage serves the images' file and memory exchange: it starts when the
// module's code is loaded, with the first of its objects, and stops when it
// is unloaded.
__attribute__((constructor)) void StartFreeImage() { media::StartFreeImage(); }
__attribute__((destructor)) void StopFreeImage() { media::StopFreeImage(); }

}  // namespace

IObject* CreateImage(const OBJECT_CREATIONCTX* context)
{
    try {
        return new cuda_image_impl(context);
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

IObject* CreateFontBitmap(const OBJECT_CREATIONCTX* context)
{
    try {
        return new cuda_font_impl(context);
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

}  // namespace Qev::cuda
