#include "kernel/blocks/subpatch/subpatch_registry.h"

#include "kernel/blocks/subpatch/for_loop.h"
#include "kernel/blocks/subpatch/subpatch_activation_pin.h"
#include "kernel/blocks/subpatch/subpatch_block.h"
#include "kernel/blocks/subpatch/subpatch_input_pin.h"
#include "kernel/blocks/subpatch/subpatch_output_pin.h"
#include "kernel/blocks/subpatch/subpatch_parameter_pin.h"

namespace Qev {

namespace {

constexpr const char* kCategory = "FlowAndControlStructures";
constexpr const char* kPinText =
    "A block which enables communication between the container patch and the contained subpatch";

const kernel_block_row kBlocks[] = {
    {"subpatch", "Subpatch",
     "Subpatches let you group block together and see them as a single block. Their inputs, outputs and "
     "parameters are the pin blocks placed inside.", kCategory, 1808, &AllocateBlock<CSubpatchBlockImpl>},
    {"for_loop", "ForLoop",
     "A ForLoop let you execute the subpatch a finite number of times. Inputs are taken before the first "
     "iteration and outputs are produced after the last one.", kCategory, 1667, &AllocateBlock<CForLoopBlockImpl>},
    {"for_loop_index", "ForLoopIndex",
     "When used inside a ForLoop subpatch, provide the index of the current iteration loop.", kCategory, 1669,
     &AllocateBlock<CForLoopIndexBlockImpl>},
    {"subpatch_input_pin", "SubpatchInputPin", kPinText, kCategory, 1661,
     &AllocateBlock<CSubpatchInputPinBlockImpl>},
    {"subpatch_output_pin", "SubpatchOuputPin", kPinText, kCategory, 1662,
     &AllocateBlock<CSubpatchOutputPinBlockImpl>},
    {"subpatch_parameter_pin", "SubpatchParameterPin", kPinText, kCategory, 1663,
     &AllocateBlock<CSubpatchParameterPinBlockImpl>},
    {"subpatch_activation_pin", "SubpatchActivationPin",
     "The subpatch activation pin can be placed inside a subpatch to get a trigger event each time the subpatch is "
     "executed. Inside a ForLoop it fires once per activation of the loop, not once per iteration; outside a "
     "subpatch it has no effect.", kCategory, 1668, &AllocateBlock<CSubpatchActivationPinBlockImpl>},
};

}  // namespace

std::span<const kernel_block_row> SubpatchBlockRows() { return kBlocks; }

}  // namespace Qev
