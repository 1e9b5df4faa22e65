// Builds the entropy example patch through the kernel library and saves it
// in the XML patch format: a sine of 16 samples a cycle, four cycles per
// buffer, coarse grained by 2 and its sample entropy written to a text file
// beside the patch, and the rarity of three levels among each other written
// to another.
//
//   tick (every 100 ms) -> tone (AudioGenerator: 1600 samples per second,
//                          buffers of 64 samples, sine 100 Hz, amplitude 1)
//                       -> coarse (CoarseGraining: factor 2)
//                       -> entropy (SampleEntropy: m 2, r 0.2, normalised)
//                       -> file ("entropy_demo.txt")
//   tick -> level_i, level_ii, level_iii (SignalGenerator: constants 0.1,
//           0.2 and 0.9)
//        -> rarity (RarityIndex: 3 inputs, Contrast, bins 0.3 0.3 0.4)
//        -> row (Matrix Composer: all items at once, 1 x 3)
//        -> rarity_file ("entropy_demo_rarity.txt")
//
// The 1 x 1 matrix in the first file is the sample entropy at template length
// 1 of the 32 means of the sine's sample pairs, normalised; the 1 x 3 matrix
// in the second the rarity of each level's bin among the others': ln 2.25,
// ln 2.25 and ln 9.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevGestureProcessing registered.
// Usage: qev_make_entropy_demo <kernel library> <output file>
#include <cstdio>
#include <string>

#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 1000000;  // 100 ms in 100-ns ticks
constexpr examples::SineBuffers kSine = {1600, 64, 100.0};
constexpr std::int32_t kFactor = 2;
constexpr std::int32_t kM = 2;
constexpr double kR = 0.2;
constexpr const char* kLevelNames[] = {"level_i", "level_ii", "level_iii"};
constexpr double kLevels[] = {0.1, 0.2, 0.9};
constexpr std::int32_t kLevelCount = 3;
constexpr std::int32_t kDouble = 0;
constexpr std::int32_t kConstant = 1;
constexpr std::int32_t kContrast = 1;
constexpr std::int32_t kAllItems = 2;

// The three levels, their rarity among each other, gathered into one row
// and written to a file of their own.
void AddRarityOfLevels(examples::PatchBuilder& b, IPatch& p, IBlock* tick)
{
    IBlock* rarity = b.Add(p, "QevGP", "rarityindex", "rarity");
    b.SetInt(p, rarity, "raritynumberinputid", kLevelCount);
    b.SetInt(p, rarity, "raritytypeid", kContrast);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", kLevelCount);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "rarity_file");
    b.SetString(p, file, "filename", "entropy_demo_rarity.txt");
    for (std::int32_t i = 0; i < kLevelCount; ++i) {
        IBlock* level = b.Add(p, "base", "SignalGenerator", kLevelNames[i]);
        b.SetInt(p, level, "OutputType", kDouble);
        b.SetInt(p, level, "WaveformType", kConstant);
        b.SetDouble(p, level, "SignalAmplitude", 0.0);
        b.SetDouble(p, level, "SignalOffset", kLevels[i]);
        b.LinkToSyncIn(p, tick, "bang", level);
        const std::string suffix(static_cast<std::size_t>(i + 1), 'i');
        char composerInput[sizeof "input_-2147483648"];
        std::snprintf(composerInput, sizeof composerInput, "input_%02d", i);
        b.Link(p, level, "OutputSignal", rarity, ("rarityinput_" + suffix).c_str());
        b.Link(p, rarity, ("rarityoutput_" + suffix).c_str(), row, composerInput);
    }
    b.Link(p, row, "output", file, "value");
}

counted_ref<IPatch> BuildEntropyDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    IBlock* coarse = b.Add(p, "QevGP", "coarsegraining", "coarse");
    b.SetInt(p, coarse, "coarsegrainingfactor", kFactor);
    IBlock* entropy = b.Add(p, "QevGP", "sampleentropy", "entropy");
    b.SetInt(p, entropy, "sampleentropym", kM);
    b.SetDouble(p, entropy, "sampleentropyr", kR);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "entropy_demo.txt");

    b.Link(p, tick, "bang", tone, "Input_Clock");
    b.Link(p, tone, "output_buffer", coarse, "coarsegraininginput");
    b.Link(p, coarse, "coarsegrainingoutput", entropy, "sampleentropyinput");
    b.Link(p, entropy, "sampleentropyoutput", file, "value");
    AddRarityOfLevels(b, p, tick);
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildEntropyDemo); }
