// The signal generator and the FIR filter blocks in the kernel library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace signal_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

double DoubleOf(IDatatype* datatype) { return dynamic_cast<IDouble&>(*datatype).GetValue(); }
const IMatrix<double>& MatrixOf(IDatatype* datatype) { return dynamic_cast<IMatrix<double>&>(*datatype); }
double Sine(int k) { return std::sin((k % 100) / 100.0 * 2.0 * 3.1415926535); }

TEST(SignalGenerator, TheDefaultsGiveTheHundredSamplesOfA440SineOneAtATime)
{
    DrivenBlock generator("SignalGenerator");
    ASSERT_TRUE(generator.Start());
    for (int k = 0; k < 250; ++k) {
        ASSERT_TRUE(generator.Execute());
        EXPECT_EQ(DoubleOf(generator.Output("OutputSignal")), Sine(k)) << k;
    }
    // A new run starts the waveform again.
    generator.Finish();
    ASSERT_TRUE(generator.Start());
    ASSERT_TRUE(generator.Execute());
    EXPECT_EQ(DoubleOf(generator.Output("OutputSignal")), 0.0);
    EXPECT_THAT(generator.messages, IsEmpty());
}

TEST(SignalGenerator, MatrixOutputsHoldSuccessiveBlocksOfOneSignal)
{
    for (const std::int32_t type : {1, 2}) {
        DrivenBlock generator("SignalGenerator");
        ASSERT_TRUE(generator.SetInt("OutputType", type));
        EXPECT_EQ(generator.signatureChanges, 1);
        EXPECT_STREQ(Pins(generator.Block()).GetOutputs()->GetItem("OutputSignal")->GetDatatypeClass()->GetID(),
                     "double-matrix");
        ASSERT_TRUE(generator.Start());
        for (int block = 0; block < 2; ++block) {
            ASSERT_TRUE(generator.Execute());
            const IMatrix<double>& m = MatrixOf(generator.Output("OutputSignal"));
            ASSERT_EQ(m.GetRows(), type == 1 ? 1 : 4096);
            ASSERT_EQ(m.GetCols(), type == 1 ? 4096 : 1);
            for (int k = 0; k < 4096; ++k)
                ASSERT_EQ(m.GetData()[k], Sine(block * 4096 + k)) << k;
        }
    }
}

TEST(SignalGenerator, AmplitudeChangesKeepThePhaseAFrequencyChangeRestartsTheCycle)
{
    DrivenBlock generator("SignalGenerator");
    ASSERT_TRUE(generator.Start());
    for (int k = 0; k < 10; ++k)
        generator.Execute();
    ASSERT_TRUE(generator.SetDouble("SignalAmplitude", 2.0));
    generator.Execute();
    EXPECT_EQ(DoubleOf(generator.Output("OutputSignal")), 2.0 * Sine(10));
    ASSERT_TRUE(generator.SetInt("SignalFrequency", 441));
    generator.Execute();
    EXPECT_EQ(DoubleOf(generator.Output("OutputSignal")), 0.0);
    generator.Execute();
    EXPECT_EQ(DoubleOf(generator.Output("OutputSignal")), 2.0 * Sine(1));
}

// A cycle needs at least one sample: 1 <= signal frequency <= sampling frequency.
TEST(SignalGenerator, FrequenciesThatGiveNoCycleAndEmptyBuffersAreRefused)
{
    DrivenBlock generator("SignalGenerator");
    EXPECT_FALSE(generator.SetInt("SignalFrequency", 0));
    EXPECT_FALSE(generator.SetInt("SignalFrequency", -5));
    EXPECT_FALSE(generator.SetInt("SignalFrequency", 44101));
    EXPECT_TRUE(generator.SetInt("SignalFrequency", 44100));
    EXPECT_FALSE(generator.SetInt("SamplingFrequency", 44099));
    EXPECT_FALSE(generator.SetInt("SamplingFrequency", 0));
    EXPECT_FALSE(generator.SetInt("BufferSize", 0));
    ASSERT_TRUE(generator.Start());
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(generator.Execute());
        EXPECT_EQ(DoubleOf(generator.Output("OutputSignal")), 0.0);  // a one-sample sine
    }
}

TEST(SignalGenerator, EachWaveformHasItsBitmapAndItsTable)
{
    DrivenBlock generator("SignalGenerator");
    ASSERT_TRUE(generator.SetInt("SignalFrequency", 1));
    ASSERT_TRUE(generator.SetInt("SamplingFrequency", 8));
    ASSERT_TRUE(generator.SetDouble("SignalOffset", 1));
    ASSERT_TRUE(generator.SetInt("WaveformType", 5));  // triangle of 8 samples
    EXPECT_FALSE(generator.SetInt("WaveformType", 7));
    ASSERT_TRUE(generator.Start());
    std::vector<double> values;
    for (int k = 0; k < 9; ++k) {
        generator.Execute();
        values.push_back(DoubleOf(generator.Output("OutputSignal")));
    }
    EXPECT_EQ(values, (std::vector<double>{1, 1.5, 2, 1.5, 1, 0, 0, 1, 1}));
}

// ---- FIRFilter ----------------------------------------------------------------------------

std::vector<double> Filtered(DrivenBlock& fir, IDatatype* input, const std::vector<double>& xs)
{
    std::vector<double> ys;
    for (double x : xs) {
        dynamic_cast<IDouble&>(*input).SetValue(x);
        EXPECT_TRUE(fir.Execute());
        ys.push_back(DoubleOf(fir.Output("FIROutput")));
    }
    return ys;
}

TEST(FIRFilter, AConstantInputGivesTheFirstTapThenSettlesAtTheSumOfTheTaps)
{
    DrivenBlock fir("FIRFilter");
    IDatatype* input = fir.Feed("FIRInput", "double");
    ASSERT_TRUE(fir.Start());
    const std::vector<double> ys = Filtered(fir, input, std::vector<double>(12, 3.0));
    // Normalised low-pass: the taps sum to 1; the default 10 Bartlett taps start with 0.
    EXPECT_EQ(ys[0], 0.0);
    for (std::size_t k = 9; k < ys.size(); ++k)
        EXPECT_NEAR(ys[k], 3.0, 1e-12) << k;
    EXPECT_LT(ys[4], 3.0);
    EXPECT_THAT(fir.messages, IsEmpty());
}

TEST(FIRFilter, AResetWhileRunningFillsTheDelayLineAndOneOutsideARunIsIgnored)
{
    RunningPatch patch;
    IBlock* number = patch.Add("kernel", "double_generator", "number");
    IBlock* fir = patch.Add("base", "FIRFilter", "fir");
    patch.Link(number, "output", fir, "FIRInput");
    ASSERT_TRUE(SetParameter(fir, "ResetValue", "double", [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(5); }));
    // Not running: the trigger is refused (run time only) and nothing breaks.
    EXPECT_FALSE(SetParameter(fir, "FIRReset", "trigger", [](IDatatype* d) { d->SetCreationTime(1); }));
    ASSERT_TRUE(patch.Start());
    IDatatype* output = Pins(fir).GetOutputs()->GetItem("FIROutput")->GetDatatype();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return output->GetCreationTime() != 0; }));
    ASSERT_TRUE(SetParameter(fir, "FIRReset", "trigger", [](IDatatype* d) { d->SetCreationTime(2); }));
    ASSERT_TRUE(SetParameter(number, "value", "double", [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(5); }));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return std::fabs(DoubleOf(output) - 5.0) < 1e-12; }));
    patch.Stop();
}

TEST(FIRFilter, BandEdgesOutOfOrderFailInitWithTheReason)
{
    DrivenBlock fir("FIRFilter");
    ASSERT_TRUE(fir.SetInt("FIRFilterType", 2));
    ASSERT_TRUE(fir.SetDouble("FIRCutOff1Frequency", 0.4));
    ASSERT_TRUE(fir.SetDouble("FIRCutOff2Frequency", 0.1));
    EXPECT_FALSE(fir.SetDouble("FIRCutOff2Frequency", 0.6));
    EXPECT_FALSE(fir.SetInt("FIRNumbersOfTaps", 4));
    fir.Feed("FIRInput", "double");
    EXPECT_FALSE(fir.Start());
    ASSERT_FALSE(fir.messages.empty());
    EXPECT_EQ(fir.messages.front(), "3: CFIRFilter::Init: no filter of cut-off 0.4 and 0.1: the first cut-off "
                                    "frequency is not lower than the second\n");
}

TEST(FIRFilter, TapsChangedWhileRunningCountFromTheNextInit)
{
    DrivenBlock fir("FIRFilter");
    ASSERT_TRUE(fir.SetInt("FIRWindowType", 4));
    IDatatype* input = fir.Feed("FIRInput", "double");
    ASSERT_TRUE(fir.Start());
    const std::vector<double> before = Filtered(fir, input, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(fir.SetInt("FIRNumbersOfTaps", 21));
    EXPECT_EQ(Filtered(fir, input, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), before);
    EXPECT_EQ(before.back(), 0.0);  // ten taps: the impulse has gone after ten samples
}

}  // namespace signal_blocks_test
