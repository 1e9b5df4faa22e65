#pragma once
// The kernel catalog's font, RGB colour and accelerator-key datatypes.
#include <cstdint>

#include "qev/IDatatype.h"
#include "qev/IOperators.h"

struct ACCEL;

namespace Qev {

// A font description with the fields of a logical font.
struct FONT_VALUE {
    double height;  // logical units; negative selects by character height
    double width;   // average character width; 0 lets the system choose
    double escapement;   // tenths of a degree
    double orientation;  // tenths of a degree
    double weight;       // 0 is the default weight
    bool italic;
    bool underline;
    bool strikeout;
    char faceName[256];  // NUL-terminated, at most 255 characters
};

class QEV_EXPORT IFont : public IDatatype {
public:
    // The object's own value, valid until it changes.
    virtual const FONT_VALUE* GetValue() const = 0;
    // Copies the caller's value; the face name's last byte becomes NUL.
    virtual void SetValue(const FONT_VALUE* value) = 0;

protected:
    ~IFont() = default;
};

struct RGB_COLOR_VALUE {
    double red;
    double green;
    double blue;
};

class QEV_EXPORT IRGBColor : public IDatatype, public IArithOp {
public:
    virtual const RGB_COLOR_VALUE* GetValue() const = 0;
    virtual void SetValue(const RGB_COLOR_VALUE* value) = 0;

protected:
    ~IRGBColor() = default;
};

// A key combination: modifier flags and a key, either a virtual-key code (with the
// virtual-key flag) or a character.
class QEV_EXPORT IAcceleratorKey : public IDatatype {
public:
    virtual void SetAlt(bool alt) = 0;
    virtual bool GetAlt() const = 0;
    virtual void SetControl(bool control) = 0;
    virtual bool GetControl() const = 0;
    virtual void SetShift(bool shift) = 0;
    virtual bool GetShift() const = 0;
    virtual void SetVirtKey(bool virtualKey) = 0;
    virtual bool GetVirtKey() const = 0;
    virtual void SetKey(std::uint16_t key) = 0;
    virtual std::uint16_t GetKey() const = 0;
    // From and to an accelerator entry: FALT, FCONTROL, FSHIFT, FVIRTKEY and the
    // key; other bits and the command are ignored, and a command of 0 is written.
    virtual void SetAccel(const ACCEL* accel) = 0;
    virtual void GetAccel(ACCEL* accel) const = 0;

protected:
    ~IAcceleratorKey() = default;
};

}  // namespace Qev
