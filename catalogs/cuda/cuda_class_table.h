#pragma once
// The classes of the module QevCuda (catalog "gpgpu"), in the order in which
// the module registers them: the two datatypes, then the three blocks that
// move images between host memory and a CUDA device and show them. Their
// author, licence and company records are the GPGPU module's
// (sdk/gpgpu_catalog_records.h).
#include <array>
#include <cstdint>

namespace Qev::cuda {

inline constexpr const char* kModuleIdentifier = "CUDA_9560B5A9-66C2-4045-BB57-9FB950EEF148";

inline constexpr const char* kFontBitmapClassID = "cuda_font_bitmap";
inline constexpr const char* kImageClassID = "cuda_image";

struct DatatypeRow {
    const char* id;
    const char* name;
    const char* description;
};

inline constexpr DatatypeRow kFontBitmapRow = {
    kFontBitmapClassID, "CUDA Font", "Represent a font bitmap stored on the NVIDIA CUDA-enabled Graphic Card memory"};
inline constexpr DatatypeRow kImageRow = {
    kImageClassID, "CUDA Image", "Represent an image stored on the NVIDIA CUDA-enabled Graphic Card memory"};

// The datatype interfaces a CUDA image declares, as (catalog id, interface
// id), in their order. A CUDA image also copies into a Direct3D texture and
// places resized images, which it does not declare.
struct InterfacePair {
    const char* catalogID;
    const char* interfaceID;
};
inline constexpr std::array<InterfacePair, 16> kImageInterfaces = {{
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
}};

// The block classes, with their bitmap resources: 101 and 102 are 59 x 36
// pixels of 4 bits, 103 is 48 x 48 pixels of 24 bits. The display's class id
// is spelt as stored patches know it.
struct BlockRow {
    const char* id;
    const char* name;
    const char* description;
    const char* category;
    std::uint32_t bitmap;
};
inline constexpr std::array<BlockRow, 3> kBlockRows = {{
    {"cuda_device_to_host", "CudaDeviceToHost", "Copies a memory buffer from Cuda memory buffer to Host Computer",
     "ImageAndVideo.Converter", 101},
    {"cuda_image_diplay", "DisplayCuda", "Show the input image (specialized for the CUDA Image datatype)",
     "ImageAndVideo.Output", 103},
    {"host_to_cuda_device", "HostToCudaDevice",
     "Copies a memory buffer from Host Computer to Cuda Video Card memory buffer", "ImageAndVideo.Converter", 102},
}};

}  // namespace Qev::cuda
