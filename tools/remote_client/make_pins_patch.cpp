// Writes the patch that the remote end-to-end tests drive through subpatch pins
// and a file-name parameter:
//
//   generator (2) -> scale (x gain) -> "result" (subpatch output pin)
//   generator     -> twice (x gain)
//   "gain" (subpatch parameter pin, 4) -> scale.scalar_value, twice.scalar_value
//   media (string generator, a file name: <patch folder>/../media/clip.txt)
//   date (date generator): an output of a class that travels as its bytes
//   unlinked parameter pins, one per wire class: "int-matrix", "double-matrix"
//   (kernel), "point_2d_int" ... "roi2d_double" (base), "datetime" (kernel)
//   levels (1 x 2 double matrix [0 1], every tick) -> picture (MapMatrixToImage:
//        the levels on the value channel of red, RGB 64 x 48: black left, red right)
//
// An output file named "reader.qevx" gets the reader patch instead, of a
// name that reaches its opener through a link:
//
//   text (string generator, a plain text: <patch folder>/inside.bmp) -> reader (read_image).path
//
// Usage: qev_make_remote_pins_patch <kernel library> <output file>
#include <filesystem>

#include "examples/patch_builder.h"
#include "qev/IBlockOperations.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IPatchModelServices.h"
#include "qev/ISubpatchPinBlocks.h"

namespace {

using namespace Qev;

constexpr double kGeneratorValue = 2.0;
constexpr double kGain = 4.0;
constexpr std::int32_t kMultiply = 3;
constexpr std::int32_t kFilenameString = 1;
constexpr std::int32_t kPictureWidth = 64;
constexpr std::int32_t kPictureHeight = 48;
constexpr std::int32_t kRgbItem = 1;
constexpr std::int32_t kMapOnV = 2;

std::filesystem::path g_output;

// Parameter pins labelled by their class id, each holding a value of it.
constexpr struct {
    const char* catalogID;
    const char* classID;
} kClassPins[] = {
    {"kernel", "int-matrix"},         {"kernel", "double-matrix"},       {"base", "point_2d_int"},
    {"base", "point_2d_double"},      {"base", "point_3d_int"},          {"base", "point_3d_double"},
    {"base", "size2d_int"},           {"base", "size2d_double"},         {"base", "rectangle_2d_int"},
    {"base", "rectangle_2d_double"},  {"base", "rectangle_3d_int"},      {"base", "rectangle_3d_double"},
    {"base", "roi2d_int"},            {"base", "roi2d_double"},          {"kernel", "datetime"},
};

IPin* ParameterPin(IBlock* block, const char* id)
{
    auto& signature = dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    return signature.GetParameters()->GetItem(id)->GetPin();
}

IPin* OutputPin(IBlock* block, const char* id)
{
    auto& signature = dynamic_cast<IBlockSignatureOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetSignature());
    return signature.GetOutputs()->GetItem(id)->GetPin();
}

counted_ref<IPatch> BuildPins(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* generator = b.Add(p, "double_generator", "generator");
    b.SetDouble(p, generator, "value", kGeneratorValue);
    IBlock* scale = b.Add(p, "scalar_arith_op_double", "scale");
    b.SetInt(p, scale, "op_type", kMultiply);
    IBlock* twice = b.Add(p, "scalar_arith_op_double", "twice");
    b.SetInt(p, twice, "op_type", kMultiply);
    b.Link(p, generator, "output", scale, "input");
    b.Link(p, generator, "output", twice, "input");

    IBlock* gain = b.Add(p, "subpatch_parameter_pin", "gain");
    for (IBlock* target : {scale, twice})
        if (!p.Link(OutputPin(gain, "output"), ParameterPin(target, "scalar_value")))
            throw std::runtime_error("Cannot link the parameter pin");
    dynamic_cast<IIDBase&>(*gain).SetID("gain");
    b.SetDouble(p, gain, "parameter", kGain);

    IBlock* result = b.Add(p, "subpatch_output_pin", "result");
    b.Link(p, scale, "output", result, "input");
    dynamic_cast<IIDBase&>(*result).SetID("result");

    IBlock* media = b.Add(p, "string_generator", "media");
    b.SetInt(p, media, "string_type", kFilenameString);
    const std::filesystem::path clip = g_output.parent_path().parent_path() / "media" / "clip.txt";
    b.SetString(p, media, "value", clip.string().c_str());

    b.Add(p, "date_generator", "date");
    auto& services = dynamic_cast<IPatchModelServices&>(b.Services());
    for (const auto& pin : kClassPins) {
        IObjectClass* datatypeClass = services.GetDatatypeClass(pin.catalogID, pin.classID);
        if (!datatypeClass)
            throw std::runtime_error(std::string("No datatype class ") + pin.classID);
        IBlock* block = b.Add(p, "subpatch_parameter_pin", pin.classID);
        dynamic_cast<ISubpatchPinBlock&>(*block).SetPinDatatypeClass(datatypeClass);
        dynamic_cast<IIDBase&>(*block).SetID(pin.classID);
    }

    // Two levels, 0 and 1, as the left and right halves of a red picture.
    IBlock* levels = b.Add(p, "doublematrix_generator", "levels");
    counted_ref<IDatatypeInitInfo> info(b.Services().CreateDatatypeInitInfo("kernel", "double-matrix"));
    auto& shape = dynamic_cast<IMatrixInitInfo&>(*info.get());
    shape.rows = 1;
    shape.columns = 2;
    counted_ref<IDatatype> value(b.Services().CreateDatatype("kernel", "double-matrix"));
    value->Init(info.get());
    auto& matrix = dynamic_cast<IMatrix<double>&>(*value.get());
    matrix.SetValue(0, 0, 0.0);
    matrix.SetValue(0, 1, 1.0);
    if (!p.SetBlockParameterValue(levels, "value", value.get()))
        throw std::runtime_error("Parameter refused: value");
    b.SetBool(p, levels, "continuous_output", true);
    IBlock* picture = b.Add(p, "base", "MatrixDisplay", "picture");
    b.SetInt(p, picture, "color_model", kRgbItem);
    b.SetInt(p, picture, "Mode", kMapOnV);
    b.SetInt(p, picture, "Width", kPictureWidth);
    b.SetInt(p, picture, "Height", kPictureHeight);
    b.Link(p, levels, "output", picture, "InputMatrix");
    return patch;
}

counted_ref<IPatch> BuildReader(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* text = b.Add(p, "string_generator", "text");
    b.SetString(p, text, "value", (g_output.parent_path() / "inside.bmp").string().c_str());
    IBlock* reader = b.Add(p, "base", "read_image", "reader");
    b.Link(p, text, "output", reader, "path");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3)
        g_output = std::filesystem::absolute(argv[2]);
    if (g_output.filename() == "reader.qevx")
        return Qev::examples::WritePatch(argc, argv, &BuildReader);
    return Qev::examples::WritePatch(argc, argv, &BuildPins);
}
