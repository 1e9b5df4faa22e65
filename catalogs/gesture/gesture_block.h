#pragma once
// The common base of the gesture module's blocks: the catalog block base and
// nothing more (no pin, no parameter, no hook of its own), so that a block
// derived from it behaves in every hook as any catalog block. It enables and
// disables parameters for its blocks (with the parameter-enabled event) and
// brings the
// dynamic temporal data ("base", "dynamic_temporal_data") that the module's
// blocks read and write:
//
//   RegisterInput(pin_info("input").dynamic_temporal_data_type());
//   IDynamicTemporalData* series = GetInputDatatype<IDynamicTemporalData>("input");
//
// (a datatype of another class on the input throws the cast exception
// "Invalid type cast.\n"; interface_cast<IDynamicTemporalData> does the same
// for any datatype pointer, null included).
#include <string>
#include <vector>

#include "qev/IKernelEventDispatcher.h"
#include "qev/ITemporalData.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CGestureProcessingBlock : public CCatalogBlock {
public:
    explicit CGestureProcessingBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}
    ~CGestureProcessingBlock() override = default;

protected:
    // A combo parameter's declaration: an int of the domain [0, items) whose
    // layout shows the items.
    static pin_info ComboInfo(const char* id, const char* name, const char* description,
                              const std::vector<std::string>& items)
    {
        pin_info info(id);
        info.name(name).description(description);
        info.combo(items, true, true);
        return info;
    }
};

}  // namespace Qev
