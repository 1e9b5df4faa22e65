// Writes a chain patch of the kernel's own blocks (bench/patch/chain_patch.h)
// through the kernel library, for the console host to load and run.
//
// Usage: qev_make_chain <kernel library> <output file> <blocks> head|tail
// A relative output file starts at the kernel library's folder, as every
// patch the kernel saves.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/patch/chain_patch.h"

int main(int argc, char** argv)
{
    using namespace Qev::bench;
    const std::string order = argc == 5 ? argv[4] : "";
    const int blocks = argc == 5 ? std::atoi(argv[3]) : 0;
    if (blocks < 1 || (order != "head" && order != "tail")) {
        std::fprintf(stderr, "Usage: %s <kernel library> <output file> <blocks> head|tail\n", argv[0]);
        return 2;
    }
    const LinkOrder links = order == "head" ? LinkOrder::HeadFirst : LinkOrder::TailFirst;
    return Qev::examples::WritePatch(3, argv, [&](Qev::examples::PatchBuilder& b) {
        return BuildChain(b, blocks, links);
    });
}
