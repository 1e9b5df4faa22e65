#pragma once
// The records of catalog "gpgpu" that its modules name: the GPGPU module
// (QevGPGpu) registers the catalog with its property set "gpgpu", the
// licence, the company and the two authors; the CUDA modules contribute their
// classes to the same catalog and name these records by their ids, and read
// the catalog properties below.
#include <cstdint>

namespace Qev::gpgpu_catalog {

inline constexpr const char* kCatalogID = "gpgpu";
// The catalog's texts, which every module of it gives, so that the kernel
// lists the catalog whichever of them it has.
inline constexpr const char* kCatalogName = "GPGPU";
inline constexpr const char* kCatalogDescription =
    "General Purpose GPU - This catalog provides blocks and datatypes to perform image and data processing using "
    "using the GPU (Graphical Processing Unit) instead of the CPU";
inline constexpr const char* kLicence = "license";
inline constexpr const char* kCompany = "sorvel";
inline constexpr const char* kAuthor = "gpgpu_author";
inline constexpr const char* kSecondAuthor = "gpgpu_second_author";

// The catalog's property set and its properties, in the order of definition.
inline constexpr const char* kPropertySet = "gpgpu";
// The OpenGL codes of the GPGPU module's images: texture internal format,
// pixel transfer format and pixel transfer type.
inline constexpr const char* kInternalFormat = "internal_format";
inline constexpr const char* kFormat = "format";
inline constexpr const char* kType = "type";
// The CUDA computing device's requested thread-block size (0: the device's
// most) and the CUDA device bound for OpenGL interoperability (negative: none).
inline constexpr const char* kCudaThreadsDim0 = "cuda_threads_dim_0";
inline constexpr const char* kCudaThreadsDim1 = "cuda_threads_dim_1";
inline constexpr const char* kCudaThreadsDim2 = "cuda_threads_dim_2";
inline constexpr const char* kCudaGLInteroperabilityDevice = "cuda_gl_interoperability_device";
// Whether the CUDA images post their operations rather than wait for them.
inline constexpr const char* kCudaUseAsyncOperations = "cuda_use_async_operations";

// Property types of the catalog registrant's property step.
inline constexpr std::int32_t kBoolProperty = 0;
inline constexpr std::int32_t kIntProperty = 1;

// The defaults: GL_RGBA32F_ARB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV.
inline constexpr std::int32_t kDefaultInternalFormat = 0x8814;
inline constexpr std::int32_t kDefaultFormat = 0x80E1;
inline constexpr std::int32_t kDefaultType = 0x8367;

}  // namespace Qev::gpgpu_catalog
