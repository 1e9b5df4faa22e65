#pragma once
// Chain patches of the kernel's own blocks, built through a kernel: an int
// generator followed by additions of 1, each addition's input linked from the
// block before it. Head first links the chain from its generator on, as a user
// draws it and as the kernel then saves it; tail first from its last block back.
#include <string>
#include <vector>

#include "examples/patch_builder.h"

namespace Qev::bench {

enum class LinkOrder { HeadFirst, TailFirst };

inline const char* LinkOrderName(LinkOrder order) { return order == LinkOrder::HeadFirst ? "head" : "tail"; }

// The blocks of the chain, added to the patch and not linked yet.
inline std::vector<IBlock*> AddChainBlocks(examples::PatchBuilder& b, IPatch& patch, int blocks)
{
    std::vector<IBlock*> chain{b.Add(patch, "int_generator", "generator")};
    for (int k = 1; k < blocks; ++k) {
        chain.push_back(b.Add(patch, "scalar_arith_op_int", ("add_" + std::to_string(k)).c_str()));
        b.SetInt(patch, chain.back(), "scalar_value", 1);
    }
    return chain;
}

inline void LinkChain(examples::PatchBuilder& b, IPatch& patch, const std::vector<IBlock*>& chain, LinkOrder order)
{
    const int n = static_cast<int>(chain.size());
    for (int i = 1; i < n; ++i) {
        const int k = order == LinkOrder::TailFirst ? n - i : i;
        b.Link(patch, chain[k - 1], "output", chain[k], "input");
    }
}

inline counted_ref<IPatch> BuildChain(examples::PatchBuilder& b, int blocks, LinkOrder order)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    LinkChain(b, *patch.get(), AddChainBlocks(b, *patch.get(), blocks), order);
    return patch;
}

}  // namespace Qev::bench
