#pragma once
// The number parameters reviewed as sizing nothing that their block keeps
// (number_bounds_walk_test.cpp): thresholds, gains, coordinates, angles,
// colours' channels, rates and ports, times of day, indexes into what the
// block already holds.
#include <set>
#include <string>
#include <tuple>

namespace Qev::plain_numbers {

using Key = std::tuple<std::string, std::string, std::string>;  // catalog, class, parameter

const std::set<Key>& PlainNumbers();

// The number parameters reviewed as sizing what their block keeps (a count
// of pins or cells, a buffer's samples, a window, a dimension), held today by
// their domain or by their block's own check at Init, whose declaration
// (pin_info::bounds) is still to be made: the walk takes them as listed, and
// a parameter that moves to a declaration leaves this list.
const std::set<Key>& SizingToDeclare();

}  // namespace Qev::plain_numbers
