// The module QevBaseImaging as the kernel meets it: its exports, its one
// signature answering every language, the classes it registers (those of its
// blocks, in the order of their records), its bitmaps, and its place in the
// kernel's catalog "base".
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "sdk/implementation_part.h"
#include "sdk/testing/catalog_kernel.h"

namespace imaging_module_test {

using namespace Qev;
using namespace Qev::testing;

// The classes the module registers, in registration order: one line for each
// block the module has, added with the block.
const std::vector<std::string>& RegisteredClasses()
{
    static const std::vector<std::string> ids = {
        "BlobSubRegionsId",
        "extractsubblob",
        "video_gram",
        "ColorToRGB",
        "GetPixel",
        "DrawBlob",
        "extract blob from list",
        "extract_blobs",
        "extract_blobs_ipp",
        "extract_color_blobs",
        "extract_single_blob",
        "histogram_size_blob",
        "resize_blob",
        "segment_histogram",
        "GrayToRainbow",
        "draw_filled_shapes",
        "draw_text",
        "hamming_distance",
        "image_converter",
        "image_generator",
        "local_binary_patterns",
        "pfinder",
        "read_image",
        "resize_image",
        "write_image",
        "centroids_calc",
        "centroids_to_lines",
        "Foreground_Detection",
        "image_baricenter",
        "image_boundingrect",
        "image_extremes",
        "image_get_roi",
        "image_histogram",
        "image_probability_distribution",
        "image_moments",
        "image-morphological-op",
        "image_pip",
        "image_statistics",
        "int_matrix_to_image",
        "double_matrix_to_image",
        "picture_in_picture",
        "canny_edge_detector",
        "image_change_interlace_mode",
        "image_compose_channels",
        "ImageConcatenate",
        "image_extract_channel",
        "image_fixed_filter",
        "image_median_filter",
        "image_merge",
        "image_mirror",
        "image_rotate",
        "image_set_roi",
        "image_transpose",
        "move_image_roi",
        "pixelwise_comparison",
        "ImageAddAlpha",
        "RemoveShapeInt",
        "RemoveShapeDouble",
        "select_multiple_tracked_blobs",
        "select_multiple_tracked_blobs_int",
    };
    return ids;
}

template <class F>
F Export(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}

IDllSignature* SignatureOf(void* module, std::int32_t language)
{
    return Export<QevUserDll_GetDllSignature_t>(module, "QevUserDll_GetDllSignature")(language);
}

void ExpectTheEnglishSignature(void* module, IDllSignature* signature)
{
    ASSERT_NE(signature, nullptr);
    EXPECT_STREQ(signature->GetCatalogID(), "base");
    EXPECT_EQ(signature->GetLanguageID(), 1033);
    EXPECT_STREQ(signature->GetText1(), "");
    EXPECT_STREQ(signature->GetText2(), "");
    auto* blocks = signature->GetBlockClassInfos();
    ASSERT_EQ(blocks->GetCount(), static_cast<std::int32_t>(RegisteredClasses().size()));
    for (std::size_t i = 0; i < RegisteredClasses().size(); ++i)
        EXPECT_EQ(std::string(blocks->GetAt(static_cast<std::int32_t>(i))->GetID()), RegisteredClasses()[i]);
    // Block classes only: no people, companies, licences or categories of its own.
    EXPECT_EQ(signature->GetDatatypeClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetDatatypeConverterClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetDeviceClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetDeviceEnumeratorInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetClockClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetPatchStorageClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetSubpatchClassInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetAuthorInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetCompanyInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetLicenceInfos()->GetCount(), 0);
    EXPECT_EQ(signature->GetCategoryClassInfos()->GetCount(), 0);
    // One language, English.
    EXPECT_EQ(Export<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
    EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
    EXPECT_EQ(Export<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(1), 0);
}

TEST(ImagingModule, ItsSixExportsIdentifyIt)
{
    InOwnProcess(QEV_BASE_IMAGING_MODULE, [](void* module) {
        EXPECT_STREQ(Export<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "BaseImaging_FBC90AAB-B379-43f0-910C-B75044F821F2");
        EXPECT_STREQ(Export<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_FALSE(Export<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        for (const char* name : {"QevUserDll_GetDllSignature", "QevUserDll_GetDllLanguageIDCount",
                                 "QevUserDll_GetDllLanguageID"})
            EXPECT_NE(::dlsym(module, name), nullptr) << name;
        // No catalog factory: the kernel reaches the classes through the signature.
        EXPECT_EQ(::dlsym(module, "QevUserDll_GetCatalogFactory"), nullptr);
    });
}

// The registration part names its blocks without their code: the primitives'
// OpenCV comes with the implementation part, loaded by the first block made.
TEST(ImagingModule, LoadsWithoutOpenCvWhichItsImplementationPartBrings)
{
    InOwnProcess(QEV_BASE_IMAGING_MODULE, [](void* module) {
        ASSERT_NE(SignatureOf(module, 1033), nullptr);
        EXPECT_EQ(MappedFiles().find("libopencv"), std::string::npos);
    });
    const std::string implementation = ImplementationPartFileName(QEV_BASE_IMAGING_MODULE);
    EXPECT_TRUE(std::filesystem::exists(implementation)) << implementation;
}

TEST(ImagingModule, AskedInItalianFirstItAnswersWithItsEnglishSignature)
{
    InOwnProcess(QEV_BASE_IMAGING_MODULE, [](void* module) {
        IDllSignature* italian = SignatureOf(module, 1040);
        ExpectTheEnglishSignature(module, italian);
        EXPECT_EQ(SignatureOf(module, 1033), italian);
        EXPECT_EQ(SignatureOf(module, 1031), italian);
    });
}

TEST(ImagingModule, AskedInEnglishFirstItAnswersItalianWithTheSameSignature)
{
    InOwnProcess(QEV_BASE_IMAGING_MODULE, [](void* module) {
        IDllSignature* english = SignatureOf(module, 1033);
        ExpectTheEnglishSignature(module, english);
        EXPECT_EQ(SignatureOf(module, 1040), english);
    });
}

std::uint32_t Read32(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24; }
std::uint16_t Read16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

TEST(ImagingModule, ItsSixtySevenBitmapsAreFoundById)
{
    InOwnProcess(QEV_BASE_IMAGING_MODULE, [](void* module) {
        using FindResource = bool (*)(const char*, const char*, const void**, std::uint32_t*);
        auto find = Export<FindResource>(module, "QevModule_FindResource");
        ASSERT_NE(find, nullptr);
        // The 59 bitmaps of the classes and the 8 pictures of the blocks that
        // change theirs.
        const std::vector<std::uint32_t> ids = {
            101, 103, 104, 114, 115, 116, 117, 118, 119, 121, 122, 123, 127, 128, 130, 133, 134,
            135, 137, 139, 140, 141, 142, 143, 145, 200, 202, 203, 204, 205, 206, 207, 208, 209,
            210, 211, 212, 213, 214, 215, 216, 218, 219, 221, 223, 224, 226, 235, 237, 238, 239,
            243, 244, 8052, 8053, 8054, 8055, 8056, 8057, 105, 106, 107, 108, 109, 120, 124, 220};
        ASSERT_EQ(ids.size(), 67u);
        for (const std::uint32_t id : ids) {
            SCOPED_TRACE(id);
            const void* data = nullptr;
            std::uint32_t size = 0;
            ASSERT_TRUE(find(("#" + std::to_string(id)).c_str(), "BITMAP", &data, &size));
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            ASSERT_GE(size, 40u);
            EXPECT_EQ(Read32(bytes), 40u);
            const std::uint16_t bits = Read16(bytes + 14);
            EXPECT_TRUE(bits == 4 || bits == 8 || bits == 24) << bits;
            EXPECT_EQ(size, 40 + 4 * Read32(bytes + 32) + Read32(bytes + 20));
        }
        const void* data = nullptr;
        for (const char* absent : {"#102", "#110", "#225", "#8058"})
            EXPECT_FALSE(find(absent, "BITMAP", &data, nullptr)) << absent;
    });
}

TEST(ImagingModule, InTheKernelCatalogBaseKeepsTheNameItsDatatypesModuleGives)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "Base");
    EXPECT_STREQ(base->GetDescription(), "Base catalog");
    for (const std::string& id : RegisteredClasses()) {
        IBlockClass* blockClass = base->GetBlockClasses()->GetByID(id.c_str());
        ASSERT_NE(blockClass, nullptr) << id;
        EXPECT_NE(blockClass->GetBitmap(), nullptr) << id;
        ASSERT_NE(blockClass->GetCompany(), nullptr) << id;
        ASSERT_NE(blockClass->GetLicence(), nullptr) << id;
        EXPECT_STREQ(blockClass->GetLicence()->GetID(), "dedo_rerover");
        Held<IBlock> block(Services().CreateBlock("base", id.c_str()));
        EXPECT_NE(block.get(), nullptr) << id;
    }
}

}  // namespace imaging_module_test
