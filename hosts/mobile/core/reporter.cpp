#include "hosts/mobile/reporter.h"

namespace Qev::mobile {

Reporter::~Reporter() = default;

}  // namespace Qev::mobile
