// The module QevAudioAnalysis as the kernel meets it: its exports, its
// signature (English alone, Italian asked falls back to it) with the five
// block classes, their categories and bitmaps; their listing through the
// kernel under catalog "base", filed at their category paths; and FFTW
// mapped only once a block is made, by the module's implementation part.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IObjectClass.h"
#include "sdk/implementation_part.h"
#include "sdk/testing/catalog_kernel.h"

namespace audio_analysis_module_test {

using namespace Qev;
using namespace Qev::testing;

const std::vector<BlockClassRow> kBlocks = {
    {"FFTDisplay", "FFTDisplay",
     "This block visualizes graphically the FFT spectrum using the Windows GDI library.\r\nWhen the datatype "
     "frequently changes, drawing the FFT waveform generates a very high refesh rate. In this case some personal "
     "computers seem not responsive because the miss the processing power required to both refresh the display and "
     "iteract with the user. To avoid this situation, set the 'Refresh mode' parameter to 'Frequency limited' or to "
     "'time limited'.\r\n-- REMARKS --\r\n\r\n\r\n-- ERRORS --\r\n'Found outdated version of GDI display block, "
     "ignored parameter list: <LIST>'\nThe parameters loaded from the patch and listed into the <LIST> are ignored "
     "because relative to one old version of DisplayGDI block.\n",
     "Audio.Analysis.Frequency;Audio.Output", 103},
    {"fast_fourier_transform", "FFTTransform", "FFT Transform", "Audio.Analysis;TimeSeries.Analysis", 114},
    {"inv_fast_fourier_transform", "IFFTransform", "Inverse FFT Transform", "Audio.Analysis", 115},
    {"pitch_estimate", "PitchCorr", "Pitch based on autocorrelation", "Audio.Analysis.Time", 117},
    {"scalar_to_audio_conversion", "ScalarToAudio", "Generates an audio buffer for each scalar input value.",
     "Audio.Converter", 145},
};

TEST(AudioAnalysisModule, ItsExportsIdentifyItInEnglishAlone)
{
    InOwnProcess(QEV_AUDIO_ANALYSIS_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "AudioAnalysis_2fbfa6f0-0b49-4740-befa-1540f91eda23");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
    });
}

// Asked in Italian: the English texts, the only ones; no catalog record of
// its own, only the id of catalog "base".
TEST(AudioAnalysisModule, ItsSignatureHoldsTheFiveBlockClasses)
{
    InOwnProcess(QEV_AUDIO_ANALYSIS_MODULE, [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1040);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
        ExpectBlockClassRows(module, 1040, kBlocks, 48);
        auto* blocks = signature->GetBlockClassInfos();
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
            ASSERT_EQ(blocks->GetAt(i)->GetAuthors()->count, 1);
            EXPECT_STREQ(blocks->GetAt(i)->GetAuthors()->items[0], "lorin_seddal");
        }
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 1);
        EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
    });
}

// The kernel's listing of catalog "base", which the kernel folder's catalog
// list pairs with the module's file: the five classes with their bitmaps,
// each under its category paths; the module's code with FFTW is not loaded
// for it, and is once a block is made.
TEST(AudioAnalysisModule, TheKernelListsItsClassesUnderCatalogBaseWithoutFftw)
{
    InOwnProcess([] {
        ExpectBlockClassesListed("base", kBlocks);
        EXPECT_EQ(MappedFiles().find("libfftw3"), std::string::npos);
        EXPECT_EQ(MappedFiles().find("QevAudioAnalysis_impl"), std::string::npos);
        Held<IBlock> block(Services().CreateBlock("base", "fast_fourier_transform"));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_NE(MappedFiles().find("QevAudioAnalysis_impl"), std::string::npos);
        EXPECT_NE(MappedFiles().find("libfftw3"), std::string::npos);
    });
    const std::string implementation = ImplementationPartFileName(QEV_AUDIO_ANALYSIS_MODULE);
    EXPECT_TRUE(std::filesystem::exists(implementation)) << implementation;
}

}  // namespace audio_analysis_module_test
