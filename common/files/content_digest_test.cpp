#include "common/files/content_digest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/files/test_folder.h"

namespace {

using tqc::ContentDigest;
using tqc::FileContentDigest;
using tqc::testing::TestFolder;

std::vector<unsigned char> Noise(std::size_t count, std::uint32_t seed)
{
    std::vector<unsigned char> bytes(count);
    for (unsigned char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

// A file's digest is that of its bytes, whatever the size (around the
// stripe, the word and the file read's pieces); it holds the length.
TEST(ContentDigest, AFilesDigestIsThatOfItsBytes)
{
    const TestFolder folder;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{31},
                                   std::size_t{32}, std::size_t{33}, std::size_t{1000}, (std::size_t{1} << 20) - 1,
                                   std::size_t{1} << 20, (std::size_t{1} << 20) + 45, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        const std::vector<unsigned char> bytes = Noise(size, static_cast<std::uint32_t>(size));
        const std::string path = folder / "file";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string digest = FileContentDigest(path);
        EXPECT_EQ(digest, ContentDigest(bytes.data(), bytes.size()));
        EXPECT_EQ(digest.substr(0, digest.find(':')), std::to_string(size));
    }
}

// Every single-byte change of a file at the same size, at each place, and
// every flip of each bit of a short one, gives another digest.
TEST(ContentDigest, ASingleByteChangedAtTheSameSizeChangesIt)
{
    std::vector<unsigned char> bytes = Noise(4096 + 13, 7);
    std::set<std::string> seen{ContentDigest(bytes.data(), bytes.size())};
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        bytes[at] ^= 0x5A;
        EXPECT_TRUE(seen.insert(ContentDigest(bytes.data(), bytes.size())).second) << at;
        bytes[at] ^= 0x5A;
    }
    std::vector<unsigned char> small = Noise(40, 9);
    for (std::size_t bit = 0; bit < small.size() * 8; ++bit) {
        small[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        EXPECT_TRUE(seen.insert(ContentDigest(small.data(), small.size())).second) << bit;
        small[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    }
}

// What is no regular file, or cannot be read, has no digest.
TEST(ContentDigest, WhatIsNoReadableRegularFileHasNone)
{
    const TestFolder folder;
    EXPECT_EQ(FileContentDigest(folder / "missing"), "");
    EXPECT_EQ(FileContentDigest(folder.Path()), "");
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FileContentDigest(fifo), "");
}

}  // namespace
