// Builds the image example patch through the kernel library and saves it in
// the XML patch format: a subpatch whose input pin carries an image of the
// base datatypes ("base", "image"), fed a grey picture made from a matrix,
// and which tells the picture's width; a double generator beside it.
//
//   generator (2.5)
//   ramp (4 x 4 double matrix) -> grey (MapMatrixToImage: grey, 64 x 48)
//        -> frame [ picture (image, not required) -> describe
//                   (ImageGetDescription: the width) -> width ]
//   frame.width: 64
//
// The kernel folder must have QevBaseDatatypes and QevBase registered.
// Usage: qev_make_image_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/ISubpatchPinBlocks.h"

namespace {

using namespace Qev;

constexpr double kGeneratorValue = 2.5;
constexpr std::int32_t kRampSize = 4;
constexpr std::int32_t kPictureWidth = 64;
constexpr std::int32_t kPictureHeight = 48;

counted_ref<IPatch> BuildImageDemo(examples::PatchBuilder& b)
{
    counted_ref<IDatatype> image(b.Services().CreateDatatype("base", "image"));
    if (!image)
        throw std::runtime_error("No datatype (base, image): is QevBaseDatatypes registered?");

    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IBlock* generator = b.Add(*patch.get(), "double_generator", "generator");
    b.SetDouble(*patch.get(), generator, "value", kGeneratorValue);

    // The inner patch: one input pin of the image class, which nothing outside
    // feeds, so that it is required neither to initialise nor to run.
    counted_ref<IPatch> inner(b.Kernel().CreatePatch());
    IBlock* picture = b.Add(*inner.get(), "subpatch_input_pin", "picture");
    auto& pin = dynamic_cast<ISubpatchInputPinBlock&>(*picture);
    pin.SetPinDatatypeClass(image->GetClass());
    pin.TakeRequiredForInitialization(false);
    pin.TakeRequiredForExecution(false);
    dynamic_cast<IIDBase&>(*picture).SetID("picture");
    IBlock* describe = b.Add(*inner.get(), "base", "image_getdescription", "describe");
    b.Link(*inner.get(), picture, "output", describe, "input_image");
    IBlock* width = b.Add(*inner.get(), "subpatch_output_pin", "width");
    b.Link(*inner.get(), describe, "out_sing_info", width, "input");
    dynamic_cast<IIDBase&>(*width).SetID("width");

    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "doublematrix_generator", "ramp");
    b.SetDoubleMatrix(p, ramp, "value", kRampSize, kRampSize,
                      [](std::int32_t r, std::int32_t c) { return double(r + c) / (2 * (kRampSize - 1)); });
    IBlock* grey = b.AddGreyPicture(p, "grey", ramp, "output", kPictureWidth, kPictureHeight);

    IBlock* frame = b.Add(p, "subpatch", "frame");
    dynamic_cast<ISubpatchBlockOperations&>(*frame).SetPatch(inner.get());
    b.Link(p, grey, "OutputImage", frame, "picture");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildImageDemo); }
