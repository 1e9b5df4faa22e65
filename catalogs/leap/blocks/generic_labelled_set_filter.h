#pragma once
// GenericLabelledSetFilter ("leap_catalog"): the entries of a labelled set of
// any element type whose labels a list of strings names.
//
// Inputs:  genericLS (kernel labeled_set; activates), listStringId (kernel
//          list of kernel strings; activates)
// Output:  genericLSFiltered (kernel labeled_set of the input's element
//          type): the input's own item objects, not copies, under their
//          labels, in label order; a label named twice is stored once, one
//          the input lacks is skipped. Labels match whole, byte by byte.
//
// Init refuses a labelled-set input without init info, with an error. A list element that
// is no string ends the execution there: the entries before it stay, the
// output is not stamped.
#include "qev/IList.h"
#include "qev/ILabelledSet.h"
#include "sdk/catalog_block.h"

namespace Qev::leap {

class CGenericLabelledSetFilter final : public CCatalogBlock {
public:
    explicit CGenericLabelledSetFilter(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ILabelledSet* m_input = nullptr;
    IList* m_labels = nullptr;
    ILabelledSet* m_output = nullptr;
};

}  // namespace Qev::leap
