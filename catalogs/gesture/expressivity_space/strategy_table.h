#pragma once
// The tables of strategies that a block of the general-space chain picks by
// an int parameter (the quantizers of the hit cell detector, the potential
// kinds of the potentials blocks): rows {key, display name, factory (owner
// block, key) -> new strategy}, static and filled when the module is loaded.
// Each block holds an accessor bound to itself that counts the rows, gives
// the display names in row order (its combo's items) and makes the strategy
// of a key (none for a key no row has, or without an owner).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Qev::gesture {

template <class Owner, class Strategy>
struct StrategyRow {
    std::int32_t key;
    std::string name;
    std::unique_ptr<Strategy> (*make)(Owner& owner, std::int32_t key);
};

template <class Owner, class Strategy>
class StrategyTable {
public:
    using Row = StrategyRow<Owner, Strategy>;

    StrategyTable(std::span<const Row> rows, Owner* owner) : m_rows(rows), m_owner(owner) {}

    std::int32_t Count() const { return static_cast<std::int32_t>(m_rows.size()); }
    // The display name of row i (empty for an index outside the table).
    std::string Name(std::int32_t i) const
    {
        return i >= 0 && i < Count() ? m_rows[static_cast<std::size_t>(i)].name : std::string();
    }
    // The strategy of the first row of that key; its factory's exceptions
    // pass on.
    std::unique_ptr<Strategy> Create(std::int32_t key) const
    {
        if (!m_owner)
            return nullptr;
        for (const Row& row : m_rows)
            if (row.key == key)
                return row.make(*m_owner, key);
        return nullptr;
    }

private:
    std::span<const Row> m_rows;
    Owner* m_owner;
};

}  // namespace Qev::gesture
