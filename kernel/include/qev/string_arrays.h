#pragma once
// Counted arrays of heap texts, the form in which class infos hand out names,
// authors and category texts. Texts and pointer arrays come from new[], the
// records from new; the SDK utility functions make and free them.
#include <cstdint>

namespace Qev {

struct STRING_ARRAY {
    char** items;
    std::int32_t count;
};

struct STRING_PAIR {
    char* first;
    char* second;
};

struct STRING_PAIR_ARRAY {
    STRING_PAIR* items;
    std::int32_t count;
};

struct STRING_TRIPLE {
    char* first;
    char* second;
    char* third;
};

struct STRING_TRIPLE_ARRAY {
    STRING_TRIPLE* items;
    std::int32_t count;
};

struct INT_ARRAY {
    std::int32_t* items;
    std::int32_t count;
};

}  // namespace Qev
