#pragma once
// The kernel values behind the parameter items: reading the components of a
// geometric or vector value into the numbers of its composite item, and
// writing them back into a new value, in the order of the item's parts.
// Both throw CTQCastException when the value does not offer the interface of
// its datatype id.
#include <string_view>
#include <vector>

#include "qev/IDatatype.h"

namespace qev::editor {

// The components of the value, one number per part; false when the datatype
// id is not a composite one. A region's first number is its null flag (0 or 1).
bool ReadComponents(std::string_view datatypeID, const Qev::IDatatype* value, std::vector<double>& components);
// Hands the components to the value's setter; false when the id is not a
// composite one. Integer datatypes take the numbers truncated.
bool WriteComponents(std::string_view datatypeID, Qev::IDatatype* value, const std::vector<double>& components);

}  // namespace qev::editor
