#pragma once
// The cases of the reference walk: for each image block that has an OpenCV
// or numpy-equivalent operation, its parameter settings, the image inputs it
// is fed, the image output read back and the reference that gives the
// output OpenCV computes from the same input, with the tolerance it is held
// to; and the image blocks the walk does not reach, each with its reason.
#include <opencv2/core.hpp>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/imaging/reference_walk/walk_images.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::walk {

// What a reference is given: the whole images fed to the inputs (as they
// were before the activation), the region the first input keeps, the kind.
struct Inputs {
    std::vector<cv::Mat> images;
    cv::Rect region;
    cv::Rect requested;  // the rectangle asked of the first input (the whole image when none)
    Kind kind;
};
// The whole output OpenCV gives, written over `output`, which holds the
// output before the activation (the input itself for a block that works in
// place). False: the reference has no answer for the kind (the block is
// then expected to refuse it at Init).
using Reference = std::function<bool(const Inputs&, cv::Mat& output)>;

struct Case {
    std::string catalog;
    std::string classID;
    std::string name;                  // the parameters, as the table of differences writes them
    std::vector<std::string> inputs;   // the image inputs, each fed a pattern of its own
    std::string output;                // the image output compared
    std::function<bool(testing::DrivenBlock&)> parameters;
    Reference reference;
    double levels = 0;                 // the tolerance, in 8-bit levels (walk_images.h)
    // The output before the activation, as the reference starts from it:
    // the block's own (false), or the block's own with the first input's
    // region copied over it, as the block copies it first (true).
    bool startsFromFirstInput = false;
    // The kind of each image input after the first, from the walk's kind
    // (none: the walk's kind).
    std::function<Kind(const Kind&, std::size_t input)> inputKind = nullptr;
    // For blocks whose outputs are values: what they differ by from
    // OpenCV's (empty: equal), read after the activation (none: the image
    // output is compared).
    std::function<std::string(testing::DrivenBlock&, const Inputs&)> values = nullptr;
    // The size of each image input after the first, from the walk's size
    // (none: the walk's size).
    std::function<Size(const Size&, std::size_t input)> inputSize = nullptr;
    // Inputs beside the images, set once the images are fed (none: nothing).
    std::function<void(testing::DrivenBlock&)> feed = nullptr;
};

// Every case of the walk, block after block.
const std::vector<Case>& Cases();

// The image blocks the walk does not reach, (catalog, class) with the reason.
const std::map<std::pair<std::string, std::string>, std::string>& NotReached();

}  // namespace Qev::walk
