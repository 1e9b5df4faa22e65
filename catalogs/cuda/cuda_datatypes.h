#pragma once
// The objects of the module's two datatypes, as their registrations make
// them. The CUDA image and the CUDA font bitmap run their device work through
// the image operation dispatcher, which this build of the module does not
// hold yet: making either throws a logic exception that says so. The CUDA
// image's init info is whole (cuda_image_init_info.h).
#include "qev/IObject.h"

namespace Qev::cuda {

IObject* CreateImage(const OBJECT_CREATIONCTX* context);
IObject* CreateFontBitmap(const OBJECT_CREATIONCTX* context);

}  // namespace Qev::cuda
