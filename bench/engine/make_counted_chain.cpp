// Writes a chain patch of the kernel's own blocks (bench/patch/chain_patch.h)
// that a clock drives and that counts its own passes, for the console host's
// benchmark (bench/console_chain.sh): the generator emits 1 on every clock
// tick, so the tail of a chain of n blocks holds n after each pass, and a
// running sum of the tail's values (the block "passes") holds n times the
// passes that reached the tail.
//
// Usage: qev_make_counted_chain <kernel library> <output file> <blocks>
// A relative output file starts at the kernel library's folder, as every
// patch the kernel saves.
#include <cstdio>
#include <cstdlib>

#include "bench/patch/chain_patch.h"

int main(int argc, char** argv)
{
    using namespace Qev;
    const int blocks = argc == 4 ? std::atoi(argv[3]) : 0;
    if (blocks < 1) {
        std::fprintf(stderr, "Usage: %s <kernel library> <output file> <blocks>\n", argv[0]);
        return 2;
    }
    return examples::WritePatch(3, argv, [&](examples::PatchBuilder& b) {
        counted_ref<IPatch> patch(b.Kernel().CreatePatch());
        const std::vector<IBlock*> chain = bench::AddChainBlocks(b, *patch.get(), blocks);
        b.SetInt(*patch.get(), chain.front(), "value", 1);
        b.SetBool(*patch.get(), chain.front(), "continuous_output", true);
        bench::LinkChain(b, *patch.get(), chain, bench::LinkOrder::HeadFirst);
        IBlock* passes = b.Add(*patch.get(), "moving_arith_op", "passes");
        b.Link(*patch.get(), chain.back(), "output", passes, "input");
        return patch;
    });
}
