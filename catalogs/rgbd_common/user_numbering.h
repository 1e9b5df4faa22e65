#pragma once
// The stable numbers of the tracked users: a slot (skeleton position + 1)
// keeps its number while it is seen in consecutive passes; a newcomer gets
// the next number, after which the next number is the smallest one no user
// of the pass holds (also none that a later slot of the pass keeps, so that
// no two users ever share a number); a user lost makes its number the next one (the last
// lost, in slot order, when several go in one pass). Numbers start at 1.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Qev::rgbd {

class CUserNumbering {
public:
    struct Pass {
        std::vector<std::pair<std::int32_t, std::int32_t>> users;  // slot, number, in slot order
        std::vector<std::int32_t> newNumbers;                      // in the order given
        std::vector<std::int32_t> lostNumbers;                     // in slot order
    };
    // The slots seen in this pass, in increasing order.
    Pass Update(const std::vector<std::int32_t>& slots);
    void Reset();
    std::int32_t Next() const { return m_next; }

private:
    std::map<std::int32_t, std::int32_t> m_numbers;
    std::int32_t m_next = 1;
};

}  // namespace Qev::rgbd
