#pragma once
// The block whose call each thread is in ("the block in hand"), where the
// report of a fatal signal reads it (fatal_signal_report.h) on the thread the
// signal came on: the engine sets it around each call of a block's (a pass
// block by block, beside what its stop watchdog reads), the kernel around a
// block's creation, and the block base's signature hooks through the kernel
// services (qev/IBlockCalls.h). The texts are held by whoever set them, for
// as long as the block is in hand; nothing here allocates or locks.
#include <atomic>
#include <string>
#include <utility>

namespace Qev {

class IBlock;
class IObjectClass;
class IKernelServices;

// A block as a report names it: "label" (catalog, class), and the file of
// the third party's library it runs ("" for none).
struct BlockHand {
    std::string label;
    std::string catalogID;
    std::string classID;
    std::string library;
};

// The texts of a block (of a block of `blockClass` being made, when `block`
// is null) as they stand now; empty ones for what cannot be told (the
// engine's, over the patch model).
BlockHand DescribeBlockHand(IKernelServices* services, IBlock* block, const IObjectClass* blockClass);
// Those of a block of the class of that catalog being made.
BlockHand ClassBlockHand(const std::string& catalogID, const IObjectClass* blockClass);

struct BlockInHand {
    const char* call = nullptr;  // a text that lives as long as the process ("Execute")
    const BlockHand* hand = nullptr;
};

// This thread's record (in the kernel library's static thread storage, so
// that a signal handler reads it without allocating).
BlockInHand& ThreadBlockInHand() noexcept;

// The call and block in hand for the scope's life; then what was there before.
class BlockInHandScope {
public:
    BlockInHandScope(const char* call, const BlockHand* hand) noexcept
        : m_record(ThreadBlockInHand()), m_previous(m_record)
    {
        m_record.call = call;
        m_record.hand = hand;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~BlockInHandScope()
    {
        m_record = m_previous;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    BlockInHandScope(const BlockInHandScope&) = delete;
    BlockInHandScope& operator=(const BlockInHandScope&) = delete;

private:
    BlockInHand& m_record;
    const BlockInHand m_previous;
};

// A block in hand whose texts the scope holds itself (a block being made,
// a call a module records).
class HeldBlockInHand {
public:
    HeldBlockInHand(const char* call, BlockHand hand) : m_hand(std::move(hand)), m_scope(call, &m_hand) {}

private:
    const BlockHand m_hand;
    const BlockInHandScope m_scope;
};

// The call of a block's creation.
inline constexpr const char* kCreateCall = "Create";

}  // namespace Qev
