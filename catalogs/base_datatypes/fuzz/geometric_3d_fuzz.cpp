// Feeds arbitrary text to the readers of the 3D geometric datatypes and of the
// 3D labelled sets (the first byte picks the class). Checks beside memory
// safety: a text that is refused leaves the value as it was; a text that is
// read writes a text that reads back and writes itself again unchanged; the
// short string form stays within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"
#include "catalogs/base_datatypes/geometry_3d/labelled_set_3d.h"
#include "catalogs/base_datatypes/testing/geometric_3d_classes.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/patch/counted.h"

namespace {

using namespace Qev;

constexpr const char* kClasses[] = {
    "base_geometric_labelled_set_3d_int", "base_geometric_labelled_set_3d_double", "base_geometric_point_3d_int",
    "base_geometric_point_3d_double",     "base_geometric_size_3d_int",            "base_geometric_line_3d_double",
    "base_geometric_rectangle_3d_int",    "base_geometric_triangle_3d_double",     "base_geometric_ellipse_3d_int",
};

testing::FakeDatatypeServices& Services()
{
    static auto* services = [] {
        auto* created = new testing::FakeDatatypeServices();
        created->Register<CBaseGeometricLabelledSet3DIntImpl>("base", "base_geometric_labelled_set_3d_int");
        created->Register<CBaseGeometricLabelledSet3DDoubleImpl>("base", "base_geometric_labelled_set_3d_double");
        testing::RegisterGeometric3DClasses(*created);
        return created;
    }();
    return *services;
}

counted<IDatatype> Make(const char* classID) { return counted<IDatatype>(Services().CreateDatatype("base", classID)); }

std::string Text(IDatatype& value)
{
    char* text = value.SerializeAsText();
    std::string copy = text ? text : "<none>";
    value.FreeSerializeText(text);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const char* classID = kClasses[data[0] % (sizeof kClasses / sizeof kClasses[0])];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    counted<IDatatype> value = Make(classID);
    value->UnserializeFromText("01\nbase_geometric_point_3d_int\nold\n(1;2;3)\n0,0,0\n ");
    value->UnserializeFromText("(1;2;3)(4;5;6)(7;8;9)0,0,0");
    const std::string before = Text(*value);
    if (!value->UnserializeFromText(input.c_str())) {
        if (Text(*value) != before)
            std::abort();
        return 0;
    }
    const std::string written = Text(*value);
    counted<IDatatype> again = Make(classID);
    // The text keeps two decimals: what it reads back writes itself unchanged
    // and reads into equal values.
    counted<IDatatype> third = Make(classID);
    if (!again->UnserializeFromText(written.c_str()) || Text(*again) != written ||
        !third->UnserializeFromText(written.c_str()) || !third->IsEqual(again.get()))
        std::abort();
    if (auto* strings = dynamic_cast<IStringConversion*>(value.get())) {
        char buffer[kStringConversionBufferSize + 1];
        buffer[kStringConversionBufferSize] = 'x';
        try {
            strings->ConvertToString(true, buffer);
        } catch (const IException&) {
        }
        if (buffer[kStringConversionBufferSize] != 'x')
            std::abort();
    }
    return 0;
}
