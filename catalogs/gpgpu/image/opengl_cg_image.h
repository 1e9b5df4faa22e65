#pragma once
// The GPU image ("gpgpu", "opengl_cg_image"): an image in video memory as
// two rectangle textures, the current one (the latest result) and the back
// one, with two pixel buffers for the transfers and a depth render buffer of
// the image's size. Every OpenGL call runs on the module's GPGPU worker
// (gpgpu_worker.h) while the caller waits; the image itself has no lock, so
// a caller that shares one between threads orders its calls.
//
// A pass that changes the pixels draws the back texture from the current
// one and the two names exchange roles: GetTexture must be asked again
// after each operation. Swap exchanges the GL objects of two images of the
// same format, without a pixel moved.
//
// Init copies the init info (a width or height of 0 is refused with
// "Unserialize failed.\n" after the copy, negative sizes and sizes the
// context cannot hold likewise); colour formats other than RGB (1), BGR
// (2), BGRA (9) and RGBA (10) are refused with "Not implemented yet".
// Transfers use the catalog's pixel format ("format", GL_BGRA by default:
// rows of width x 4 bytes; any other format width x 3 bytes) whatever the
// colour format; the textures of RGB and BGR images hold BGR texels.
//
// Refusals: "Datatype initinfo doesn't match" (Swap, CopyFrom and the
// arithmetic with an image of another format), "Not implemented yet" (the
// memory buffer's size, fill and buffer), the cast exception for an argument
// of another class. The image has no stored form of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "catalogs/gpgpu/gpgpu_object.h"
#include "catalogs/gpgpu/gpgpu_programs.h"
#include "catalogs/gpgpu/image/opengl_cg_image_init_info.h"
#include "catalogs/gpgpu/image/opengl_cg_image_interfaces.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/patch/counted.h"

namespace Qev {

namespace gl {
class RenderBufferObject;
}
namespace gpgpu {
class CGpgpuWorker;
}

class opengl_cg_image : public CDatatypeImpl<IOpenGLCGImage>, public CGPGPUObjectImpl, public IOpenGLInterface {
public:
    explicit opengl_cg_image(const OBJECT_CREATIONCTX* context);
    ~opengl_cg_image() override;

    // ---- IDatatype and ISerialize ------------------------------------------
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override;
    void Swap(IDatatype* other) override;
    void CopyFrom(ISerialize* other) override;

    // ---- IArithOp (other: an image of an equal init info) -------------------
    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    // The geometric mean sqrt(a x b) of each component.
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;

    // ---- Thresholds: the first three components; the integer forms on a
    // 0..255 scale --------------------------------------------------------------
    void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override;
    void ThresholdAboveDouble(double threshold, double value) override;
    void ThresholdBelowDouble(double threshold, double value) override;
    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override;

    // ---- Faces that do nothing ------------------------------------------------
    void CompareGreater(IDatatype*) override {}
    void CompareGreaterEqual(IDatatype*) override {}
    void CompareEqual(IDatatype*) override {}
    void CompareNotEqual(IDatatype*) override {}
    void CompareLess(IDatatype*) override {}
    void CompareLessEqual(IDatatype*) override {}
    void Mirror(IImageMirror*, EAxis) override {}
    void MirrorInPlace(EAxis) override {}
    void SetRoi(const ROI_2D_INT&) override {}
    void ResetRoi() override {}
    // Both write the empty rectangle (0, 0, 0, 0).
    void GetRoi(ROI_2D_INT* roi) const override;
    void GetRequestedRoi(ROI_2D_INT* roi) const override;

    // ---- IImageConversion: Convert is CopyFrom, the others do nothing -------
    void Convert(IDatatype* source, EInterpolation, EAlgorithm, ELetterboxMode) override;
    void ConvertFromBuffer(const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           EInterpolation, EAlgorithm, ELetterboxMode) override
    {
    }
    void ConvertToBuffer(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         const POINT_2D_INT&, const SIZE_2D_INT&, EInterpolation, EAlgorithm,
                         ELetterboxMode) override
    {
    }
    void ResizeLetterboxed(IDatatype*, EInterpolation, ELetterboxMode) override {}
    void Resize(IDatatype*, const ROI_2D_INT&, const ROI_2D_INT&, EInterpolation) override {}
    void CopyChannelLayout(IDatatype*) override {}

    // ---- IMemoryBuffer: rows of the caller, `step` bytes apart ---------------
    void CopyFromBuffer(const void* buffer, std::uint32_t step) override;
    void CopyToBuffer(void* buffer, std::uint32_t step) override;
    void SetSize(std::uint32_t) override;
    void Fill(std::uint8_t) override;
    std::uint32_t GetSize() const override;
    void* GetBuffer() override;
    const void* GetBuffer() const override;

    // ---- The image's own operations ----------------------------------------------
    bool AttachWindow(const IBlock* block, HWND window) override;
    void DrawToWindow(const IBlock* block, BlockCanvas* canvas, ROI_2D_INT source, ROI_2D_INT destination,
                      EOrientation orientation) override;
    void DetachWindow(const IBlock* block) override;
    void ConvertToGray(IOpenGLCGImage* source) override;
    // The image padded with zero weight to a square whose side is a power of
    // two, reduced 2 x 2 at a time into scratch textures: pixel (i, j) counts
    // at (i + 0.5, j + 0.5) with its first component as weight. The image
    // keeps its pixels. A total weight of 0 gives the quotients IEEE division
    // gives.
    void GetBarycenterAndArea(POINT_2D_DOUBLE* centre, double* area) override;

    // ---- IOpenGLInterface ---------------------------------------------------------
    std::uint32_t GetFramebufferObject() override;
    std::uint32_t GetTexture() override { return m_current; }

    // The back texture (0 without textures).
    std::uint32_t GetBackTexture() const { return m_back; }
    bool HasTextures() const { return m_current != 0; }
    const opengl_cg_image_init_info& Info() const { return *m_initInfo; }

private:
    struct Uniform {
        const char* name;
        float value;
    };
    struct Sampler {
        const char* name;
        std::uint32_t texture;
    };

    void AllocateTextures();
    void ReleaseTextures();
    // The pixel transfers of the image's rows: as many bytes a pixel as the
    // catalog's format takes, in the order of the image's colour model, so
    // that the textures hold red as red whatever the model; a
    // three-byte transfer takes bytes where the catalog's type is packed.
    std::uint32_t TransferFormat() const;
    std::uint32_t TransferType() const;
    // The program pass over the image (on the worker).
    void RunPass(gpgpu::eOPERATIONS operation, std::vector<Sampler> samplers, std::vector<Uniform> uniforms);
    // The current texture of another image of an equal init info; the cast
    // exception, or the refusal for another format.
    std::uint32_t TextureOfEqual(IDatatype* other);
    void BinaryPass(gpgpu::eOPERATIONS operation, IDatatype* other);
    void OnWorker(const std::function<void()>& call);
    void RequireTextures(const char* operation) const;

    gpgpu::CGpgpuWorker& m_worker;
    counted<opengl_cg_image_init_info> m_initInfo;
    std::uint32_t m_current = 0;
    std::uint32_t m_back = 0;
    std::uint32_t m_pixelBuffers[2] = {0, 0};
    std::unique_ptr<gl::RenderBufferObject> m_depth;
};

}  // namespace Qev
