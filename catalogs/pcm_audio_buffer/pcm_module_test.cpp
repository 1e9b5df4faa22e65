// The module QevPCMAudioBuffer as the kernel meets it: its exports and its
// English signature, its classes in the kernel's catalog "base", the dynamic
// buffer's refused arithmetic face, and the converter blocks made by the
// kernel and driven through their hooks.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/patch/block_impl_base.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IClassInfo.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IObjectClass.h"
#include "qev/IObjectClassReference.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace pcm_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kNotSupported =
    "PCM format not supported yet (only 8u, 16s, 24s, 24ps, 32s and 32f are currently supported)";

template <class F>
F Export(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}

IDllSignature* SignatureOf(void* module, std::int32_t language)
{
    return Export<QevUserDll_GetDllSignature_t>(module, "QevUserDll_GetDllSignature")(language);
}

std::string Text(const char* text) { return text ? text : ""; }

struct BlockRow {
    const char* id;
    const char* name;
    const char* description;
    std::uint32_t bitmap;
};
const BlockRow kBlocks[] = {
    {"convert_from_pcm", "ConvertPCMToAudio", "Converts an pcm audio buffer to a audio buffer", 102},
    {"convert_pcm", "ConvertPCMToPCM", "Converts an pcm audio buffer to a pcm audio buffer with another sample format.",
     108},
    {"convert_to_pcm", "ConvertAudioToPCM", "Converts an audio buffer to a static pcm audio buffer", 101},
};
const char* const kDatatypes[] = {"pcm_audio_buffer", "pcm_audio_dynamic_buffer"};
const std::vector<std::pair<std::string, std::string>> kFaces = {
    {"kernel", "arith_op"},       {"kernel", "scalar_arith_op_int"}, {"kernel", "scalar_arith_op_double"},
    {"base", "memory_buffer"},    {"base", "pcm_conversion"},        {"kernel", "conversion"},
};

TEST(PCMModule, ItsExportsIdentifyItInEnglishAlone)
{
    InOwnProcess(QEV_PCM_MODULE, [](void* module) {
        EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "PCMAudioBuffer_D9911AF6-F5E8-45fd-AA9F-2B8AB2F2DAD7");
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
    });
}

TEST(PCMModule, ItsSignatureListsTwoDatatypeClassesAndThreeBlockClassesUnderBase)
{
    InOwnProcess(QEV_PCM_MODULE, [](void* module) {
        // Asked in Italian first: the English texts, the only ones.
        IDllSignature* signature = SignatureOf(module, 1040);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        auto* datatypes = signature->GetDatatypeClassInfos();
        ASSERT_EQ(datatypes->GetCount(), 2);
        for (std::int32_t i = 0; i < 2; ++i) {
            IDatatypeClassInfo* info = datatypes->GetAt(i);
            SCOPED_TRACE(kDatatypes[i]);
            EXPECT_STREQ(info->GetID(), kDatatypes[i]);
            EXPECT_STREQ(info->GetName(), "PCMAudioBuffer");
            EXPECT_STREQ(info->GetDescription(), "Stores an audio buffer in PCM format");
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), "dedo_rerover");
            EXPECT_TRUE(info->HasInitInfo());
            IObjectClassReferenceCollection* faces = info->GetInterfaces();
            ASSERT_EQ(faces->GetCount(), static_cast<std::int32_t>(kFaces.size()));
            for (std::size_t k = 0; k < kFaces.size(); ++k) {
                EXPECT_EQ(Text(faces->GetAt(static_cast<std::int32_t>(k))->GetCatalogID()), kFaces[k].first);
                EXPECT_EQ(Text(faces->GetAt(static_cast<std::int32_t>(k))->GetClassID()), kFaces[k].second);
            }
        }
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), 3);
        for (std::int32_t i = 0; i < 3; ++i) {
            ILibraryObjectClassInfo* info = blocks->GetAt(i);
            const BlockRow& row = kBlocks[i];
            SCOPED_TRACE(row.id);
            EXPECT_STREQ(info->GetID(), row.id);
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetDescription(), row.description);
            EXPECT_STREQ(info->GetLibrary(), "Audio.Converter");
            EXPECT_EQ(info->GetBitmap(), row.bitmap);
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), "dedo_rerover");
        }
        EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
    });
}

TEST(PCMModule, TheKernelCatalogBaseHoldsItsFiveClasses)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    for (const BlockRow& row : kBlocks) {
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(row.id);
        ASSERT_NE(blockClass, nullptr) << row.id;
        EXPECT_STREQ(blockClass->GetName(), row.name);
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << row.id;
    }
    for (const char* id : kDatatypes) {
        Held<IDatatype> datatype(Services().CreateDatatype("base", id));
        ASSERT_NE(datatype.get(), nullptr) << id;
        const auto* datatypeClass = dynamic_cast<const IDatatypeClass*>(datatype->GetClass());
        ASSERT_NE(datatypeClass, nullptr) << id;
        EXPECT_TRUE(datatypeClass->GetInterfaces()->Contains("kernel", "arith_op")) << id;
    }
}

TEST(PCMModule, TheDynamicBufferRefusesTheArithmeticFaceItsClassDeclares)
{
    Held<IDatatype> dynamic(Services().CreateDatatype("base", "pcm_audio_dynamic_buffer"));
    Held<IDatatype> fixed(Services().CreateDatatype("base", "pcm_audio_buffer"));
    ASSERT_NE(dynamic.get(), nullptr);
    ASSERT_NE(fixed.get(), nullptr);
    EXPECT_NE(dynamic_cast<IArithOp*>(fixed.get()), nullptr);
    EXPECT_NE(dynamic_cast<IScalarArithOpDouble*>(dynamic.get()), nullptr);
    try {
        interface_cast<IArithOp>(dynamic.get());
        ADD_FAILURE() << "cast";
    } catch (const IException& e) {
        EXPECT_STREQ(e.GetDescription(), "Invalid type cast.\n");
    }
}

// ---- The converter blocks ------------------------------------------------------------------

Held<IPCMAudioBufferInitInfo> PCMInfo(std::int32_t format, std::uint16_t channels, std::int32_t samples,
                                      std::int32_t rate)
{
    Held<IPCMAudioBufferInitInfo> info(
        dynamic_cast<IPCMAudioBufferInitInfo*>(Services().CreateDatatypeInitInfo("base", "pcm_audio_buffer")));
    info->SetSampleFormat(format);
    info->SetChannels(channels);
    info->SetNumberOfSamples(samples);
    info->SetSampleRate(rate);
    return info;
}

IPCMAudioBuffer& FeedPCM(DrivenBlock& block, const char* input, std::int32_t format, std::uint16_t channels,
                         std::int32_t samples, std::int32_t rate)
{
    IDatatype* datatype = block.Feed(input, "pcm_audio_buffer", "base");
    datatype->Init(PCMInfo(format, channels, samples, rate).get());
    return dynamic_cast<IPCMAudioBuffer&>(*datatype);
}

const IPCMAudioBufferInitInfo& InfoOf(IDatatype* datatype)
{
    return dynamic_cast<const IPCMAudioBufferInitInfo&>(*datatype->GetInitInfo());
}

TEST(PCMConverters, ThePCMTypeParameterOffersTheElevenFormatsInCodeOrder)
{
    const char* const labels[] = {"8 bits unsigned",
                                  "8 bits signed",
                                  "16 bits unsigned",
                                  "16 bits signed",
                                  "24 bits unsigned (unpacked, 32bits storage)",
                                  "24 bits signed (unpacked, 32bits storage)",
                                  "24 bits unsigned (packed, 24bits storage)",
                                  "24 bits signed (packed, 24bits storage)",
                                  "32 bits unsigned",
                                  "32 bits signed",
                                  "32 bits float"};
    for (const char* id : {"convert_pcm", "convert_to_pcm"}) {
        SCOPED_TRACE(id);
        DrivenBlock block(id);
        EXPECT_EQ(block.GetInt("pcm_type"), 3);
        IParameterPinSignature* parameter = Pins(block.Block()).GetParameters()->GetItem("pcm_type");
        EXPECT_STREQ(parameter->GetName(), "PCMSampleFormat");
        EXPECT_STREQ(parameter->GetDescription(), "Specifies the format of each sample of the output PCM audio buffer");
        EXPECT_FALSE(parameter->IsRunTime());
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
        ASSERT_NE(layout, nullptr);
        auto* combo = dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("pcm_type"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->GetItemCount(), 11);
        for (std::int32_t i = 0; i < 11; ++i)
            EXPECT_STREQ(combo->GetItem(i), labels[i]);
        // The domain keeps the value among the codes.
        EXPECT_FALSE(block.SetInt("pcm_type", 11));
        EXPECT_TRUE(block.SetInt("pcm_type", 10));
    }
}

TEST(PCMConverters, AFormatWithoutACodecFailsInitWithTheBuffersText)
{
    DrivenBlock block("convert_pcm");
    ASSERT_TRUE(block.SetInt("pcm_type", 1));
    FeedPCM(block, "input_pcm_buffer", PCM_FORMAT_16S, 2, 64, 44100);
    EXPECT_FALSE(block.Start());
    // The block base reports what left Init, the buffer's text in full.
    EXPECT_EQ(block.messages, std::vector<std::string>{
                                  "4: Block base::convert_pcm: unhandled exception of type Qev::IException in method "
                                  "Init; exception message is " +
                                  std::string(kNotSupported) + "\n"});
}

TEST(PCMConverters, SixteenBitsToFloatKeepsTheShapeRateAndTimesWithANewCreationTime)
{
    DrivenBlock block("convert_pcm");
    ASSERT_TRUE(block.SetInt("pcm_type", 10));
    IPCMAudioBuffer& input = FeedPCM(block, "input_pcm_buffer", PCM_FORMAT_16S, 2, 44100, 44100);
    auto* samples = static_cast<std::int16_t*>(input.GetBuffer());
    samples[0] = 32767;
    samples[1] = -32768;
    samples[88199] = 0;
    input.SetMediaTime(1000);
    input.SetDuration(10'000'000);
    input.SetPresentationTime(777);
    input.SetCreationTime(5);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output("output_pcm_buffer");
    const IPCMAudioBufferInitInfo& info = InfoOf(output);
    EXPECT_EQ(info.GetSampleFormat(), PCM_FORMAT_32F);
    EXPECT_EQ(info.GetChannels(), 2);
    EXPECT_EQ(info.GetNumberOfSamples(), 44100);
    EXPECT_EQ(info.GetSampleRate(), 44100);
    EXPECT_EQ(dynamic_cast<IMemoryBuffer&>(*output).GetSize(), 2u * 44100u * 4u);
    const auto* floats = static_cast<const float*>(dynamic_cast<IPCMAudioBuffer&>(*output).GetBuffer());
    EXPECT_FLOAT_EQ(floats[0], 1.0f);
    EXPECT_FLOAT_EQ(floats[1], -1.0f);
    EXPECT_EQ(output->GetMediaTime(), 1000);
    EXPECT_EQ(output->GetDuration(), 10'000'000);
    EXPECT_EQ(output->GetPresentationTime(), 777);
    EXPECT_NE(output->GetCreationTime(), 5);
    EXPECT_TRUE(block.Renewed("output_pcm_buffer"));
}

TEST(PCMConverters, AudioToPCMTruncatesTheRateAndPCMToAudioKeepsTheShape)
{
    {
        DrivenBlock block("convert_to_pcm");
        IDatatype* input = block.Feed("input_sound_buffer", "audio_buffer", "base");
        Held<IAudioBufferInitInfo> info(
            dynamic_cast<IAudioBufferInitInfo*>(Services().CreateDatatypeInitInfo("base", "audio_buffer")));
        info->SetSamplingRate(22050.9);
        info->SetSamplesPerChannel(256);
        info->SetChannels(1);
        input->Init(info.get());
        double ramp[256];
        for (int i = 0; i < 256; ++i)
            ramp[i] = i / 256.0;
        dynamic_cast<IAudioBuffer&>(*input).SetChannelData(0, ramp);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        IDatatype* output = block.Output("output_pcm_buffer");
        EXPECT_EQ(InfoOf(output).GetSampleRate(), 22050);
        EXPECT_EQ(InfoOf(output).GetSampleFormat(), PCM_FORMAT_16S);
        EXPECT_EQ(InfoOf(output).GetNumberOfSamples(), 256);
        EXPECT_EQ(InfoOf(output).GetChannels(), 1);
        // The audio buffer's own export: x * 32768.
        const auto* pcm = static_cast<const std::int16_t*>(dynamic_cast<IPCMAudioBuffer&>(*output).GetBuffer());
        EXPECT_EQ(pcm[128], 16384);
        EXPECT_EQ(pcm[255], 32640);
    }
    {
        DrivenBlock block("convert_from_pcm");
        IPCMAudioBuffer& input = FeedPCM(block, "input_sound_buffer", PCM_FORMAT_16S, 1, 512, 48000);
        static_cast<std::int16_t*>(input.GetBuffer())[511] = -16384;
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        auto& series = dynamic_cast<ITimeSeries&>(*block.Output("output_pcm_buffer"));
        EXPECT_EQ(series.GetSamplingRate(), 48000.0);
        EXPECT_EQ(series.GetNumChannels(), 1);
        EXPECT_EQ(series.GetNumSamples(), 512);
        std::vector<double> samples(512);
        dynamic_cast<IAudioBuffer&>(*block.Output("output_pcm_buffer")).GetChannelData(0, samples.data());
        EXPECT_EQ(samples[511], -0.5);
        EXPECT_EQ(samples[0], 0.0);
    }
}

}  // namespace pcm_module_test
