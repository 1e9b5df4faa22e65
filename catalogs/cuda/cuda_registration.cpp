// The registration of the module QevCuda, in English alone: the datatypes
// "cuda_font_bitmap" and "cuda_image" of catalog "gpgpu" and the bitmaps of
// the module's blocks. The catalog itself, its property set "gpgpu" and the
// author, licence and company records named here are the GPGPU module's
// (QevGPGpu); the signature gives the catalog's texts so that the kernel
// lists the catalog whichever of its modules it has.
//
// This part binds at kernel start and links the SDK alone: the datatypes,
// with FreeImage, load with the first CUDA object made (QevCuda_impl.so).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "catalogs/cuda/blocks/cuda_device_to_host.h"
#include "catalogs/cuda/blocks/cuda_display.h"
#include "catalogs/cuda/blocks/host_to_cuda_device.h"
#include "catalogs/cuda/cuda_class_table.h"
#include "catalogs/cuda/cuda_datatypes.h"
#include "catalogs/cuda/cuda_font_init_info.h"
#include "catalogs/cuda/cuda_image_init_info.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/gpgpu_catalog_records.h"
#include "sdk/implementation_part.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::cuda;
using namespace Qev::gpgpu_catalog;

constexpr std::int32_t kEnglish = LANGUAGE_ENGLISH;

constexpr ModuleIcon kIcons[] = {
    {101, 59, 36, 4, icon_colours::kGreen},
    {102, 59, 36, 4, icon_colours::kGreen},
    {103, 48, 48, 24, icon_colours::kGreen},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

// A datatype of the table, with the catalog's records.
datatype_class_registrant Datatype(const DatatypeRow& row)
{
    datatype_class_registrant registrant(row.id);
    registrant.add_language(kEnglish).name(row.name).description(row.description);
    registrant.authors().add(kAuthor).add(kSecondAuthor);
    registrant.licences().add(kLicence);
    registrant.companies().add(kCompany);
    return registrant;
}

datatype_class_registrant FontBitmap()
{
    datatype_class_registrant registrant = Datatype(kFontBitmapRow);
    registrant.factory(&ImplementedBy<&CreateFontBitmap>);
    registrant.init_info_factory(&CreateInitInfoInstance<cuda_font_init_info_impl>);
    return registrant;
}

datatype_class_registrant Image()
{
    datatype_class_registrant registrant = Datatype(kImageRow);
    registrant.factory(&ImplementedBy<&CreateImage>);
    registrant.init_info_factory(&CreateInitInfoInstance<cuda_image_init_info_impl>);
    for (const InterfacePair& pair : kImageInterfaces)
        registrant.add_interface(pair.catalogID, pair.interfaceID);
    return registrant;
}

datatype_class_registrant g_fontBitmap = FontBitmap();
datatype_class_registrant g_image = Image();

// A block class of the table's row: the two authors, the company and the
// licence every block of the catalog names, which other modules declare.
template <class B>
block_class_registrant Block(std::size_t row)
{
    const BlockRow& texts = kBlockRows[row];
    block_class_registrant registrant(texts.id);
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {texts.name, texts.description, texts.category, static_cast<std::int32_t>(texts.bitmap)});
    registrant.authors().add(base_catalog::kImagingAuthor).add(base_catalog::kImagingSecondAuthor);
    registrant.companies().add(base_catalog::kCompany);
    registrant.licences().add(base_catalog::kLicence);
    return std::move(registrant.factory(&CreateClassInstance<B>));
}

// The blocks, in the table's order.
block_class_registrant g_download = Block<CCudaDeviceToHost>(0);
block_class_registrant g_display = Block<CCudaDisplay>(1);
block_class_registrant g_upload = Block<CCudaHostToDevice>(2);

CDllSignatureImpl g_catalog(kCatalogID, kCatalogName, kCatalogDescription, 0, kEnglish);

}  // namespace
