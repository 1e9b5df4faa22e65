#pragma once
// What the generators that take a live image as a texture share: the input
// image bound at Init (refused in I420, YV12 and HSV; converted to 8-bit RGB,
// or RGBA when it has alpha, unless it is RGB, BGR, RGBA or BGRA of 8-bit
// samples), its pixels copied into a texture record, and the texture file
// names that a paste left with line breaks at their end.
#include <cstdint>
#include <string>

#include "catalogs/3d/blocks/generator_base.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "sdk/input_watch.h"

namespace Qev {

class C3DImageTextureGenerator : public C3DGeneratorBlock {
public:
    static constexpr const char* kUnsupportedColorSpace =
        "The %s color space is not supported. Add one image converter block before this block to convert the "
        "image into one of the following color spaces:\r\nBW, RGB, BGR, YUV, YUYV, UYVY.\r\n";

    explicit C3DImageTextureGenerator(const OBJECT_CREATIONCTX* context) : C3DGeneratorBlock(context) {}

protected:
    // Binds the input (null: none) and prepares the conversion image; false
    // after posting the error for a colour model that is not supported.
    bool BindImageInput(IInputPinSignature* pin);
    // The input image's region of interest (converted first when it must be)
    // into the record, 3 or 4 bytes per pixel, rows top first; false when the
    // input holds no picture.
    bool CopyInputImage(STextureInfo& record);
    void ReleaseImageInput();
    // Line feeds and carriage returns removed from the end of a string
    // parameter (never its first character); the editors are told of the
    // shortened value. The value the parameter then has.
    std::string TrimmedFileName(const char* id);

    // Whether the path names a regular file (a FIFO is not opened).
    static bool RegularFile(const char* path);

    IImage* InputImage() const { return m_input.Get<IImage>(); }
    bool InputFresh() { return m_input.Fresh(); }
    bool Connected() const { return m_connected; }
    bool Alpha() const { return m_alpha; }

private:
    InputWatch m_input;
    counted<IImage> m_conversion;
    bool m_connected = false;
    bool m_alpha = false;
};

}  // namespace Qev
