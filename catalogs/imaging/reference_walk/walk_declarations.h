#pragma once
// What a block's declaration says of the images it takes: the image classes
// an input accepts (the class it names, or every image class that offers the
// interfaces a generic input requires), read off the block's signature.
#include <string>
#include <vector>

#include "catalogs/imaging/reference_walk/walk_images.h"
#include "qev/IKernelServices.h"
#include "qev/IPinSignatures.h"

namespace Qev::walk {

// The image classes the input takes; none for an input of another class or
// a generic one that requires nothing (it takes any datatype alike).
std::vector<ImageClass> AcceptedImageClasses(IKernelServices* services, IInputPinSignature* input);

// The block's inputs that take images, with the classes each takes.
struct ImageInput {
    std::string id;
    std::vector<ImageClass> classes;
};
std::vector<ImageInput> ImageInputs(IKernelServices* services, IBlock* block);

}  // namespace Qev::walk
