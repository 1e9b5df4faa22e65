#pragma once
// What UdpClient and UdpServer share: the "Type" parameter (a combo of the
// four kinds of value, design time only) and the one pin whose datatype it
// gives, the client's input or the server's output. A change of "Type" at
// design time declares the pin again with the new datatype and tells the
// editor; a change while the patch runs leaves the pins as they are.
#include <cstdint>
#include <string>

#include "sdk/catalog_block.h"

namespace Qev::system {

class CUdpBlock : public CCatalogBlock {
public:
    // The block's pin ("input_data" or "output_data"), an input or an output.
    CUdpBlock(const OBJECT_CREATIONCTX* context, const char* pin, bool output)
        : CCatalogBlock(context), m_pin(pin), m_output(output)
    {
    }

protected:
    // Declares the pin for the code; `retyped` after a change of "Type".
    virtual void DeclarePin(std::int32_t code, bool retyped) = 0;

    // InitSignature's part: the pin as String, and "Type" with its
    // description.
    void RegisterType(const char* description);
    // CheckSignature's part: "Type" bound, the pin checked, the code read.
    void BindType();
    void OnChangedParameter(const std::string& id) override;
    // Init's part: the code read again, and the pin's datatype for it (null
    // for a code outside the four). Throws the cast exception for a pin of
    // another datatype.
    IDatatype* BindPin();

    std::int32_t Code() const { return m_code; }

private:
    template <class T>
    IDatatype* PinDatatype();

    const char* m_pin;
    bool m_output;
    IInt* m_type = nullptr;
    std::int32_t m_code = 0;
};

}  // namespace Qev::system
