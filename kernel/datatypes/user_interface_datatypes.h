#pragma once
// The kernel catalog's "font", "rgbcolor" and "acceleratorkey" datatypes.
#include <cstdint>

#include "kernel/datatypes/datatype_impl.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

// Text: face name, height, width, escapement and weight, then "Italic",
// "Underline", "Strikeout" for the styles set; the orientation is not carried
// (reading keeps the current one). Binary: the 304-byte image of the value.
class CFontImpl final : public CKernelDatatypeImpl<IFont> {
public:
    explicit CFontImpl(const OBJECT_CREATIONCTX* context);

    const FONT_VALUE* GetValue() const override { return &m_value; }
    void SetValue(const FONT_VALUE* value) override;

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;

private:
    FONT_VALUE m_value;
};

// Text: "rgb: r;g;b"; binary: the three doubles (exactly 24 bytes). Equal when the
// channels compare equal as doubles.
class CRGBColorImpl final : public CKernelDatatypeImpl<IRGBColor> {
public:
    explicit CRGBColorImpl(const OBJECT_CREATIONCTX* context);

    const RGB_COLOR_VALUE* GetValue() const override { return &m_value; }
    void SetValue(const RGB_COLOR_VALUE* value) override { m_value = *value; }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    bool IsEqual(ISerialize* other) override;
    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;

    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    // A zero channel of the other raises before anything changes.
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;

private:
    template <class F>
    bool Combine(IDatatype* other, F&& f);

    RGB_COLOR_VALUE m_value{0, 0, 0};
};

// Text: "Ctrl+Shift+F5", "Alt+A", "Ctrl++", "Space"; binary: the four flags and
// the key code (6 bytes).
class CAcceleratorKeyImpl final : public CKernelDatatypeImpl<IAcceleratorKey> {
public:
    explicit CAcceleratorKeyImpl(const OBJECT_CREATIONCTX* context);

    void SetAlt(bool alt) override { m_alt = alt; }
    bool GetAlt() const override { return m_alt; }
    void SetControl(bool control) override { m_control = control; }
    bool GetControl() const override { return m_control; }
    void SetShift(bool shift) override { m_shift = shift; }
    bool GetShift() const override { return m_shift; }
    void SetVirtKey(bool virtualKey) override { m_virtualKey = virtualKey; }
    bool GetVirtKey() const override { return m_virtualKey; }
    void SetKey(std::uint16_t key) override { m_key = key; }
    std::uint16_t GetKey() const override { return m_key; }
    void SetAccel(const ACCEL* accel) override;
    void GetAccel(ACCEL* accel) const override;

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;

private:
    bool m_alt = false;
    bool m_control = false;
    bool m_shift = false;
    bool m_virtualKey = false;
    std::uint16_t m_key = 0;
};

}  // namespace Qev
