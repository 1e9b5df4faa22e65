#include "catalogs/3d/datatypes/material_3d.h"

namespace Qev {

void Material3DFields::Write(datatypes::PayloadWriter& writer) const
{
    writer.Put(shininess);
    writer.Put(ambient);
    writer.Put(diffuse);
    writer.Put(specular);
    writer.Put(emissive);
}

void Material3DFields::Read(datatypes::PayloadReader& reader)
{
    reader.Get(shininess);
    reader.Get(ambient);
    reader.Get(diffuse);
    reader.Get(specular);
    reader.Get(emissive);
}

std::string Material3DFields::Summary() const
{
    return datatypes_3d::Summary("shininess %f\r\n", static_cast<double>(shininess));
}

}  // namespace Qev
