#pragma once
// Ids of the module's devices that stay the same in every run: a braced
// upper-case GUID text, the name-based GUID (version 5, SHA-1) of a name in
// a namespace of the device class's own.
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cctype>
#include <string>

namespace Qev::directx {

inline std::string NameBasedGuidText(const boost::uuids::uuid& space, const std::string& name)
{
    boost::uuids::name_generator_sha1 generate(space);
    std::string text = boost::uuids::to_string(generate(name));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "{" + text + "}";
}

}  // namespace Qev::directx
