#pragma once
// The block classes of the imaging module (QevBaseImaging), catalog "base":
// one record per class, in the order in which the module registers them,
// with the texts, library path, bitmap, people and company of each. A class
// is registered when its block is part of the module (imaging_registration.cpp
// binds its factory); the record of every class is here from the start, so
// that the registration order and the texts never depend on which blocks the
// module has.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"

namespace Qev::imaging {

inline constexpr std::int32_t kEnglish = 1033;
inline constexpr std::int32_t kItalian = 1040;
inline constexpr int kClassCount = 60;
inline constexpr int kMaxAuthors = 4;

// The texts of a class in one language.
using ClassTexts = BlockClassTexts;

struct ClassRecord {
    const char* id;
    ClassTexts english;
    const char* company;
    std::array<const char*, kMaxAuthors> authors;  // the first AuthorCount() are set
    // A record in Italian: kept with the class ("GetPixel" only) but never
    // given to its registrant, since the module describes itself in English
    // alone (see MakeClassRegistrant).
    const ClassTexts* italian = nullptr;

    int AuthorCount() const;
};

// The 60 classes in registration order.
std::span<const ClassRecord, kClassCount> ClassRecords();

// The record of a class id (compared exactly, blanks included), or null.
const ClassRecord* FindClassRecord(std::string_view id);

// The registrant of a class: its English record (name, description, details
// and notes where set, bitmap, library), its authors in their order, the
// licence of catalog "base", its one company and the factory. No category is
// named. The Italian record of a class is left out: a registrant's entry in a
// language makes the module describe itself in that language, and the module
// has one signature, in English, which answers every language.
block_class_registrant MakeClassRegistrant(const ClassRecord& record,
                                           block_class_registrant::factory_function factory);

}  // namespace Qev::imaging
