#pragma once
// What the serial input and output blocks share: the parameters "device" (the
// virtual name of the serial device, empty for the default port) and
// "device_mode" (the mode text, default "9600,N,8,1"), neither editable while
// the patch runs nor looked at before the next Init, and the device they name.
#include "catalogs/system/devices/serial_device.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

inline constexpr const char* kSerialDefaultMode = "9600,N,8,1";

class CSerialBlockBase : public CCatalogBlock {
public:
    // The string-table texts of the two parameters, in the order name,
    // description, name, description.
    struct ParameterTexts {
        int deviceName;
        int deviceDescription;
        int modeName;
        int modeDescription;
    };

    CSerialBlockBase(const OBJECT_CREATIONCTX* context, const ParameterTexts& texts)
        : CCatalogBlock(context), m_texts(texts)
    {
    }

protected:
    void RegisterSerialParameters();
    // The two parameters taken as strings again ("Invalid type cast.\n").
    void CheckSerialParameters();
    void DoneSignature() override;

    // The device the "device" parameter names and the mode text; the default
    // logic exception when a parameter is missing, "Invalid type cast.\n"
    // when the device is not a serial device.
    ISerialDevice* FindDevice();
    std::string Mode() const;

    // Init and Execute report what they throw as an Error and go on.
    template <class F>
    bool Reporting(F&& hook)
    {
        try {
            return hook();
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
            return false;
        }
    }

private:
    ParameterTexts m_texts;
    IString* m_device = nullptr;
    IString* m_mode = nullptr;
};

}  // namespace Qev::system
