#include "catalogs/gesture/datatypes/contour_datatype_base.h"

namespace Qev::contour_detail {

void ThrowNotInitialised()
{
    throw CLogicExceptionImpl("The contour is not initialised.\n");
}

}  // namespace Qev::contour_detail
