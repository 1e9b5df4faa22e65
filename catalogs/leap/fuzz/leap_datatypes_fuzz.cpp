// Feeds arbitrary bytes to the readers of the hand, pointable and gesture:
// the first byte picks the datatype, the second the form (block or text).
// Checks beside memory safety: readers never raise; a refused block leaves
// the value as it was but for the emptied id lists; what was read writes a
// block that reads back into an equal value, and a text that reads back into
// a value of the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogs/base_datatypes/fuzz/fuzz_input.h"
#include "catalogs/leap/testing/leap_services.h"

namespace {

using namespace Qev;
using fuzz::Bytes;
using fuzz::Fail;
using fuzz::Input;
using fuzz::Read;
using fuzz::Text;

const char* const kClasses[] = {leap::kHandClassID, leap::kPointableClassID, leap::kGestureClassID};
// A value of each that is not new, so that what a read keeps shows.
const char* const kStarts[] = {
    "5;1.5;200;-3.25;4;5;6;2;12;13;7;8;9;10;11;12;13;14;15;16;17",
    "12;50;1.5;2.5;3.5;4.25;5.25;6.25;-7;8;-9;10;0.33;18;20;-30;40",
    "7;250;START;Circle;1;1;1;12",
};

counted<IDatatype> Make(std::uint8_t pick)
{
    return counted<IDatatype>(testing::LeapServices().CreateDatatype(leap::kCatalogID, kClasses[pick % 3]));
}

// The value with its id lists emptied, as a refused block leaves it.
std::string WithoutIDs(IDatatype& value)
{
    counted<IDatatype> copy(testing::LeapServices().CreateDatatype(leap::kCatalogID, value.GetClass()->GetID()));
    copy->CopyFrom(&value);
    if (auto* hand = dynamic_cast<IHand*>(copy.get()))
        hand->ClearPointableIDs();
    if (auto* gesture = dynamic_cast<IGesture*>(copy.get())) {
        gesture->ClearHandIDs();
        gesture->ClearPointableIDs();
    }
    return Bytes(*copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::uint8_t pick = input.Byte();
    const bool text = input.Byte() & 1;
    const std::string rest = input.Rest();
    counted<IDatatype> value = Make(pick);
    if (!Read(*value, kStarts[pick % 3], true))
        Fail("the starting text is refused");
    const std::string before = WithoutIDs(*value);
    if (!Read(*value, rest, text)) {
        if (!text && Bytes(*value) != before)
            Fail("a refused block changed more than the ids");
        return 0;
    }
    counted<IDatatype> fromBlock = Make(pick), fromText = Make(pick);
    const std::string bytes = Bytes(*value);
    if (!Read(*fromBlock, bytes, false) || !fromBlock->IsEqual(value.get()))
        Fail("a value read does not read back from its block");
    // Through the text a NaN loses its payload bits: the texts are compared.
    const std::string written = Text(*value);
    if (!Read(*fromText, written, true) || Text(*fromText) != written)
        Fail("a value read does not read back from its text");
    return 0;
}
