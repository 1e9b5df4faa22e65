#pragma once
// Bytes for the tests of readers that must refuse what is no file of theirs.
#include <cstddef>
#include <random>
#include <string>

namespace tqc::testing {

// Bytes of a fixed pseudo-random sequence, the same on every run: a file
// that is no file of any format.
inline std::string PseudoRandomBytes(std::size_t count)
{
    std::mt19937 generator(20261228);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

}  // namespace tqc::testing
