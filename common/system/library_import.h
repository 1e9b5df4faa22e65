#pragma once
// A loaded shared object's import of a function: the slot that the dynamic
// linker filled with the function's address, through which every call of
// the object reaches it. Set to another function, the object's calls reach
// that one until it is set back; the slots of objects bound at their load
// (made read-only after it) are opened for the write and closed again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Qev {

class LibraryImport {
public:
    // Every import of the symbol by the loaded objects whose path (as the
    // dynamic linker names them) `which` accepts.
    static std::vector<LibraryImport> FindAll(const std::function<bool(std::string_view path)>& which,
                                              const char* symbol);

    // The import of the symbol by the first loaded library whose file name
    // (the last part of its path) starts with `library`, as
    // "libportaudio.so"; none when no such library is loaded or it does not
    // import the symbol.
    static std::optional<LibraryImport> Find(const char* library, const char* symbol);

    // The function the object's calls reach now.
    void* Get() const;

    // Makes the object's calls reach that function; false when the slot
    // could not be written.
    bool Set(void* function) const;

private:
    LibraryImport(void** slot, std::uintptr_t readOnlyStart, std::uintptr_t readOnlyEnd)
        : m_slot(slot), m_readOnlyStart(readOnlyStart), m_readOnlyEnd(readOnlyEnd)
    {
    }

    void** m_slot;
    // The part of the object made read-only after its relocation.
    std::uintptr_t m_readOnlyStart, m_readOnlyEnd;
};

// A library's import set to a function for as long as the object lives, and
// set back to `original` then, unless another part of the process has set
// its own in between. Nothing is set where the library or its import is not
// there.
class ImportRedirect {
public:
    ImportRedirect(const char* library, const char* symbol, void* function, void* original);
    ~ImportRedirect();
    ImportRedirect(const ImportRedirect&) = delete;
    ImportRedirect& operator=(const ImportRedirect&) = delete;

    // Whether the library's calls reach the function.
    bool Held() const { return m_held; }

private:
    std::optional<LibraryImport> m_import;
    void* m_function;
    void* m_original;
    bool m_held = false;
};

}  // namespace Qev
