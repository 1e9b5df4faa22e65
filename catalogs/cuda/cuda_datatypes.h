#pragma once
// The objects of the module's two datatypes, as their registrations make
// them: the CUDA image (cuda_image.h) and the CUDA font bitmap (cuda_font.h).
#include "qev/IObject.h"

namespace Qev::cuda {

IObject* CreateImage(const OBJECT_CREATIONCTX* context);
IObject* CreateFontBitmap(const OBJECT_CREATIONCTX* context);

}  // namespace Qev::cuda
