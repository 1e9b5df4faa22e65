// The module QevCuda as the kernel reads it: in processes that load it alone,
// its exports, its English signature (the two datatypes, the CUDA image with
// its sixteen interfaces in order) and its bitmaps; in the kernel library
// beside the GPGPU and computing device modules, the classes of "gpgpu" and
// the CUDA image's init info made by the kernel: its defaults, both stored
// forms, the texts it refuses and what a refusal leaves, copies, equality and
// compatibility.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/cuda/cuda_class_table.h"
#include "catalogs/cuda/cuda_image_init_info.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_module_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::cuda::BlockRow;
using Qev::cuda::kBlockRows;

using Pairs = std::vector<std::pair<std::string, std::string>>;

const Pairs kImageInterfaces = {
    {"kernel", "arith_op"},
    {"kernel", "thresholdop_double"},
    {"kernel", "thresholdop_int"},
    {"base", "image_conversion"},
    {"base", "memory_buffer"},
    {"base", "image_roi"},
    {"base", "image_mirror"},
    {"kernel", "scalar_arith_op_double"},
    {"kernel", "scalar_arith_op_int"},
    {"kernel", "monadic_arith_op"},
    {"base", "image_filter"},
    {"kernel", "monadic_logic_op"},
    {"base", "draw_filled_shapes"},
    {"base", "draw_text"},
    {"kernel", "image_exchange_format"},
    {"base", "pixelwise_comparison_op"},
};

Pairs InterfacesOf(const IObjectClassReferenceCollection* references)
{
    Pairs pairs;
    for (std::int32_t i = 0; references && i < references->GetCount(); ++i)
        pairs.emplace_back(references->GetAt(i)->GetCatalogID(), references->GetAt(i)->GetClassID());
    return pairs;
}

TEST(CudaModule, ItsExportsNameTheModuleInEnglishAlone)
{
    InOwnProcess(QEV_CUDA_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "CUDA_9560B5A9-66C2-4045-BB57-9FB950EEF148");
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        // The start binds the registrations alone: no implementation part,
        // no FreeImage.
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        const std::string mapped = MappedFiles();
        for (const char* library : {"QevCuda_impl", "libfreeimage"})
            EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    });
}

TEST(CudaModule, HasTheBlocksBitmaps)
{
    InOwnProcess(QEV_CUDA_MODULE, [](void* module) {
        const struct {
            std::uint32_t id;
            std::int32_t width, height;
            std::uint16_t bits;
        } bitmaps[] = {{101, 59, 36, 4}, {102, 59, 36, 4}, {103, 48, 48, 24}};
        for (const auto& b : bitmaps) {
            const BitmapFormat format = ModuleBitmapFormat(module, b.id);
            EXPECT_EQ(format.width, b.width) << b.id;
            EXPECT_EQ(format.height, b.height) << b.id;
            EXPECT_EQ(format.bits, b.bits) << b.id;
        }
    });
}

class CudaModuleLanguage : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(CudaModuleLanguage, GivesTheEnglishDatatypesInTheirOrder)
{
    const std::int32_t language = GetParam();
    InOwnProcess(QEV_CUDA_MODULE, [language](void* module) {
        IDllSignature* signature = ModuleSignature(module, language);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->GetLanguageID(), 1033);
        EXPECT_STREQ(signature->GetCatalogID(), "gpgpu");
        EXPECT_STREQ(signature->GetText1(), "GPGPU");
        auto* datatypes = signature->GetDatatypeClassInfos();
        ASSERT_EQ(datatypes->GetCount(), 2);
        IDatatypeClassInfo* font = datatypes->GetAt(0);
        IDatatypeClassInfo* image = datatypes->GetAt(1);
        EXPECT_STREQ(font->GetID(), "cuda_font_bitmap");
        EXPECT_STREQ(font->GetName(), "CUDA Font");
        EXPECT_STREQ(font->GetDescription(),
                     "Represent a font bitmap stored on the NVIDIA CUDA-enabled Graphic Card memory");
        EXPECT_TRUE(InterfacesOf(font->GetInterfaces()).empty());
        EXPECT_TRUE(font->HasInitInfo());
        EXPECT_STREQ(image->GetID(), "cuda_image");
        EXPECT_STREQ(image->GetName(), "CUDA Image");
        EXPECT_STREQ(image->GetDescription(), "Represent an image stored on the NVIDIA CUDA-enabled Graphic Card memory");
        EXPECT_EQ(InterfacesOf(image->GetInterfaces()), kImageInterfaces);
        EXPECT_TRUE(image->HasInitInfo());
        for (IDatatypeClassInfo* info : {font, image}) {
            EXPECT_EQ(AuthorsOf(*info), (std::vector<std::string>{"gpgpu_author", "gpgpu_second_author"}));
            EXPECT_STREQ(info->GetLicence(), "license");
            EXPECT_STREQ(info->GetCompany(), "sorvel");
        }
        // The blocks of the table that the module has, in the table's order,
        // with the records every block of the catalog names.
        auto* blocks = signature->GetBlockClassInfos();
        std::vector<std::string> ids;
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i)
            ids.emplace_back(blocks->GetAt(i)->GetID());
        EXPECT_THAT(ids, ::testing::IsSupersetOf({"cuda_device_to_host", "cuda_image_diplay", "host_to_cuda_device"}));
        std::size_t next = 0;
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
            ILibraryObjectClassInfo* info = blocks->GetAt(i);
            SCOPED_TRACE(info->GetID());
            while (next < kBlockRows.size() && std::string(kBlockRows[next].id) != info->GetID())
                ++next;
            ASSERT_LT(next, kBlockRows.size()) << "not in the table, or out of its order";
            const BlockRow& row = kBlockRows[next];
            EXPECT_STREQ(info->GetName(), row.name);
            EXPECT_STREQ(info->GetDescription(), row.description);
            EXPECT_STREQ(info->GetLibrary(), row.category);
            EXPECT_EQ(info->GetBitmap(), static_cast<std::int32_t>(row.bitmap));
            EXPECT_EQ(AuthorsOf(*info), (std::vector<std::string>{"aldor", "bivane"}));
            EXPECT_STREQ(info->GetCompany(), "sorvel");
            EXPECT_STREQ(info->GetLicence(), "dedo_rerover");
        }
        // The catalog's records are the GPGPU module's.
        EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
        EXPECT_EQ(signature->GetPropertySetCount(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, CudaModuleLanguage, ::testing::Values(1033, 1040));

// ---- In the kernel library

ICatalog* Catalog()
{
    return dynamic_cast<IKernelCatalogs*>(&Services())->GetCatalogs()->GetByID("gpgpu");
}

TEST(CudaModuleInKernel, TheImageClassHasTheSixteenPairs)
{
    ICatalog* catalog = Catalog();
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "GPGPU");
    IDatatypeClass* image = catalog->GetDatatypeClasses()->GetByID("cuda_image");
    ASSERT_NE(image, nullptr);
    const Pairs interfaces = InterfacesOf(image->GetInterfaces());
    EXPECT_EQ(interfaces, kImageInterfaces);
    for (const auto& missing : Pairs{{"base", "image_transpose"}, {"kernel", "logic_op"}, {"base", "rotate"},
                                     {"base", "image_optimized_filter"}})
        EXPECT_EQ(std::find(interfaces.begin(), interfaces.end(), missing), interfaces.end()) << missing.second;
    IDatatypeClass* font = catalog->GetDatatypeClasses()->GetByID("cuda_font_bitmap");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(InterfacesOf(font->GetInterfaces()).empty());
    EXPECT_NE(catalog->GetDeviceClasses()->GetByID("cuda_computing_device"), nullptr);
}

std::string Failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return {};
}

// Both datatypes are made, each with its init info (their lives are in
// cuda_image_test.cpp and cuda_font_test.cpp).
TEST(CudaModuleInKernel, TheImageAndTheFontBitmapAreMade)
{
    for (const char* id : {"cuda_image", "cuda_font_bitmap"}) {
        Held<IDatatype> made(Services().CreateDatatype("gpgpu", id));
        ASSERT_TRUE(made) << id;
        EXPECT_NE(made->GetInitInfo(), nullptr) << id;
    }
}

// The module's code, with FreeImage, comes with its first object.
TEST(CudaModuleInKernel, ItsCodeLoadsWithTheFirstInitInfo)
{
    InOwnProcess([] {
        ASSERT_NE(Catalog(), nullptr);
        EXPECT_EQ(MappedFiles().find("QevCuda_impl"), std::string::npos);
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
        ASSERT_NE(dynamic_cast<ICUDAImageInitInfo*>(info.get()), nullptr);
        const std::string mapped = MappedFiles();
        EXPECT_NE(mapped.find("QevCuda_impl"), std::string::npos);
        EXPECT_NE(mapped.find("libfreeimage"), std::string::npos);
    });
}

// The init info as other modules and patch files get it.
class CudaImageInitInfo : public ::testing::Test {
protected:
    static Held<IDatatypeInitInfo> Make()
    {
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
        EXPECT_TRUE(info.get());
        return info;
    }
    static ICUDAImageInitInfo& Image(const Held<IDatatypeInitInfo>& info)
    {
        return *dynamic_cast<ICUDAImageInitInfo*>(info.get());
    }
    static ICUDAProperties& Properties(const Held<IDatatypeInitInfo>& info)
    {
        return *dynamic_cast<ICUDAProperties*>(info.get());
    }
    static std::string Text(ISerialize& info)
    {
        char* text = info.SerializeAsText();
        if (!text)
            return "<null>";
        std::string result = text;
        info.FreeSerializeText(text);
        return result;
    }
    // BGR 8-bit 640 x 480 on device 1, pitch 2048.
    static Held<IDatatypeInitInfo> Worked()
    {
        Held<IDatatypeInitInfo> info = Make();
        Properties(info).SetDeviceIndex(1);
        Image(info).SetColorModel(COLOR_MODEL_BGR);
        Image(info).SetPixelModel(PIXEL_MODEL_8U);
        Image(info).SetWidth(640);
        Image(info).SetHeight(480);
        Image(info).SetStepSize(2048);
        return info;
    }
    struct Fields {
        std::int32_t device, color, pixel, width, height, pitch, memory, memoryPitch;
        bool operator==(const Fields&) const = default;
    };
    static Fields FieldsOf(const Held<IDatatypeInitInfo>& info)
    {
        ICUDAImageInitInfo& i = Image(info);
        return {Properties(info).GetDeviceIndex(), i.GetColorModel(), i.GetPixelModel(), i.GetWidth(),
                i.GetHeight(),  i.GetStepSize(),   i.GetPairFirst(),  i.GetPairSecond()};
    }
};

TEST_F(CudaImageInitInfo, ANewOneHasNoModelsAndItsTextIsRefused)
{
    Held<IDatatypeInitInfo> info = Make();
    ASSERT_NE(dynamic_cast<ICUDAImageInitInfo*>(info.get()), nullptr);
    ASSERT_NE(dynamic_cast<ICUDAProperties*>(info.get()), nullptr);
    EXPECT_EQ(FieldsOf(info), (Fields{0, 17, 4, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Image(info).GetClear());
    EXPECT_EQ(Failure([&] { Text(*info.get()); }), "Unknown color model 17");
}

TEST_F(CudaImageInitInfo, BinaryFormIsSixIntegersAndRoundTrips)
{
    Held<IDatatypeInitInfo> info = Worked();
    Image(info).SetPair(0x1000, 4096);
    SERIALIZATION_BUFFER* block = info->Serialize();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->size, 24u);
    std::int32_t values[6];
    std::memcpy(values, SerializationBufferData(block), sizeof values);
    EXPECT_EQ(std::vector<std::int32_t>(values, values + 6), (std::vector<std::int32_t>{1, 2, 640, 480, 0, 2048}));
    Held<IDatatypeInitInfo> copy = Make();
    EXPECT_TRUE(copy->Unserialize(block));
    // The external memory is in neither form.
    EXPECT_EQ(FieldsOf(copy), (Fields{1, 2, 0, 640, 480, 2048, 0, 0}));
    EXPECT_TRUE(copy->IsEqual(info.get()));

    // A width of 0 stores the device index and nothing else; so does a
    // height of 0; a short or missing block stores nothing.
    values[0] = 5;
    values[2] = 0;
    std::memcpy(SerializationBufferData(block), values, sizeof values);
    EXPECT_FALSE(copy->Unserialize(block));
    EXPECT_EQ(FieldsOf(copy), (Fields{5, 2, 0, 640, 480, 2048, 0, 0}));
    block->size = 20;
    values[0] = 7;
    std::memcpy(SerializationBufferData(block), values, 20);
    EXPECT_FALSE(copy->Unserialize(block));
    EXPECT_FALSE(copy->Unserialize(nullptr));
    EXPECT_EQ(FieldsOf(copy), (Fields{5, 2, 0, 640, 480, 2048, 0, 0}));
    block->size = 24;
    info->FreeSerializeBuffer(block);
}

TEST_F(CudaImageInitInfo, TextFormHasItsKeysInOrderAndRoundTrips)
{
    Held<IDatatypeInitInfo> info = Worked();
    EXPECT_EQ(Text(*info.get()), "color_model=BGR;cuda_device_index=1;height=480;pitch=2048;pixel_model=8_unsigned;width=640");
    const struct {
        std::int32_t pixel;
        const char* name;
    } pixels[] = {{0, "8_unsigned"}, {1, "16_unsigned"}, {2, "16_signed"}, {3, "32_Float"}, {4, ""}, {-1, ""}};
    for (const auto& p : pixels) {
        Image(info).SetPixelModel(p.pixel);
        const std::string text = Text(*info.get());
        EXPECT_NE(text.find(std::string(";pixel_model=") + p.name + ";"), std::string::npos) << text;
        Held<IDatatypeInitInfo> copy = Make();
        ASSERT_TRUE(copy->UnserializeFromText(text.c_str())) << text;
        EXPECT_EQ(FieldsOf(copy), (Fields{1, 2, p.pixel >= 0 ? p.pixel : 4, 640, 480, 2048, 0, 0})) << text;
    }
    Image(info).SetColorModel(-1);
    EXPECT_EQ(Failure([&] { Text(*info.get()); }), "Unknown color model -1");
}

TEST_F(CudaImageInitInfo, TextsReadInAnyCaseAndRefusals)
{
    const Fields before{0, 17, 4, 0, 0, 0, 0, 0};
    const struct {
        const char* text;
        bool read;
        Fields after;
    } cases[] = {
        {"color_model=bgr;cuda_device_index=2;height=4;pitch=64;pixel_model=32_float;width=8", true,
         {2, 2, 3, 8, 4, 64, 0, 0}},
        {"color_model=Rgba;cuda_device_index=0;height=4;pixel_model=8_UNSIGNED;width=8", true, {0, 10, 0, 8, 4, 0, 0, 0}},
        {"color_model=BGR;cuda_device_index=0;height=4;pitch=x;pixel_model=8_unsigned;width=8", true,
         {0, 2, 0, 8, 4, 0, 0, 0}},
        {"color_model=purple;cuda_device_index=0;height=4;pixel_model=Float;width=8", true, {0, 17, 4, 8, 4, 0, 0, 0}},
        // No device index: refused, even with every image key.
        {"color_model=BGR;height=4;pitch=0;pixel_model=8_unsigned;width=8", false, before},
        {"color_model=BGR;cuda_device_index=one;height=4;pixel_model=8_unsigned;width=8", false, before},
        // Width 0: refused after the device index was stored.
        {"color_model=BGR;cuda_device_index=3;height=4;pixel_model=8_unsigned;width=0", false,
         {3, 17, 4, 0, 0, 0, 0, 0}},
        {"color_model=BGR;cuda_device_index=3;height=-4;pixel_model=8_unsigned;width=8", false,
         {3, 17, 4, 0, 0, 0, 0, 0}},
        {"color_model=BGR;cuda_device_index=3;height=4;pixel_model=8_unsigned;width=8x", false,
         {3, 17, 4, 0, 0, 0, 0, 0}},
        {"cuda_device_index=3;height=4;pixel_model=8_unsigned;width=8", false, before},
        {"", false, before},
        {"\xff\xfe;=;;==", false, before},
    };
    for (const auto& c : cases) {
        Held<IDatatypeInitInfo> info = Make();
        EXPECT_EQ(info->UnserializeFromText(c.text), c.read) << c.text;
        EXPECT_EQ(FieldsOf(info), c.after) << c.text;
    }
    Held<IDatatypeInitInfo> info = Make();
    EXPECT_FALSE(info->UnserializeFromText(nullptr));
}

TEST_F(CudaImageInitInfo, CopyTakesTheExternalMemoryEqualityTheFormsCompatibilityNotThePitch)
{
    Held<IDatatypeInitInfo> info = Worked();
    Image(info).SetPair(0x2000, 8192);
    Held<IDatatypeInitInfo> copy = Make();
    copy->CopyFrom(info.get());
    EXPECT_EQ(FieldsOf(copy), (Fields{1, 2, 0, 640, 480, 2048, 0x2000, 8192}));
    EXPECT_TRUE(copy->IsEqual(info.get()));

    // Another kind of init info copies nothing and raises nothing.
    Held<IDatatypeInitInfo> matrix = MatrixInitInfo("double-matrix", 2, 3);
    copy->CopyFrom(matrix.get());
    EXPECT_EQ(FieldsOf(copy), (Fields{1, 2, 0, 640, 480, 2048, 0x2000, 8192}));
    EXPECT_FALSE(copy->IsEqual(matrix.get()));
    EXPECT_FALSE(copy->IsEqual(nullptr));

    // One made here, to ask the module's class for compatibility.
    OBJECT_CREATIONCTX context;
    context.instanceID = 1;
    context.objectClass = Catalog()->GetDatatypeClasses()->GetByID("cuda_image");
    context.kernelServices = &Services();
    const std::unique_ptr<cuda_image_init_info_impl, void (*)(cuda_image_init_info_impl*)> local(
        new cuda_image_init_info_impl(&context), [](cuda_image_init_info_impl* p) { p->DeleteInstance(); });
    local->CopyFrom(info.get());
    local->SetStepSize(4096);
    EXPECT_FALSE(local->IsEqual(info.get()));
    EXPECT_TRUE(local->IsCompatible(info.get()));
    Properties(info).SetDeviceIndex(0);
    EXPECT_FALSE(local->IsCompatible(info.get()));
    EXPECT_FALSE(local->IsCompatible(matrix.get()));
    EXPECT_FALSE(local->IsCompatible(nullptr));
}

}  // namespace cuda_module_test
