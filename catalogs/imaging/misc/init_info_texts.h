#pragma once
// The formats of two inputs compared as the comparison blocks compare them:
// their init infos as serialised data, and the text forms that the blocks
// quote when the formats differ.
#include <string>

#include "qev/IDatatype.h"

namespace Qev {

// Equal when both are missing, or both exist and hold the same serialised data.
bool SameInitInfos(IDatatypeInitInfo* first, IDatatypeInitInfo* second);

// The init info's text form; empty for a missing one.
std::string InitInfoText(IDatatypeInitInfo* initInfo);

}  // namespace Qev
