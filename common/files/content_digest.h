#pragma once
// A digest of what a file holds: 64 bits of its bytes, mixed four words at
// a time, and its length, as one text ("<length>:<16 hex digits>"). It tells
// a file changed in place at the same size from the file it was, whatever
// its modification time says (a copy that keeps the times, a time set
// back); it is no defence against a file made to match a digest.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tqc {

// The digest of the bytes given.
std::string ContentDigest(const void* bytes, std::size_t count);

// The digest of a regular file's bytes (links followed; never waiting on a
// FIFO); empty when the file cannot be read to its end.
std::string FileContentDigest(const std::string& path);

}  // namespace tqc
