#pragma once
// The harm that the tests' plug-ins do a host, done as a plug-in built
// without the sanitizers does it, in either build: a write through an
// address the compiler cannot see to be null (one it can see is undefined
// behaviour, which the compiler may drop or turn into another fault), and a
// write of many bytes one at a time (the address sanitizer checks a memset
// and stops the process with its own report before the fault).
#include <cstddef>
#include <cstdint>

namespace Qev::testing {

inline void WriteNull()
{
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

inline void WriteBytes(void* at, unsigned char value, std::size_t count)
{
    volatile unsigned char* bytes = static_cast<unsigned char*>(at);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = value;
}

}  // namespace Qev::testing
