#pragma once
// The init info of the CUDA image ("gpgpu", "cuda_image"): the device index,
// width, height, colour model, pixel model, row pitch and the external device
// memory (address and pitch) an image may use instead of its own. A new one is
// device 0, 0 x 0, colour model 17 (none), pixel model 4 (none), pitch 0, no
// external memory. Setters store what they are given; the image checks.
//
// Binary form: a 24-byte payload of six 32-bit little-endian integers, device
// index, colour model, width, height, pixel model, pitch. Text form: the
// key/value text of init infos, keys in this order, for example
// "color_model=BGR;cuda_device_index=0;height=480;pitch=0;pixel_model=8_unsigned;width=640"
// (names read back in any letter case, "pitch" optional). Neither form holds
// the external memory, which only CopyFrom carries over. A read with no
// width or height above 0 keeps the image fields as they were, but a read
// that got as far as the device index has stored it.
#include <cstdint>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev {

// The device index of ICUDAProperties over an init info interface.
template <class I>
class cuda_properties_impl : public I, public ICUDAProperties {
public:
    void SetDeviceIndex(std::int32_t index) override { m_deviceIndex = index; }
    std::int32_t GetDeviceIndex() const override { return m_deviceIndex; }

protected:
    std::int32_t m_deviceIndex = 0;
};

class cuda_image_init_info_impl : public CDatatypeInitInfoImpl<cuda_properties_impl<ICUDAImageInitInfo>> {
public:
    explicit cuda_image_init_info_impl(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl(context) {}

    std::int32_t GetColorModel() const override { return m_colorModel; }
    void SetColorModel(std::int32_t model) override { m_colorModel = model; }
    std::int32_t GetPixelModel() const override { return m_pixelModel; }
    void SetPixelModel(std::int32_t model) override { m_pixelModel = model; }
    std::int32_t GetWidth() const override { return m_width; }
    void SetWidth(std::int32_t width) override { m_width = width; }
    std::int32_t GetHeight() const override { return m_height; }
    void SetHeight(std::int32_t height) override { m_height = height; }
    // The pitch: informative, the device gives the allocated one.
    std::int32_t GetStepSize() const override { return m_pitch; }
    void SetStepSize(std::int32_t pitch) override { m_pitch = pitch; }
    // A CUDA image never clears its memory when it is initialised.
    bool GetClear() const override { return false; }
    void SetClear(bool) override {}
    // External device memory: address and row pitch.
    void SetPair(std::int32_t address, std::int32_t pitch) override
    {
        m_externalMemory = static_cast<std::uint32_t>(address);
        m_externalPitch = pitch;
    }
    std::int32_t GetPairFirst() const override { return static_cast<std::int32_t>(m_externalMemory); }
    std::int32_t GetPairSecond() const override { return m_externalPitch; }
    void SetExternalMemory(void* address, std::int32_t pitch) override
    {
        m_externalMemory = reinterpret_cast<std::uintptr_t>(address);
        m_externalPitch = pitch;
    }
    void* GetExternalMemory() const override { return reinterpret_cast<void*>(m_externalMemory); }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    // Throws a logic exception "Unknown color model %d" for a colour model
    // that has no name (17 among them).
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    // Every field, external memory included, from another CUDA image init
    // info; nothing from any other object.
    void CopyFrom(ISerialize* other) override;
    // IsEqual is the SDK's: equal binary forms, so the pitch counts.

    // Another CUDA image init info of the same device index, colour model,
    // pixel model, width and height (pitch and external memory aside).
    bool IsCompatible(const ISerialize* other) const;

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_colorModel = COLOR_MODEL_NONE;
    std::int32_t m_pixelModel = PIXEL_MODEL_NONE;
    std::uintptr_t m_externalMemory = 0;
    std::int32_t m_externalPitch = 0;
    std::int32_t m_pitch = 0;
};

}  // namespace Qev
