// The module QevGPGpu as the kernel reads it: in processes that load it
// alone, its exports and its English signature (the catalog "gpgpu" with its
// eight properties, their types and defaults, the licence, company and
// authors the catalog's classes name); in the kernel library, the catalog's
// properties as the module's GPU objects read them when they are made.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "catalogs/gpgpu/gpgpu_object.h"
#include "kernel/patch/counted.h"
#include "qev/IMemoryBuffer.h"
#include "kernel/objects/pin_info.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IProperty.h"
#include "sdk/testing/catalog_kernel.h"

namespace gpgpu_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kDescription =
    "General Purpose GPU - This catalog provides blocks and datatypes to perform image and data processing using "
    "using the GPU (Graphical Processing Unit) instead of the CPU";

TEST(GPGpuModule, ItsExportsNameTheModuleInEnglishAlone)
{
    // What the test program maps itself (a sanitizer build links the OpenGL
    // libraries of the code it tests into it): the module adds none of it.
    const std::string before = MappedFiles();
    const auto mappedByModule = [&before](const std::string& mapped, const char* name) {
        return before.find(name) == std::string::npos && mapped.find(name) != std::string::npos;
    };
    InOwnProcess(QEV_GPGPU_MODULE, [&](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "GPGpu_EA7E76CB-FEEE-4ac1-A1A2-A29B3A26AC62");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        // The start binds the registrations alone.
        const std::string mapped = MappedFiles();
        for (const char* name : {"QevGPGpu_impl", "libGL", "libEGL"})
            EXPECT_FALSE(mappedByModule(mapped, name)) << name;
        const BitmapFormat bitmap = ModuleBitmapFormat(module, 100);
        EXPECT_EQ(bitmap.width, 32);
        EXPECT_EQ(bitmap.bits, 24);
    });
}

// A catalog property as the signature lists it.
struct PropertyRow {
    const char* name;
    std::int32_t type;
    std::int64_t value;
};

const std::vector<PropertyRow> kProperties = {
    {"internal_format", PROPERTY_TYPE_INT, 34836}, {"format", PROPERTY_TYPE_INT, 32993},
    {"type", PROPERTY_TYPE_INT, 33639},            {"cuda_threads_dim_0", PROPERTY_TYPE_INT, 0},
    {"cuda_threads_dim_1", PROPERTY_TYPE_INT, 0},  {"cuda_threads_dim_2", PROPERTY_TYPE_INT, 0},
    {"cuda_gl_interoperability_device", PROPERTY_TYPE_INT, 0},
    {"cuda_use_async_operations", PROPERTY_TYPE_BOOL, 1},
};

class GPGpuLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(GPGpuLanguage, GivesTheCatalogWithItsPropertiesAndRecords)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_GPGPU_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "gpgpu", 100, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        ASSERT_EQ(signature->GetPropertySetCount(), 1);
        IPropertyCollection* set = signature->GetPropertySet("gpgpu");
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->GetCount(), static_cast<std::int32_t>(kProperties.size()));
        for (std::int32_t i = 0; i < set->GetCount(); ++i) {
            const PropertyRow& row = kProperties[static_cast<std::size_t>(i)];
            IProperty* property = set->GetAt(i);
            SCOPED_TRACE(row.name);
            EXPECT_STREQ(property->GetName(), row.name);
            EXPECT_EQ(property->GetType(), row.type);
            if (row.type == PROPERTY_TYPE_BOOL)
                EXPECT_EQ(property->GetBool(), row.value != 0);
            else
                EXPECT_EQ(property->GetInt(), row.value);
        }
        using IDSet = std::set<std::string>;
        EXPECT_EQ(ClassIDs(signature->GetLicenceInfos()), IDSet{"license"});
        EXPECT_EQ(ClassIDs(signature->GetCompanyInfos()), IDSet{"sorvel"});
        EXPECT_STREQ(signature->GetCompanyInfos()->GetAt(0)->GetName(), "Sorvel Lab");
        EXPECT_EQ(ClassIDs(signature->GetAuthorInfos()), (IDSet{"gpgpu_author", "gpgpu_second_author"}));
    });
}

TEST(GPGpuModule, ItsSignatureGivesTheImageWithItsSevenFaces)
{
    InOwnProcess(QEV_GPGPU_MODULE, [](void* module) {
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        IDatatypeClassInfo* image = signature->GetDatatypeClassInfos()->GetByID("opengl_cg_image");
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->GetName(), "OpenGLCGImage");
        EXPECT_STREQ(image->GetDescription(),
                     "Represent an image stored in the OpenGL video memory of a CG-enabled device");
        EXPECT_STREQ(image->GetCompany(), "sorvel");
        EXPECT_STREQ(image->GetLicence(), "license");
        ASSERT_EQ(image->GetAuthors()->count, 2);
        EXPECT_STREQ(image->GetAuthors()->items[0], "gpgpu_author");
        EXPECT_STREQ(image->GetAuthors()->items[1], "gpgpu_second_author");
        EXPECT_TRUE(image->HasInitInfo());
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"kernel", "arith_op"},      {"kernel", "thresholdop_double"}, {"kernel", "thresholdop_int"},
            {"base", "image_conversion"}, {"base", "memory_buffer"},        {"base", "image_roi"},
            {"base", "image_mirror"}};
        std::vector<std::pair<std::string, std::string>> faces;
        const IObjectClassReferenceCollection* references = image->GetInterfaces();
        for (std::int32_t i = 0; references && i < references->GetCount(); ++i)
            faces.emplace_back(references->GetAt(i)->GetCatalogID(), references->GetAt(i)->GetClassID());
        EXPECT_EQ(faces, expected);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, GPGpuLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "GPGPU", kDescription},
                                           CatalogRecordCase{1040, 1033, "GPGPU", kDescription}));

TEST(GPGpuPinInfo, TheImageStepNamesTheGPGpuImage)
{
    pin_info info("image");
    info.opengl_cg_image_type();
    EXPECT_STREQ(info.get_type_catalog_id(), "gpgpu");
    EXPECT_STREQ(info.get_type_class_id(), "opengl_cg_image");
}

// ---- In the kernel library

ICatalog* Catalog(const char* id)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    return catalogs ? catalogs->GetCatalogs()->GetByID(id) : nullptr;
}

TEST(GPGpuModule, TheKernelGivesTheCatalogItsPropertiesWithTheirDefaults)
{
    ICatalog* catalog = Catalog("gpgpu");
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "GPGPU");
    EXPECT_EQ(catalog->GetPropertyInt("gpgpu", "internal_format"), 0x8814);
    EXPECT_EQ(catalog->GetPropertyInt("gpgpu", "cuda_gl_interoperability_device"), 0);
    EXPECT_TRUE(catalog->GetPropertyBool("gpgpu", "cuda_use_async_operations"));
}

// The objects read the catalog's codes when they are made: a change reaches
// those made afterwards, not those made before.
TEST(GPGpuModule, ObjectsReadTheCatalogsCodesWhenTheyAreMade)
{
    ICatalog* catalog = Catalog("gpgpu");
    ASSERT_NE(catalog, nullptr);
    CGPGPUObjectImpl before;
    before.ReadProperties(catalog);
    EXPECT_EQ(before.GetType(), 0x8367);
    EXPECT_EQ(before.GetInternalFormat(), 0x8814);
    EXPECT_EQ(before.GetFormat(), 0x80E1);

    catalog->SetPropertyInt("gpgpu", "format", 0x80E0);
    CGPGPUObjectImpl after;
    after.ReadProperties(catalog);
    catalog->SetPropertyInt("gpgpu", "format", 0x80E1);
    EXPECT_EQ(after.GetFormat(), 0x80E0);
    EXPECT_EQ(after.GetType(), 0x8367);
    EXPECT_EQ(before.GetFormat(), 0x80E1);
}

// The image made by the kernel (in the module's implementation part), with
// the catalog's codes of the moment it is made: with the transfer format
// GL_BGR, rows of three bytes a pixel.
TEST(GPGpuModule, TheKernelMakesTheImageWithTheCatalogsCodes)
{
    ICatalog* catalog = Catalog("gpgpu");
    ASSERT_NE(catalog, nullptr);
    catalog->SetPropertyInt("gpgpu", "format", 0x80E0);
    catalog->SetPropertyInt("gpgpu", "type", 0x1401);
    counted<IDatatype> image(Services().CreateDatatype("gpgpu", "opengl_cg_image"));
    catalog->SetPropertyInt("gpgpu", "format", 0x80E1);
    catalog->SetPropertyInt("gpgpu", "type", 0x8367);
    ASSERT_NE(image.get(), nullptr);
    counted<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "opengl_cg_image"));
    ASSERT_NE(info.get(), nullptr);
    char* text = info->SerializeAsText();
    EXPECT_STREQ(text, "color_format=1;height=0;width=0");
    info->FreeSerializeText(text);
    ASSERT_TRUE(info->UnserializeFromText("color_format=2;height=3;width=4"));
    image->Init(info.get());
    auto* memory = dynamic_cast<IMemoryBuffer*>(image.get());
    ASSERT_NE(memory, nullptr);
    std::vector<std::uint8_t> rows(3 * 16, 0x5A), back(3 * 16, 0);
    for (std::size_t i = 0; i < 3 * 12; ++i)
        rows[(i / 12) * 16 + i % 12] = static_cast<std::uint8_t>(i);
    memory->CopyFromBuffer(rows.data(), 16);
    memory->CopyToBuffer(back.data(), 16);
    for (std::size_t y = 0; y < 3; ++y)
        for (std::size_t x = 0; x < 16; ++x)
            EXPECT_EQ(back[y * 16 + x], x < 12 ? rows[y * 16 + x] : 0) << y << ", " << x;
}

// A catalog without the module's property set: the container's error.
TEST(GPGpuModule, ACatalogWithoutItsPropertySetIsRefused)
{
    ICatalog* kernel = Catalog("kernel");
    ASSERT_NE(kernel, nullptr);
    CGPGPUObjectImpl object;
    try {
        object.ReadProperties(kernel);
        ADD_FAILURE() << "read";
    } catch (const ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Property set index is out of range.\n");
    }
    EXPECT_EQ(object.GetFormat(), 0x80E1);
}

}  // namespace gpgpu_module_test
