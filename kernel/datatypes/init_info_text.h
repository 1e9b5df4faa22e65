#pragma once
// The key/value text form of the numeric init infos of the catalogs, for example
// "num_channels=2;num_samples=512;sampling_rate=48000": keys in byte order,
// integers in decimal, doubles in their shortest exact form.
#include <cstdint>
#include <string>

#include "common/text/text_conversions.h"

namespace Qev::init_info_text {

class Writer {
public:
    void Put(const char* key, std::int32_t value);
    void Put(const char* key, double value);
    // The text, to be freed with the C heap (FreeSerializeText).
    char* Release() const;

private:
    tqc::KeyValueMap m_pairs;
};

class Reader {
public:
    explicit Reader(const char* text);
    // False (and value unchanged) when the key is missing or not a whole number.
    bool Get(const char* key, std::int32_t& value) const;
    bool Get(const char* key, double& value) const;

private:
    const char* Find(const char* key) const;
    tqc::KeyValueMap m_pairs;
};

}  // namespace Qev::init_info_text
