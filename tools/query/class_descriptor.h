#pragma once
// What the query tool collects of one class: a self-contained record of texts
// and identifiers, handed to every output writer.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/types.h"

namespace Qev::query {

// One bit per kind of class; a mask of them selects the kinds to list.
enum class_kind : std::uint32_t {
    KIND_BLOCK = 1,
    KIND_DATATYPE = 2,
    KIND_AUTHOR = 4,
    KIND_COMPANY = 8,
    KIND_LICENCE = 16,
    KIND_CATEGORY = 32,
    KIND_DOMAIN = 64,
    KIND_LAYOUT = 128,
    KIND_DEVICE = 256,
    KIND_STORAGE = 512,
    KIND_DATATYPE_INTERFACE = 1024,
    KIND_DATATYPE_CONVERTER = 2048,
};

struct author_reference {
    std::string id;
    std::string name;
    std::string description;
};

// A category item that a class belongs to; the texts stay empty when the
// category class is not loaded.
struct category_reference {
    std::string catalogID;
    std::string classID;
    std::string itemID;
    std::string catalogName;
    std::string categoryName;
    std::string itemText;
};

// A datatype interface that a datatype supports; the names are the ids when
// the interface class is not loaded.
struct interface_reference {
    std::string catalogID;
    std::string classID;
    std::string catalogName;
    std::string interfaceName;
};

struct category_item {
    std::string label;
    std::string id;
    std::string name;
};

struct class_descriptor {
    std::uint32_t kind = 0;
    std::string classID;
    std::string className;
    std::string description;
    std::string details;
    std::string notes;
    std::string catalogID;
    std::string catalogName;
    HBITMAP bitmap = nullptr;  // borrowed from the class; valid while the kernel lives
    bool isSigned = false;
    std::vector<author_reference> authors;
    std::vector<category_reference> categories;
    std::vector<interface_reference> interfaces;
    std::vector<category_item> items;
};

using descriptor_list = std::vector<class_descriptor>;

}  // namespace Qev::query
