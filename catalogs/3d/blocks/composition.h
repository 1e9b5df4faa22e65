#pragma once
// What the 3D composition blocks share: they run when an input changes, and
// when their enable switch is changed while the patch runs; each activation
// writes a fresh copy of the input object or space into the output and adds
// to it what the linked inputs bring.
#include <cstdint>
#include <string>
#include <tuple>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "kernel/objects/datatype_helpers.h"
#include "sdk/catalog_block.h"

namespace Qev {

class C3DCompositionBlock : public CCatalogBlock {
public:
    explicit C3DCompositionBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

    // The input object written into the output with its times, the output
    // first given the input's counts when it has others.
    static void CopyObject(IObj3D& output, IObj3D& input);

protected:
    // The datatype of a linked input as a T (null for an input without a
    // link, which carries no datatype, or one of another kind).
    template <class T>
    T* LinkedInput(const char* id) const
    {
        auto* inputs = Signature().GetInputs();
        if (!inputs->Contains(id))
            return nullptr;
        return dynamic_cast<T*>(inputs->GetItem(id)->GetDatatype());
    }
    // "%s%d" of the prefix and the index.
    static std::string IndexedID(const char* prefix, std::int32_t index) { return prefix + std::to_string(index); }
};

inline void C3DCompositionBlock::CopyObject(IObj3D& output, IObj3D& input)
{
    auto* from = dynamic_cast<IObj3DInitInfo*>(input.GetInitInfo());
    auto* to = dynamic_cast<IObj3DInitInfo*>(output.GetInitInfo());
    const auto counts = [](const IObj3DInitInfo* i) {
        return std::make_tuple(i->GetVertexCount(), i->HasVertexColors(), i->GetNormalCount(), i->GetTexCoordCount(),
                               i->GetFaceCount(), i->GetLineCount(), i->GetSphereCount(), i->GetEllipseCount(),
                               i->GetTriangleCount());
    };
    if (from && (!to || counts(from) != counts(to))) {
        output.Done();
        output.Init(from);
    }
    CopyDatatype(&output, &input);
}

}  // namespace Qev
