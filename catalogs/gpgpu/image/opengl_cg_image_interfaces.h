#pragma once
// The faces of the GPU image ("gpgpu", "opengl_cg_image") that the module's
// blocks call: the image with its window drawing, gray conversion and
// barycentre, its OpenGL names, and its init info. The order of every
// interface's operations is fixed, since blocks call them by position.
#include <cstdint>

#include "qev/BaseValueTypes.h"
#include "qev/IBlock.h"
#include "qev/IBlockOperations.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

class QEV_EXPORT IOpenGLCGImageInitInfo : public IBaseImageInitInfo {
protected:
    ~IOpenGLCGImageInitInfo() = default;
};

class QEV_EXPORT IOpenGLCGImage : public IBaseImage {
public:
    // Registers the block's display window for drawing (one registration per
    // block, shared by every image of the module). Always true.
    virtual bool AttachWindow(const IBlock* block, HWND window) = 0;
    // Draws the source rectangle (texels) of the current texture into the
    // destination rectangle (window pixels) of the block's window, given as
    // the canvas its drawing hook got. Nothing for a block not registered.
    virtual void DrawToWindow(const IBlock* block, BlockCanvas* canvas, ROI_2D_INT source,
                              ROI_2D_INT destination, EOrientation orientation) = 0;
    virtual void DetachWindow(const IBlock* block) = 0;
    // This image receives (g, g, g, 1) of the source's pixels.
    virtual void ConvertToGray(IOpenGLCGImage* source) = 0;
    // The centre of the image weighted by its first component, and the
    // total weight.
    virtual void GetBarycenterAndArea(POINT_2D_DOUBLE* centre, double* area) = 0;

protected:
    ~IOpenGLCGImage() = default;
};

// Not reference counted: the image implements it beside its faces.
class QEV_EXPORT IOpenGLInterface {
public:
    // The module's frame buffer object.
    virtual std::uint32_t GetFramebufferObject() = 0;
    // The current texture: it changes with every operation that draws.
    virtual std::uint32_t GetTexture() = 0;

protected:
    ~IOpenGLInterface() = default;
};

}  // namespace Qev
