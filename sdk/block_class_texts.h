#pragma once
// The texts of a block class in one language, as a module's table of classes
// keeps them, and the step that puts them into the registrant's entry of that
// language.
#include <cstdint>

#include "kernel/objects/registrants.h"

namespace Qev {

struct BlockClassTexts {
    const char* name;
    const char* description;
    const char* library;  // dotted paths, several separated by ";"
    std::int32_t bitmap;
    const char* details = nullptr;  // none when null
    const char* notes = nullptr;    // none when null
};

// Sets the entry's name, description, library, bitmap and, when given, its
// details and notes.
inline object_class_language<block_class_registrant>& FillBlockClassTexts(
    object_class_language<block_class_registrant>& entry, const BlockClassTexts& texts)
{
    entry.name(texts.name).description(texts.description).library(texts.library).bitmap(texts.bitmap);
    if (texts.details)
        entry.details(texts.details);
    if (texts.notes)
        entry.notes(texts.notes);
    return entry;
}

}  // namespace Qev
