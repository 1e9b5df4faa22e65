#pragma once
// The block classes of the OpenCV module (QevOpenCV), catalog "base": one
// record per class, in the order in which the module registers them, with
// its texts (English only), library path, bitmap, licence and company. A
// class is registered when its block is part of the module
// (opencv_registration.cpp binds its factory); the record of every class is
// here from the start, so that the order and the texts never depend on which
// blocks the module has yet.
#include <cstdint>
#include <span>
#include <string_view>

#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"

namespace Qev::opencv {

inline constexpr std::int32_t kEnglish = 1033;
inline constexpr int kClassCount = 14;

// The licence of the two classes that name OpenCV's own; the others name the
// licence of catalog "base".
inline constexpr const char* kOpenCVLicence = "opencv";

struct ClassRecord {
    const char* id;
    BlockClassTexts english;
    const char* licence;
    const char* company;
};

// The fourteen classes in registration order.
std::span<const ClassRecord, kClassCount> ClassRecords();

// The record of a class id (compared exactly), or null.
const ClassRecord* FindClassRecord(std::string_view id);

// The registrant of a class: its English texts, the author of the module's
// blocks, its licence and company, and the factory.
block_class_registrant MakeClassRegistrant(const ClassRecord& record,
                                           block_class_registrant::factory_function factory);

}  // namespace Qev::opencv
