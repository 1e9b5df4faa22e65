#include "catalogs/imaging/composition/picture_in_picture.h"

namespace Qev {

void CPictureInPicture::OnChangedParameter(const std::string&)
{
    if (!IsRunning())
        FireSignatureChanged();
}

}  // namespace Qev
