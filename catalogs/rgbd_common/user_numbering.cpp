#include "catalogs/rgbd_common/user_numbering.h"

#include <set>

namespace Qev::rgbd {

CUserNumbering::Pass CUserNumbering::Update(const std::vector<std::int32_t>& slots)
{
    Pass pass;
    std::map<std::int32_t, std::int32_t> numbers;
    for (std::int32_t slot : slots) {
        const auto kept = m_numbers.find(slot);
        if (kept != m_numbers.end()) {
            numbers[slot] = kept->second;
        } else {
            pass.newNumbers.push_back(m_next);
            numbers[slot] = m_next;
            // Free means held by no user of this pass: neither one numbered
            // so far nor one of a later slot that keeps its number.
            std::set<std::int32_t> used;
            for (const auto& [_, number] : numbers)
                used.insert(number);
            for (std::int32_t later : slots)
                if (const auto held = m_numbers.find(later); held != m_numbers.end())
                    used.insert(held->second);
            std::int32_t next = 1;
            while (used.count(next))
                ++next;
            m_next = next;
        }
        pass.users.emplace_back(slot, numbers[slot]);
    }
    for (const auto& [slot, number] : m_numbers)
        if (!numbers.count(slot)) {
            pass.lostNumbers.push_back(number);
            m_next = number;
        }
    m_numbers = std::move(numbers);
    return pass;
}

void CUserNumbering::Reset()
{
    m_numbers.clear();
    m_next = 1;
}

}  // namespace Qev::rgbd
