#pragma once
// FormatGenericAsString ("format_generic_as_string"): any datatype's own text
// form, optionally after the text of its init info and a line feed.
//
// Input:     input (generic_datatype)
// Output:    output (string)
// Parameter: init_info (bool, default false)
#include <string>

#include "catalogs/base_strings/strings_block.h"

namespace Qev {

class CFormatGenericAsStringImpl final : public strings::CStringsBlock {
public:
    explicit CFormatGenericAsStringImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    IString* m_output = nullptr;
    IDatatype* m_input = nullptr;
    IBool* m_addInitInfo = nullptr;
    std::string m_initInfoText;
};

}  // namespace Qev
