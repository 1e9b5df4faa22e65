#include "hosts/mobile/core/reporter.h"

namespace Qev::mobile {

Reporter::~Reporter() = default;

}  // namespace Qev::mobile
