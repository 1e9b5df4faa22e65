// Builds the CUDA example patch through the kernel library and saves it in
// the XML patch format: a BGR ramp taken to a CUDA device, added to itself
// there by the kernel's arithmetic block, brought back and written as a
// matrix to a text file beside the patch.
//
//   ramp (ImageGenerator: BGR, 64 x 48, horizontal ramp of slope 4: 4 x in
//        each channel)
//     -> upload (HostToCudaDevice: device 0)
//     -> doubled.input_1, doubled.input_2 (arith_op: Sum, on the device:
//        8 x, saturated at 255)
//     -> download (CudaDeviceToHost) -> samples (ImageToMatrix)
//     -> file (WriteMatrixToFile - int: "cuda_demo.txt", 48 rows of 64 x 3)
//
// The CUDA blocks run on the CUDA computing device: on a machine without one,
// with QEV_CUDA_SIMULATED=1. The kernel folder must have QevBaseDatatypes,
// QevBase, QevGPGpu, QevCudaComputingDevice and QevCuda registered.
// Usage: qev_make_cuda_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::int32_t kBgr = 2;
constexpr double kSlope = 4.0;
constexpr std::int32_t kSum = 0;

counted_ref<IPatch> BuildCudaDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.AddHorizontalRamp(p, "ramp", kWidth, kHeight, kBgr, kSlope);
    IBlock* upload = b.Add(p, "gpgpu", "host_to_cuda_device", "upload");
    IBlock* doubled = b.Add(p, "arith_op", "doubled");
    b.SetInt(p, doubled, "op_type", kSum);
    IBlock* download = b.Add(p, "gpgpu", "cuda_device_to_host", "download");
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "cuda_demo.txt");

    b.Link(p, ramp, "output_video_stream", upload, "image");
    b.Link(p, upload, "gpu_image", doubled, "input_1");
    b.Link(p, upload, "gpu_image", doubled, "input_2");
    b.Link(p, doubled, "output", download, "gpu_image");
    b.Link(p, download, "image", samples, "input_image");
    b.Link(p, samples, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildCudaDemo); }
