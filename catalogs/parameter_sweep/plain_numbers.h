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

}  // namespace Qev::plain_numbers
