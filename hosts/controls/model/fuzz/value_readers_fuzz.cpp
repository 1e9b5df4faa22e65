// Feeds arbitrary texts to the text readers of the property model: every kind
// of value (numbers, tuples, colours, fonts, dates, spans, GUIDs, accelerators,
// matrices), as patch files carry them in their editor keys. The first byte picks
// the kind; the rest is the text. Checks beside memory safety and undefined
// behaviour: a reading fails only with CTQLogicException and then leaves the
// value as it was; a value that was read writes a text that reads back, to the
// same value for the kinds whose text is exact, and to the same text for the
// kinds written with "%g". Further selectors load the text as the stored form
// of a compound property (stored_forms_fuzz.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "common/base/exceptions.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/fuzz/stored_forms_fuzz.h"
#include "hosts/controls/model/value.h"

namespace {

using V = CTQValue;

[[noreturn]] void Fail(const char* what, V::EValueType type, const std::string& text)
{
    std::fprintf(stderr, "%s (kind %d): \"%s\"\n", what, static_cast<int>(type), text.c_str());
    std::abort();
}

// A value of the kind holding something, so that a failed reading has content to keep.
V Seeded(V::EValueType type)
{
    const char* text = "1; 2; 3; 4; 5; 6";  // the tuples take what they need
    switch (type) {
    case V::vtInt: case V::vtLongInt: case V::vtDouble: case V::vtBool: text = "1"; break;
    case V::vtString: text = "seed"; break;
    case V::vtFont: text = "Seed; 9; Bold; "; break;
    case V::vtDateTime: text = "01/02/2003 04:05:06"; break;
    case V::vtTime: text = "1h"; break;
    case V::vtGuid: text = "{00000000-0000-0000-0000-000000000001}"; break;
    case V::vtAccelerator: text = "Ctrl+S"; break;
    case V::vtMatrixInt: case V::vtMatrixReal: text = "1 2; 3 4"; break;
    case V::vtMemoryBlock: return V(type);
    default: break;
    }
    V value(type);
    value.ConvertFrom(V(text));
    return value;
}

bool Read(V& value, const char* text)
{
    try {
        value.ConvertFrom(V(text));
        return true;
    } catch (const CTQLogicException&) {
        return false;
    }
}

std::string Written(const V& value)
{
    V text(V::vtString);
    text.ConvertFrom(value);
    return text.GetString();
}

// Kinds whose text holds the whole value.
bool IsExact(V::EValueType type)
{
    switch (type) {
    case V::vtInt: case V::vtLongInt: case V::vtBool: case V::vtColor: case V::vtPoint: case V::vtSize:
    case V::vtRect: case V::vtGuid: case V::vtMatrixInt: case V::vtPoint3D: case V::vtSize3D: case V::vtRect3D:
        return true;
    default:
        return false;
    }
}

// Kinds written with "%g" (or "%f"): their text is stable once read.
bool IsReal(V::EValueType type)
{
    switch (type) {
    case V::vtDouble: case V::vtPointReal: case V::vtSizeReal: case V::vtRectReal: case V::vtMatrixReal:
    case V::vtPoint3DReal: case V::vtSize3DReal: case V::vtRect3DReal: case V::vtRealPair: case V::vtRealTriple:
        return true;
    default:
        return false;
    }
}

void CheckReading(V::EValueType type, const std::string& text)
{
    V value = Seeded(type);
    const V before(value);
    if (!Read(value, text.c_str())) {
        if (!(value == before))
            Fail("a failed reading changed the value", type, text);
        return;
    }
    if (value.IsNull() || type == V::vtMemoryBlock)
        return;
    const std::string written = Written(value);
    V back(type);
    const bool readsBack = Read(back, written.c_str());
    if (IsExact(type) && (!readsBack || !(back == value)))
        Fail("an exact text does not read back", type, written);
    if (IsReal(type) && (!readsBack || Written(back) != written))
        Fail("a real text is not stable", type, written);
    // A font reads back unless it has no size; a date unless its year has fewer than four digits.
    if (type == V::vtFont && value.GetFont()->lfHeight != 0 && !readsBack)
        Fail("a font text does not read back", type, written);
    if (type == V::vtDateTime && value.GetDateTime().GetYear() >= 1000 && (!readsBack || !(back == value)))
        Fail("a date text does not read back", type, written);
    if (type == V::vtTime && !written.empty() && !readsBack)
        Fail("a span text does not read back", type, written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string cut = text.substr(0, text.find('\0'));
    const int selector = data[0] % (V::vtEmpty + 1 + kStoredFormKinds);
    if (selector < V::vtEmpty) {
        CheckReading(static_cast<V::EValueType>(selector), cut);
    } else if (selector > V::vtEmpty) {
        std::int32_t number = 0;
        std::memcpy(&number, data + 1, std::min<std::size_t>(size - 1, sizeof number));
        CheckStoredForm(selector - V::vtEmpty - 1, cut, number);
    } else if (size >= 5) {
        // Any colour word: a translation either gives a colour or refuses with CTQCOMException.
        COLORREF color;
        std::memcpy(&color, data + 1, sizeof color);
        try {
            tqc::TranslateColor(color, nullptr, CLR_DEFAULT);
        } catch (const CTQCOMException&) {
        }
    }
    return 0;
}
