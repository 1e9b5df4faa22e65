#include "catalogs/gesture/datatypes/trajectory_datatype_base.h"

namespace Qev::trajectory_detail {

void ThrowNotInitialised()
{
    throw CLogicExceptionImpl("The trajectory is not initialised.\n");
}

}  // namespace Qev::trajectory_detail
