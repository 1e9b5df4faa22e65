#pragma once
// What the blocks on the catalog's shared devices (serial, MIDI) share: the
// parameter "device", the virtual name of the device (empty for the default
// one), not editable while the patch runs and looked at only at the next
// Init; the device it names; and the reporting of their hooks' failures.
#include "sdk/catalog_block.h"

namespace Qev::system {

class CDeviceBlockBase : public CCatalogBlock {
public:
    // The string-table texts of the block's two parameters, "device" and the
    // mode that follows it, in the order name, description, name, description.
    struct ParameterTexts {
        int deviceName;
        int deviceDescription;
        int modeName;
        int modeDescription;
    };

    CDeviceBlockBase(const OBJECT_CREATIONCTX* context, const ParameterTexts& texts)
        : CCatalogBlock(context), m_texts(texts)
    {
    }

protected:
    const ParameterTexts& Texts() const { return m_texts; }
    void RegisterDeviceParameter();
    // The parameter taken as a string again ("Invalid type cast.\n").
    void CheckDeviceParameter();
    void DoneSignature() override;

    // The device of the class that "device" names; the default logic
    // exception without the parameter, "Invalid type cast.\n" when the kernel
    // hands no device of type T.
    template <class T>
    T* FindDevice(const char* classID)
    {
        auto* device = dynamic_cast<T*>(FindDeviceObject(classID));
        if (!device)
            throw CCastExceptionImpl();
        return device;
    }

    // The hooks report what they throw as an Error and go on: the hook's
    // answer, or `failed`.
    template <class F>
    bool Reporting(F&& hook, bool failed = false)
    {
        try {
            return hook();
        } catch (const IException& e) {
            NotifyError("%s", e.GetDescription());
            return failed;
        }
    }

private:
    IDevice* FindDeviceObject(const char* classID);

    ParameterTexts m_texts;
    IString* m_device = nullptr;
};

}  // namespace Qev::system
