// Writes the patch that the remote end-to-end tests drive through subpatch pins
// and a file-name parameter:
//
//   generator (2) -> scale (x gain) -> "result" (subpatch output pin)
//   generator     -> twice (x gain)
//   "gain" (subpatch parameter pin, 4) -> scale.scalar_value, twice.scalar_value
//   media (string generator, a file name: <patch folder>/../media/clip.txt)
//
// Usage: qev_make_remote_pins_patch <kernel library> <output file>
#include <filesystem>

#include "examples/patch_builder.h"
#include "qev/IBlockOperations.h"
#include "qev/ISubpatchPinBlocks.h"

namespace {

using namespace Qev;

constexpr double kGeneratorValue = 2.0;
constexpr double kGain = 4.0;
constexpr std::int32_t kMultiply = 3;
constexpr std::int32_t kFilenameString = 1;

std::filesystem::path g_output;

IPin* ParameterPin(IBlock* block, const char* id)
{
    auto& signature = dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    return signature.GetParameters()->GetItem(id)->GetPin();
}

IPin* OutputPin(IBlock* block, const char* id)
{
    auto& signature = dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    return signature.GetOutputs()->GetItem(id)->GetPin();
}

counted_ref<IPatch> BuildPins(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* generator = b.Add(p, "double_generator", "generator");
    b.SetDouble(p, generator, "value", kGeneratorValue);
    IBlock* scale = b.Add(p, "scalar_arith_op_double", "scale");
    b.SetInt(p, scale, "op_type", kMultiply);
    IBlock* twice = b.Add(p, "scalar_arith_op_double", "twice");
    b.SetInt(p, twice, "op_type", kMultiply);
    b.Link(p, generator, "output", scale, "input");
    b.Link(p, generator, "output", twice, "input");

    IBlock* gain = b.Add(p, "subpatch_parameter_pin", "gain");
    for (IBlock* target : {scale, twice})
        if (!p.Link(OutputPin(gain, "output"), ParameterPin(target, "scalar_value")))
            throw std::runtime_error("Cannot link the parameter pin");
    dynamic_cast<IIDBase&>(*gain).SetID("gain");
    b.SetDouble(p, gain, "parameter", kGain);

    IBlock* result = b.Add(p, "subpatch_output_pin", "result");
    b.Link(p, scale, "output", result, "input");
    dynamic_cast<IIDBase&>(*result).SetID("result");

    IBlock* media = b.Add(p, "string_generator", "media");
    b.SetInt(p, media, "string_type", kFilenameString);
    const std::filesystem::path clip = g_output.parent_path().parent_path() / "media" / "clip.txt";
    b.SetString(p, media, "value", clip.string().c_str());
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3)
        g_output = std::filesystem::absolute(argv[2]);
    return Qev::examples::WritePatch(argc, argv, &BuildPins);
}
