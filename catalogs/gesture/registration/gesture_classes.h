#pragma once
// The block classes of the module QevGestureProcessing, catalog "QevGP": one
// record per class, in the order in which the module declares them, with its
// texts in English and, for some, in Italian, its people, and whether it is
// one of the module's own classes or one it shares with other modules. A
// class is registered once its block is part of the module
// (gesture_registration.cpp binds its factory); the record of every class is
// here from the start, so that the declaration order and the texts never
// depend on which blocks the module has.
#include <array>
#include <cstdint>
#include <span>

#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"

namespace Qev::gesture {

inline constexpr std::int32_t kEnglish = 1033;
inline constexpr std::int32_t kItalian = 1040;
inline constexpr const char* kCatalogID = "QevGP";
inline constexpr int kClassCount = 43;
inline constexpr int kMaxAuthors = 2;

// The company and licence that the module registers and that its own classes,
// datatypes and converters name.
inline constexpr const char* kModuleCompany = "Sorvel";
inline constexpr const char* kModuleLicence = "DirozezUvudududovOdurire";
// Those that the classes it shares with other modules name: records of those
// modules, not of this one.
inline constexpr const char* kSharedCompany = "sorvel";
inline constexpr const char* kSharedLicence = "dedo_rerover";

// The people: the four that the module registers, and the author of the
// time-series blocks of the catalog, whom the synchronisation module
// registers.
inline constexpr const char* kTrajectoriesAuthor = "enrico";
inline constexpr const char* kBodyAuthor = "marta";
inline constexpr const char* kSpaceAuthor = "livia";
inline constexpr const char* kDatatypesAuthor = "tommaso";
inline constexpr const char* kTimeSeriesAuthor = "ilse_varrow";

enum class Maker {
    kModule,  // "Sorvel", "DirozezUvudududovOdurire"
    kShared,  // "sorvel", "dedo_rerover"
};

struct ClassRecord {
    const char* id;
    BlockClassTexts english;
    const BlockClassTexts* italian;  // null: English alone
    Maker maker;
    std::array<const char*, kMaxAuthors> authors;  // in their order, null after the last
};

// The 43 classes in declaration order.
std::span<const ClassRecord, kClassCount> ClassRecords();

// The registrant of a class: its English record, its Italian record when it
// has one, its authors in their order, its company, its licence and the
// factory. No category is named.
block_class_registrant MakeClassRegistrant(const ClassRecord& record,
                                           block_class_registrant::factory_function factory);

}  // namespace Qev::gesture
