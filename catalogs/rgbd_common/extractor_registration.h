#pragma once
// The registrants of an RGB-D extractor module, in English alone: its
// catalog, the author, company and licence its block names, and the block,
// filed under the RGB-D cameras. The ids are the module's own.
#include <cstdint>
#include <string>
#include <utility>

#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"

namespace Qev::rgbd {

inline constexpr std::int32_t kExtractorLanguage = 1033;

struct ExtractorRecords {
    const char* author;
    const char* company;
    const char* licence;
    const char* licenceName;
};

inline author_registrant ExtractorAuthor(const ExtractorRecords& records)
{
    return author_registrant(records.author)
        .add_language(kExtractorLanguage).name("Ilse Varga").description("Developer of the RGB-D catalogs")
        .registrant();
}
inline company_registrant ExtractorCompany(const ExtractorRecords& records)
{
    return company_registrant(records.company)
        .add_language(kExtractorLanguage).name("Sorvel").description("Sorvel Laboratories, RGB-D sensing group")
        .registrant();
}
inline licence_registrant ExtractorLicence(const ExtractorRecords& records)
{
    return licence_registrant(records.licence)
        .add_language(kExtractorLanguage).name(records.licenceName)
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant();
}

// The block class of the texts, naming the records, made by `factory`.
inline block_class_registrant ExtractorBlock(const char* id, const BlockClassTexts& texts,
                                             const ExtractorRecords& records,
                                             block_class_registrant::factory_function factory)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kExtractorLanguage), texts);
    registrant.authors().add(records.author);
    registrant.companies().add(records.company);
    registrant.licences().add(records.licence);
    return std::move(registrant.factory(std::move(factory)));
}

}  // namespace Qev::rgbd
