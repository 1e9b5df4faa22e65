#pragma once
// PictureInPicture ("picture_in_picture"): the simpler picture-in-picture
// block, a placeholder so far. It declares no pins and produces nothing; a
// patch may hold it. Its signature hooks are the block base's.
#include "catalogs/imaging/imaging_block.h"

namespace Qev {

class CPictureInPicture final : public CImagingBlock {
public:
    explicit CPictureInPicture(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) {}

protected:
    // While the block is not run, any change tells the signature's listeners.
    void OnChangedParameter(const std::string& id) override;
};

}  // namespace Qev
