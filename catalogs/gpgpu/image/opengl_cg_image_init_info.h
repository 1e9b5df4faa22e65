#pragma once
// The init info of the GPU image: width, height (both 0 at first) and the
// colour model, color_format (1, RGB, at first). The pixel model is always
// 8 bits unsigned; the step is three bytes a pixel whatever the colour
// model; the clear flag, the pair and a requested step are not kept.
//
// Binary form: 12 bytes, width, height and color_format as 32-bit
// little-endian integers. A block of another size is refused and changes
// nothing; a block of 12 bytes is stored, and read as true only when width
// and height are both non-zero.
// Text form: the key/value text of init infos with the keys in their order,
// "color_format=1;height=0;width=0". All three must be there as integers,
// else the reading is false and changes nothing; sizes of 0 are read.
#include <cstdint>

#include "catalogs/gpgpu/image/opengl_cg_image_interfaces.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev {

class opengl_cg_image_init_info : public CDatatypeInitInfoImpl<IOpenGLCGImageInitInfo> {
public:
    static constexpr std::int32_t kDefaultColorFormat = COLOR_MODEL_RGB;

    explicit opengl_cg_image_init_info(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl(context) {}

    std::int32_t GetColorModel() const override { return m_colorFormat; }
    void SetColorModel(std::int32_t model) override { m_colorFormat = model; }
    std::int32_t GetPixelModel() const override { return PIXEL_MODEL_8U; }
    // 0 changes nothing; any other model is refused ("PIXEL MODEL NOT
    // IMPLEMENTED YET").
    void SetPixelModel(std::int32_t model) override;
    std::int32_t GetWidth() const override { return m_width; }
    void SetWidth(std::int32_t width) override { m_width = width; }
    std::int32_t GetHeight() const override { return m_height; }
    void SetHeight(std::int32_t height) override { m_height = height; }
    std::int32_t GetStepSize() const override { return m_width * 3; }
    void SetStepSize(std::int32_t) override {}
    bool GetClear() const override { return false; }
    void SetClear(bool) override {}
    void SetPair(std::int32_t, std::int32_t) override {}
    std::int32_t GetPairFirst() const override { return 0; }
    std::int32_t GetPairSecond() const override { return 0; }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    // Equal width, height and color_format.
    bool HasSameFormat(const opengl_cg_image_init_info& other) const;

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_colorFormat = kDefaultColorFormat;
};

}  // namespace Qev
