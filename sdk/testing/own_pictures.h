#pragma once
// What a test of a catalog's pictures reads: the block and datatype classes
// of the catalog whose picture is missing, empty, the same pixels as an
// earlier class's, or a drawn picture that reads as an earlier class's (the
// same letters on the same colour, whatever the sizes and the marks of the
// class ids), each said as "<kind> <id> (<name>) ...".
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"
#include "sdk/class_bitmaps.h"

namespace Qev::testing {

namespace own_pictures_detail {

struct Seen {
    std::map<std::vector<std::uint8_t>, std::string> pixels;
    std::map<ClassPictureReading, std::string> readings;
};

template <class C>
void Check(const char* kind, IObjectClassCollection<C>* classes, Seen& seen, std::vector<std::string>& faults)
{
    for (std::int32_t i = 0; i < classes->GetSize(); ++i) {
        C* objectClass = classes->GetAt(i);
        const std::string label =
            std::string(kind) + " " + objectClass->GetID() + " (" + objectClass->GetName() + ")";
        HBITMAP bitmap = objectClass->GetBitmap();
        if (bitmap == nullptr || bitmap->picture.empty()) {
            faults.push_back(label + " has no picture");
            continue;
        }
        const auto [entry, added] = seen.pixels.emplace(bitmap->picture.toDib(), label);
        if (!added)
            faults.push_back(label + " shows the picture of " + entry->second);
        const char* name = objectClass->GetName();
        if (const std::optional<ClassPictureReading> reading =
                ReadClassPicture(bitmap->picture, name && *name ? name : objectClass->GetID(), objectClass->GetID())) {
            const auto [read, first] = seen.readings.emplace(*reading, label);
            if (!first)
                faults.push_back(label + " reads as " + read->second + ": \"" + reading->letters + "\" on the same colour");
        }
    }
}

}  // namespace own_pictures_detail

// The faults, none when every class shows a picture of its own; `count`, when
// given, receives the number of classes read.
inline std::vector<std::string> ClassesWithoutAPictureOfTheirOwn(ICatalog* catalog, std::size_t* count = nullptr)
{
    own_pictures_detail::Seen seen;
    std::vector<std::string> faults;
    own_pictures_detail::Check("block", catalog->GetBlockClasses(), seen, faults);
    own_pictures_detail::Check("datatype", catalog->GetDatatypeClasses(), seen, faults);
    if (count)
        *count = static_cast<std::size_t>(catalog->GetBlockClasses()->GetSize() +
                                          catalog->GetDatatypeClasses()->GetSize());
    return faults;
}

// Whether a picture a block shows while it runs reads as its class's picture:
// the same size, and the same black pixels (the short name and the marks of
// the class id) below the top rows, where a state's mark may be drawn.
inline bool ShowsTheLettersOfItsClass(const tqc::draw::CTQBitmap& shown, const tqc::draw::CTQBitmap& own)
{
    if (shown.width() != own.width() || shown.height() != own.height() || shown.empty())
        return false;
    const auto black = [](const tqc::draw::Rgba8& p) { return p.r == 0 && p.g == 0 && p.b == 0; };
    int letters = 0;
    const int top = std::max(3, shown.width() / 5 + 1);
    for (int y = top; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (black(shown.pixel(x, y)) != black(own.pixel(x, y)))
                return false;
            letters += black(own.pixel(x, y));
        }
    return letters > 0;
}

}  // namespace Qev::testing
