#pragma once
// For the tests of the catalog's blocks, in the kernel library: labelled sets
// of the catalog's items as the extractor makes them, the frames of a
// controller converted into them, and the entries of labelled sets as texts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "catalogs/leap/extractor/frame_conversion.h"
#include "kernel/patch/counted.h"
#include "qev/IGeometric3D.h"
#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::testing {

// A kernel labelled set whose init info names the element class.
inline counted<ILabelledSet> SetOf(const char* catalogID, const char* classID)
{
    counted<ILabelledSet> set = CreateDatatypeAs<ILabelledSet>(&Services(), "kernel", "labeled_set");
    counted<ILabelledSetInitInfo> info =
        CreateDatatypeInitInfoAs<ILabelledSetInitInfo>(&Services(), "kernel", "labeled_set");
    info->SetCatalogID(catalogID);
    info->SetClassID(classID);
    set->Init(info.get());
    return set;
}

// The sets of one controller, each frame converted into them as the
// extractor converts it.
struct LeapFrames {
    counted<ILabelledSet> pointables = SetOf(leap::kCatalogID, leap::kPointableClassID);
    counted<ILabelledSet> hands = SetOf(leap::kCatalogID, leap::kHandClassID);
    counted<ILabelledSet> gestures = SetOf(leap::kCatalogID, leap::kGestureClassID);

    void Frame(const leap::FrameRecord& frame)
    {
        ++now;
        conversion.ConvertPointables(frame.pointables, *pointables, now);
        conversion.ConvertHands(frame.hands, *hands, now);
        conversion.ConvertGestures(frame.gestures, *gestures, now);
    }

    leap::CFrameConversion conversion{&Services()};
    TIME now = 0;
};

// A value as a short text: "x y z" for points and vectors, the number or the
// text of a scalar, "?" for another class.
inline std::string ValueText(IDatatype* value)
{
    char text[128];
    if (auto* point = dynamic_cast<IGeometricPoint3DDouble*>(value))
        std::snprintf(text, sizeof text, "%g %g %g", point->GetX(), point->GetY(), point->GetZ());
    else if (auto* vector = dynamic_cast<IVector3DDouble*>(value))
        std::snprintf(text, sizeof text, "%g %g %g", vector->GetX(), vector->GetY(), vector->GetZ());
    else if (auto* number = dynamic_cast<IDouble*>(value))
        std::snprintf(text, sizeof text, "%g", number->GetValue());
    else if (auto* integer = dynamic_cast<IInt*>(value))
        std::snprintf(text, sizeof text, "%d", integer->GetValue());
    else if (auto* string = dynamic_cast<IString*>(value))
        return string->GetValue();
    else
        return "?";
    return text;
}

// The entries of a labelled set in its order, "label=value".
inline std::vector<std::string> Entries(IDatatype* set)
{
    std::vector<std::string> entries;
    auto& labelled = dynamic_cast<ILabelledSet&>(*set);
    const counted<ILabelledSet::iterator_type> end(labelled.End());
    for (const counted<ILabelledSet::iterator_type> at(labelled.Begin()); !at->IsEqual(end.get()); at->Next())
        entries.push_back(std::string(at->GetLabel()) + "=" + ValueText(at->Get()));
    return entries;
}

}  // namespace Qev::testing
