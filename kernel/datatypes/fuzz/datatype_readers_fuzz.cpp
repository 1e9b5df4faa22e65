// Feeds arbitrary bytes to the text and binary readers of the kernel datatypes,
// their init infos, domains and layouts. The first byte picks the object and the
// form; the rest is the input. Checks beside memory safety: reading never raises,
// a failed read leaves the value as it was, and a value that was read writes a
// text that reads back into the same text (for the values of decimal rounding:
// a text that is stable once a value has come from a text).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "kernel/datatypes/datatype_layouts.h"
#include "kernel/datatypes/interval_domains.h"
#include "kernel/datatypes/registered_fakes.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"

namespace {

using Qev::ISerialize;
using Qev::SERIALIZATION_BUFFER;

Qev::testing::FakeDatatypeServices& Services()
{
    static auto* services = [] {
        auto* s = new Qev::testing::FakeDatatypeServices();
        Qev::testing::RegisterKernelDatatypes(*s);
        return s;
    }();
    return *services;
}

template <class T>
ISerialize* MakeObject()
{
    return Services().MakeObject<T>();
}

struct Subject {
    const char* name;
    ISerialize* (*make)();
    // The physical double's decimal rounding of values at a power of ten may move
    // its text by one digit, and its text reading may keep a new value behind a
    // bad precision.
    bool roundsDecimally;
};

template <std::size_t N>
ISerialize* MakeDatatype()
{
    return Services().CreateDatatype("kernel", Qev::testing::kKernelDatatypeIDs[N]);
}

// A 2 x 3 matrix: the forms carry no shape.
template <class M>
ISerialize* MakeMatrix()
{
    auto* matrix = dynamic_cast<Qev::IDatatype*>(Services().CreateDatatype(
        "kernel", std::is_same_v<M, Qev::CIntMatrixImpl> ? "int-matrix" : "double-matrix"));
    auto* shape = dynamic_cast<Qev::IMatrixInitInfo*>(matrix->GetInitInfo());
    shape->rows = 2;
    shape->columns = 3;
    matrix->Init(shape);
    return matrix;
}

// A list or labelled set of elements of class `element`.
template <class InitInfo>
ISerialize* MakeComposite(const char* classID, const char* element)
{
    Qev::IDatatype* composite = Services().CreateDatatype("kernel", classID);
    Qev::detail::counted_item<Qev::IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", classID));
    auto* typed = dynamic_cast<InitInfo*>(info.get());
    typed->SetCatalogID("kernel");
    typed->SetClassID(element);
    composite->Init(typed);
    return composite;
}
ISerialize* MakeIntList() { return MakeComposite<Qev::IListInitInfo>("list", "int"); }
ISerialize* MakeStringList() { return MakeComposite<Qev::IListInitInfo>("list", "string_pair"); }
ISerialize* MakeTimeSet() { return MakeComposite<Qev::ILabelledSetInitInfo>("labeled_set", "time"); }
ISerialize* MakePhysicalSet() { return MakeComposite<Qev::ILabelledSetInitInfo>("labeled_set", "physical_double"); }

template <std::size_t N>
ISerialize* MakeInitInfo()
{
    constexpr const char* kClasses[] = {"int-matrix", "double-matrix", "list", "labeled_set"};
    return Services().CreateDatatypeInitInfo("kernel", kClasses[N]);
}

constexpr Subject kSubjects[] = {
    {"trigger", &MakeDatatype<0>, false},
    {"bool", &MakeDatatype<1>, false},
    {"byte", &MakeDatatype<2>, false},
    {"int", &MakeDatatype<3>, false},
    {"double", &MakeDatatype<4>, false},
    {"physical_double", &MakeDatatype<5>, true},
    {"time", &MakeDatatype<6>, false},
    {"string", &MakeDatatype<7>, false},
    {"string_pair", &MakeDatatype<8>, false},
    {"date", &MakeDatatype<9>, false},
    {"datetime", &MakeDatatype<10>, false},
    {"font", &MakeDatatype<11>, false},
    {"rgbcolor", &MakeDatatype<12>, false},
    {"acceleratorkey", &MakeDatatype<13>, false},
    {"int-matrix", &MakeMatrix<Qev::CIntMatrixImpl>, false},
    {"double-matrix", &MakeMatrix<Qev::CDoubleMatrixImpl>, false},
    {"list of int", &MakeIntList, false},
    {"list of string_pair", &MakeStringList, false},
    {"labeled_set of time", &MakeTimeSet, false},
    {"labeled_set of physical_double", &MakePhysicalSet, true},
    {"int-domain", &MakeObject<Qev::CIntDomainImpl>, false},
    {"double-domain", &MakeObject<Qev::CDoubleDomainImpl>, false},
    {"combo", &MakeObject<Qev::CComboDatatypeLayoutImpl>, false},
    {"datatype_selector_combo", &MakeObject<Qev::CDatatypeSelectorComboLayoutImpl>, false},
    {"filename", &MakeObject<Qev::CFilenameDatatypeLayoutImpl>, false},
    {"foldername", &MakeObject<Qev::CFoldernameDatatypeLayoutImpl>, false},
    {"int-matrix init info", &MakeInitInfo<0>, false},
    {"double-matrix init info", &MakeInitInfo<1>, false},
    {"list init info", &MakeInitInfo<2>, false},
    {"labeled_set init info", &MakeInitInfo<3>, false},
};

// Says which check failed, then stops the run.
[[noreturn]] void Fail(const char* subject, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", subject, what.c_str());
    std::abort();
}

std::string BinaryOf(ISerialize& object)
{
    SERIALIZATION_BUFFER* buffer = object.Serialize();
    if (!buffer)
        return "<none>";
    std::string bytes(reinterpret_cast<const char*>(Qev::SerializationBufferData(buffer)), buffer->size);
    object.FreeSerializeBuffer(buffer);
    return bytes;
}

// A date outside the calendar has no text: writing it raises the calendar's
// range error, which counts as no text here.
std::string TextOf(ISerialize& object)
{
    char* text = nullptr;
    try {
        text = object.SerializeAsText();
    } catch (const std::out_of_range&) {
        return "<none>";
    }
    if (!text)
        return "<none>";
    std::string result = text;
    object.FreeSerializeText(text);
    return result;
}

// The text of a new object of the subject after it read `text`.
std::string TextAfterReading(const Subject& subject, const std::string& text)
{
    ISerialize* copy = subject.make();
    copy->AddRef();
    if (!copy->UnserializeFromText(text.c_str()))
        Fail(subject.name, "the text \"" + text + "\" that it wrote does not read");
    std::string result = TextOf(*copy);
    copy->Release();
    return result;
}

void ReadAndCheck(const Subject& subject, ISerialize& object, bool binary, const std::uint8_t* data,
                  std::size_t size)
{
    const std::string before = BinaryOf(object);
    bool ok = false;
    if (binary) {
        SERIALIZATION_BUFFER* buffer = Qev::AllocSerializationBuffer(static_cast<std::uint32_t>(size));
        if (!buffer)
            return;
        if (size)
            std::memcpy(Qev::SerializationBufferData(buffer), data, size);
        ok = object.Unserialize(buffer);
        Qev::FreeSerializationBuffer(&buffer);
    } else {
        const std::string text(reinterpret_cast<const char*>(data), size);
        ok = object.UnserializeFromText(text.c_str());
    }
    const bool mayKeepPartial = subject.roundsDecimally && !binary;
    if (!ok && !mayKeepPartial && BinaryOf(object) != before)
        Fail(subject.name, "a failed read changed the value");
    if (!ok)
        return;
    const std::string written = TextOf(object);
    if (written == "<none>")
        return;
    const std::string stable = TextAfterReading(subject, written);
    if (!subject.roundsDecimally && stable != written)
        Fail(subject.name, "\"" + written + "\" reads back as \"" + stable + "\"");
    if (subject.roundsDecimally) {
        const std::string again = TextAfterReading(subject, stable);
        if (again != stable)
            Fail(subject.name, "\"" + written + "\" reads back as \"" + stable + "\", which reads back as \"" +
                                   again + "\"");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const Subject& subject = kSubjects[(data[0] >> 1) % std::size(kSubjects)];
    const bool binary = (data[0] & 1) != 0;
    ISerialize* object = subject.make();
    object->AddRef();
    try {
        ReadAndCheck(subject, *object, binary, data + 1, size - 1);
    } catch (const Qev::IException& e) {
        Fail(subject.name, std::string("reading raised ") + e.GetDescription());
    }
    object->Release();
    return 0;
}
