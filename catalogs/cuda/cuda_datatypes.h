#pragma once
// The objects of the module's two datatypes, as their registrations make
// them: the CUDA image (cuda_image.h); the CUDA font bitmap, which this build
// of the module does not hold yet: making it throws a logic exception that
// says so.
#include "qev/IObject.h"

namespace Qev::cuda {

IObject* CreateImage(const OBJECT_CREATIONCTX* context);
IObject* CreateFontBitmap(const OBJECT_CREATIONCTX* context);

}  // namespace Qev::cuda
