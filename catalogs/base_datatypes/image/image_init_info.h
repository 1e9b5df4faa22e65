#pragma once
// The image init info ("base", "image"): colour model, pixel model, width,
// height, requested row step and clear flag, with its two stored forms.
//
// Binary form: a 28-byte payload of seven 32-bit little-endian integers,
// colour model, width, height, pixel model, step size, has-alpha (1 for the
// alpha-last models) and clear; the 24-byte form without clear is read as
// clear. Text form: the key/value text of init infos, for example
// "clear=1;color_model=RGB;height=480;pixel_model=8_unsigned;step_size=0;width=640".
// A read that fails leaves the init info as it was.
#include <cstdint>

#include "kernel/objects/init_info_impl.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

class CImageInitInfoImpl : public CDatatypeInitInfoImpl<IImageInitInfo> {
public:
    explicit CImageInitInfoImpl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl(context) {}

    std::int32_t GetColorModel() const override { return m_colorModel; }
    void SetColorModel(std::int32_t model) override { m_colorModel = model; }
    std::int32_t GetPixelModel() const override { return m_pixelModel; }
    void SetPixelModel(std::int32_t model) override { m_pixelModel = model; }
    std::int32_t GetWidth() const override { return m_width; }
    void SetWidth(std::int32_t width) override { m_width = width; }
    std::int32_t GetHeight() const override { return m_height; }
    void SetHeight(std::int32_t height) override { m_height = height; }
    std::int32_t GetStepSize() const override { return m_stepSize; }
    void SetStepSize(std::int32_t step) override { m_stepSize = step; }
    bool GetClear() const override { return m_clear; }
    void SetClear(bool clear) override { m_clear = clear; }
    void SetPair(std::int32_t first, std::int32_t second) override
    {
        m_pairFirst = first;
        m_pairSecond = second;
    }
    std::int32_t GetPairFirst() const override { return m_pairFirst; }
    std::int32_t GetPairSecond() const override { return m_pairSecond; }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    // Equal colour model, pixel model, width and height.
    bool IsEqual(ISerialize* other) override;

    // The stored fields of another image init info, taken as they are (no
    // check of their values).
    void AssignFields(const IBaseImageInitInfo& other);

private:
    std::int32_t m_colorModel = COLOR_MODEL_NONE;
    std::int32_t m_pixelModel = PIXEL_MODEL_8U;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_stepSize = 0;
    bool m_clear = true;
    std::int32_t m_pairFirst = 0;
    std::int32_t m_pairSecond = 0;
};

}  // namespace Qev
