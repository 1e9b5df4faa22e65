#pragma once
// The block registrants of a module that keeps a record of every block class
// of its catalog share from the start, in declaration order, and binds a
// factory to each class whose block it has: one registrant per bound record,
// made in the order of the records while the module starts and ended in the
// reverse order when it is unloaded. A record without a factory registers
// nothing, so that the order and the texts of the table never depend on which
// blocks the module has yet.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/objects/registrants.h"

namespace Qev {

using BlockFactory = IObject* (*)(const OBJECT_CREATIONCTX*);

// A block of the module: the class id of its record and its factory.
struct BoundBlock {
    const char* id;
    BlockFactory factory;
};

// The factory bound to the class id (compared letter for letter), or null.
inline BlockFactory FindBlockFactory(std::span<const BoundBlock> blocks, std::string_view id)
{
    for (const BoundBlock& block : blocks)
        if (id == block.id)
            return block.factory;
    return nullptr;
}

class BoundBlockRegistrants {
public:
    // `make` turns a record and its factory into the class's registrant.
    template <class Record, class Make>
    BoundBlockRegistrants(std::span<const Record> records, std::span<const BoundBlock> blocks, Make make)
    {
        for (const Record& record : records)
            if (BlockFactory factory = FindBlockFactory(blocks, record.id))
                m_registrants.push_back(std::make_unique<block_class_registrant>(make(record, factory)));
    }
    ~BoundBlockRegistrants()
    {
        while (!m_registrants.empty())
            m_registrants.pop_back();
    }
    BoundBlockRegistrants(const BoundBlockRegistrants&) = delete;
    BoundBlockRegistrants& operator=(const BoundBlockRegistrants&) = delete;

private:
    std::vector<std::unique_ptr<block_class_registrant>> m_registrants;
};

}  // namespace Qev
