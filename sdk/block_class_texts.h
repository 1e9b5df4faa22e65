#pragma once
// The texts of a block class in one language, as a module's table of classes
// keeps them, and the step that puts them into the registrant's entry of that
// language.
#include <cstdint>
#include <utility>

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

namespace Qev {

// A block class of one author, company and licence with its texts in one
// language and its factory: what most modules' tables of classes declare.
inline block_class_registrant MakeBlockClassRegistrant(const char* id, std::int32_t language,
                                                       const BlockClassTexts& texts, const char* author,
                                                       const char* company, const char* licence,
                                                       block_class_registrant::factory_function factory)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(language), texts);
    registrant.authors().add(author);
    registrant.companies().add(company);
    registrant.licences().add(licence);
    return std::move(registrant.factory(std::move(factory)));
}

}  // namespace Qev
