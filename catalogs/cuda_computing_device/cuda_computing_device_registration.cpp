// The registration of the module QevCudaComputingDevice, in English alone:
// the CUDA computing device and its enumerator, both of class id
// "cuda_computing_device" in catalog "gpgpu". The catalog itself, its
// property set "gpgpu" that the device reads when it is opened, and the
// author, licence and company records named here are the GPGPU module's
// (QevGPGpu): without it the module loads, the catalog is listed with its
// name and description, and the device refuses to open.
//
// This part binds at kernel start and links no CUDA runtime nor OpenGL: the
// device, its processors and the runtime layer live in the module's
// implementation part, loaded with the first device or enumerator made.
#include "catalogs/cuda_computing_device/cuda_computing_device_enumerator.h"
#include "catalogs/cuda_computing_device/cuda_computing_device_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/gpgpu_catalog_records.h"

namespace {

using namespace Qev;
using namespace Qev::gpgpu_catalog;

constexpr std::int32_t kEnglish = LANGUAGE_ENGLISH;
constexpr const char* kDeviceClassID = "cuda_computing_device";

device_class_registrant g_device = device_class_registrant(kDeviceClassID)
    .add_language(kEnglish).name("CUDAComputingDevice")
        .description("Computes the given code on a CUDA device (i.e., on the GPU)").registrant()
    .authors().add(kAuthor).this_class_ref()
    .licences().add(kLicence).this_class_ref()
    .companies().add(kCompany).this_class_ref()
    .factory(&CreateClassInstance<CCudaComputingDeviceImpl>);

device_enumerator_class_registrant g_enumerator = device_enumerator_class_registrant(kDeviceClassID)
    .flag(true)
    .factory(&CreateClassInstance<CCudaComputingDeviceEnumeratorImpl>);

// The catalog: its id and its texts (the kernel lists no catalog without a
// name), no bitmap and no properties, which are the GPGPU module's.
CDllSignatureImpl g_catalog(kCatalogID, kCatalogName, kCatalogDescription, 0, kEnglish);

}  // namespace
