// The registration of the module QevGPGpu, in English alone: the catalog
// "gpgpu" with its property set "gpgpu" (the OpenGL codes of the module's
// images and the settings of the CUDA modules, which contribute their classes
// to the same catalog), the licence, company and authors that the catalog's
// classes name, and the catalog's bitmap. The module's blocks and its image
// datatype register above the catalog, in the order the module has always
// registered them, as each joins the module.
#include <cstdint>
#include <utility>

#include "catalogs/gpgpu/blocks/gpu_image_display.h"
#include "catalogs/gpgpu/blocks/host_to_opengl_device.h"
#include "catalogs/gpgpu/blocks/opengl_device_to_host.h"
#include "catalogs/gpgpu/blocks/performance_test.h"
#include "catalogs/gpgpu/blocks/rgb_generator.h"
#include "catalogs/gpgpu/image/opengl_cg_image.h"
#include "catalogs/gpgpu/image/opengl_cg_image_init_info.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/gpgpu_catalog_records.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::gpgpu_catalog;

constexpr std::int32_t kEnglish = LANGUAGE_ENGLISH;
constexpr std::int32_t kCatalogBitmap = 100;

constexpr std::int32_t kUploadBitmap = 107;
constexpr std::int32_t kDownloadBitmap = 108;
constexpr std::int32_t kDisplayBitmap = 102;
constexpr std::int32_t kGeneratorBitmap = 105;
constexpr std::int32_t kPerformanceBitmap = 106;
constexpr const char* kConverterCategory = "ImageAndVideo.Converter";
constexpr const char* kGeneratorCategory = "ImageAndVideo.Generator";
constexpr const char* kOutputCategory = "ImageAndVideo.Output";
constexpr const char* kGpgpuCategory = "ImageAndVideo.GpGPU";

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kGreen},
    {kUploadBitmap, 32, 32, 24, icon_colours::kTeal},
    {kDownloadBitmap, 32, 32, 24, icon_colours::kTeal},
    {kDisplayBitmap, 32, 32, 24, icon_colours::kBlue},
    {kGeneratorBitmap, 32, 32, 24, icon_colours::kOrange},
    {kPerformanceBitmap, 32, 32, 24, icon_colours::kViolet},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

// A block class of the module: the licence, company and the two authors its
// blocks have always named, which other modules declare.
template <class B>
block_class_registrant Block(const char* id, const BlockClassTexts& texts)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.authors().add(base_catalog::kImagingAuthor).add(base_catalog::kImagingSecondAuthor);
    registrant.companies().add(base_catalog::kCompany);
    registrant.licences().add(base_catalog::kLicence);
    return std::move(registrant.factory(&CreateClassInstance<B>));
}

block_class_registrant g_upload = Block<CHostToOpenGLDevice>(
    "host_to_opengl_device",
    {"HostToOpenGLDevice", "Copies a memory buffer from system memory to OpenGL video memory", kConverterCategory,
     kUploadBitmap});

// The GPU image, with the faces it declares.
datatype_class_registrant ImageDatatype()
{
    datatype_class_registrant registrant("opengl_cg_image");
    registrant.add_language(kEnglish)
        .name("OpenGLCGImage")
        .description("Represent an image stored in the OpenGL video memory of a CG-enabled device");
    registrant.authors().add(kAuthor).add(kSecondAuthor);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    registrant.factory(&CreateClassInstance<opengl_cg_image>);
    registrant.add_interface("kernel", "arith_op")
        .add_interface("kernel", "thresholdop_double")
        .add_interface("kernel", "thresholdop_int")
        .add_interface("base", "image_conversion")
        .add_interface("base", "memory_buffer")
        .add_interface("base", "image_roi")
        .add_interface("base", "image_mirror");
    return std::move(registrant.init_info_factory(&CreateInitInfoInstance<opengl_cg_image_init_info>));
}

datatype_class_registrant g_image = ImageDatatype();

block_class_registrant g_download = Block<CDeviceToHost>(
    "opengl_device_to_host",
    {"OpenGLDeviceToHost", "Copies a memory buffer from OpenGL Video Memory to system memory", kConverterCategory,
     kDownloadBitmap});

block_class_registrant g_display = Block<CGPUDisplay>(
    "gpu_image_opengl_display",
    {"DisplayGpuOpenGL", "Show the input image using the GPU library. ", kOutputCategory, kDisplayBitmap});

block_class_registrant g_performance = Block<CPerformanceTest>(
    "performance_test",
    {"PerformanceTest",
     "Computes some performance tests on the GPU. In particular it embeds profiler objects for measuring "
     "TransferFrom, TransferTo, Computation",
     kGpgpuCategory, kPerformanceBitmap});

block_class_registrant g_rgb = Block<CRGBGenerator>(
    "rgb_generator", {"RGBGenerator", "Provides an RGB datatype given the three componens", kGeneratorCategory,
                      kGeneratorBitmap});

// The catalog's properties, in their order of definition, each with its
// type and its default.
catalog_class_registrant Catalog()
{
    catalog_class_registrant registrant(kCatalogID);
    registrant.add_language(kEnglish).name(kCatalogName).description(kCatalogDescription).bitmap(kCatalogBitmap);
    registrant.property_set(kPropertySet)
        .add(kInternalFormat, kIntProperty, std::int64_t{kDefaultInternalFormat})
        .add(kFormat, kIntProperty, std::int64_t{kDefaultFormat})
        .add(kType, kIntProperty, std::int64_t{kDefaultType})
        .add(kCudaThreadsDim0, kIntProperty, std::int64_t{0})
        .add(kCudaThreadsDim1, kIntProperty, std::int64_t{0})
        .add(kCudaThreadsDim2, kIntProperty, std::int64_t{0})
        .add(kCudaGLInteroperabilityDevice, kIntProperty, std::int64_t{0})
        .add(kCudaUseAsyncOperations, kBoolProperty, std::int64_t{1});
    return registrant;
}

catalog_class_registrant g_catalog = Catalog();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("GPGPU catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel Lab")
        .description("Sorvel Lab, research centre for multimodal interaction and real-time media.\n"
                     "https://www.sorvel-lab.example\n"
                     "https://qevra.example")
        .registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Mirela Tossin")
        .description("Sorvel Lab, GPU processing group").registrant();

author_registrant g_secondAuthor = author_registrant(kSecondAuthor)
    .add_language(kEnglish).name("Aurel Vesco")
        .description("Sorvel Lab, GPU processing group").registrant();

}  // namespace
