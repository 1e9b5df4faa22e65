// Builds the image example patch through the kernel library and saves it in
// the XML patch format: a subpatch whose input pin carries an image of the
// base datatypes ("base", "image"), next to a double generator.
//
//   generator (2.5)      frame [ picture (image, not required) ]
//
// The kernel folder must have QevBaseDatatypes registered.
// Usage: qev_make_image_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/ISubpatchPinBlocks.h"

namespace {

using namespace Qev;

constexpr double kGeneratorValue = 2.5;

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

    IBlock* frame = b.Add(*patch.get(), "subpatch", "frame");
    dynamic_cast<ISubpatchBlockOperations&>(*frame).SetPatch(inner.get());
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildImageDemo); }
