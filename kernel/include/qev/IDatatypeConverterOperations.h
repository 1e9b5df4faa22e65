#pragma once
// The former name of the datatype converter interface, kept for the code that
// still spells it this way.
#include "qev/IDatatype.h"

namespace Qev {

using IDatatypeConverterOperations = IDatatypeConverter;

}  // namespace Qev
