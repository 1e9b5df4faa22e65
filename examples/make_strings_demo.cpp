// Builds the strings example patch through the kernel library and saves it in
// the XML patch format: two texts taken apart and put together again by the
// blocks of the strings catalog.
//
//   words ("alpha:beta:gamma") -> tokens (":") ------------------> join.input_1
//                                   (the list through the any-to-string converter)
//   reading ("temperature=21.5C") -> number (double) -> text ("%.2f") -> join.input_2
//
// The kernel folder must have QevBaseStrings registered.
// Usage: qev_make_strings_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/IStringDatatypes.h"

namespace {

using namespace Qev;

constexpr const char* kWords = "alpha:beta:gamma";
constexpr const char* kReading = "temperature=21.5C";
constexpr std::int32_t kDotted = 1;
constexpr std::int32_t kPrecision = 2;
constexpr std::int32_t kJoinedInputs = 2;

void SetString(examples::PatchBuilder& b, IPatch& patch, IBlock* block, const char* id, const char* text)
{
    counted_ref<IDatatype> value(b.Services().CreateDatatype("kernel", "string"));
    dynamic_cast<IString&>(*value.get()).SetValue(text);
    if (!patch.SetBlockParameterValue(block, id, value.get()))
        throw std::runtime_error(std::string("Parameter refused: ") + id);
}

counted_ref<IPatch> BuildStringsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* words = b.Add(p, "string_generator", "words");
    SetString(b, p, words, "value", kWords);
    IBlock* tokens = b.Add(p, "base", "tokenize_string", "tokens");

    IBlock* reading = b.Add(p, "string_generator", "reading");
    SetString(b, p, reading, "value", kReading);
    IBlock* number = b.Add(p, "base", "string_to_scalar", "number");
    IBlock* text = b.Add(p, "base", "format_double_as_string", "text");
    b.SetInt(p, text, "string_format", kDotted);
    b.SetInt(p, text, "precision", kPrecision);

    IBlock* join = b.Add(p, "base", "concatenate_strings", "join");
    b.SetInt(p, join, "num_inputs", kJoinedInputs);

    b.Link(p, words, "output", tokens, "input_string");
    b.Link(p, tokens, "output_list", join, "input_1");
    b.Link(p, reading, "output", number, "input");
    b.Link(p, number, "output", text, "input");
    b.Link(p, text, "output", join, "input_2");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildStringsDemo); }
