#pragma once
// An alternate stack for the signals of the calling thread, for as long as
// the scope lives: a fatal signal that comes because the thread's own stack
// overflowed (a call that recursed without end) can only be handled on a
// stack of its own, and is otherwise the end of the process without a word.
// Every thread the engine and the hosts start runs its body in one
// (WithSignalStack), so that the report of a fatal signal (the kernel's)
// writes its line whatever thread the signal came on. A thread that has an
// alternate stack already (a sanitizer's) keeps it.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <utility>

namespace tqc {

class ThreadSignalStack {
public:
    // Room for the report's handler, with a page below it that no process
    // may touch (a handler that overran it faults there).
    static constexpr std::size_t kBytes = std::size_t{128} << 10;

    ThreadSignalStack() noexcept
    {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
            return;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        m_length = kBytes + page;
        void* pages = ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (pages == MAP_FAILED)
            return;
        ::mprotect(pages, page, PROT_NONE);
        stack_t own{};
        own.ss_sp = static_cast<char*>(pages) + page;
        own.ss_size = kBytes;
        if (::sigaltstack(&own, nullptr) != 0) {
            ::munmap(pages, m_length);
            return;
        }
        m_pages = pages;
    }
    ~ThreadSignalStack()
    {
        if (!m_pages)
            return;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        ::sigaltstack(&none, nullptr);
        ::munmap(m_pages, m_length);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* m_pages = nullptr;
    std::size_t m_length = 0;
};

// The body of a thread, run on a thread with its own signal stack.
template <class Body>
auto WithSignalStack(Body body)
{
    return [body = std::move(body)]() mutable {
        const ThreadSignalStack stack;
        body();
    };
}

}  // namespace tqc
