#pragma once
// The language-dependent texts of a program: its message catalog (files
// <name>.en, <name>.it, ... beside the program, read by string_table_messages),
// the key names the catalog files use, the catalog that is open while the
// program runs, and texts and formats fetched by number. A text that cannot be
// fetched becomes a visible fallback text instead of an exception.
#include <locale>
#include <span>
#include <string>
#include <utility>

#include <boost/format.hpp>

#include "common/files/string_table_messages.h"

namespace tqc {

class program_messages {
public:
    using key = std::pair<const char*, int>;

    // The catalog's name, the message set that holds the program's texts and
    // every key name with its number.
    program_messages(std::string catalogName, int messageSet, std::span<const key> keys);
    program_messages(const program_messages&) = delete;
    program_messages& operator=(const program_messages&) = delete;

    const std::string& catalog_name() const { return m_name; }
    int message_set() const { return m_set; }
    string_table_messages<char>& facet() { return m_facet; }

    // The catalog in the locale's language, open for the life of the object;
    // texts come from the catalog opened last.
    class scoped_catalog {
    public:
        scoped_catalog(program_messages& messages, const std::locale& locale);
        // In the language of a locale's name, also when the system lacks that locale.
        scoped_catalog(program_messages& messages, const std::string& localeName);
        ~scoped_catalog();
        scoped_catalog(const scoped_catalog&) = delete;
        scoped_catalog& operator=(const scoped_catalog&) = delete;

        // Negative when no catalog file was found.
        std::messages_base::catalog Value() const { return m_value; }
        bool IsOpen() const { return m_value >= 0; }

    private:
        program_messages& m_messages;
        std::messages_base::catalog m_value;
    };

    // A text of the open catalog; empty when the catalog lacks it.
    std::string text(int id);
    // A text used as a format with numbered placeholders (%1%, %2%, ...). A
    // fallback text is shown as it is; a missing text is an empty format that
    // takes any arguments.
    boost::format format(int id);

private:
    std::string fetch(int id, bool& failed);

    std::string m_name;
    int m_set;
    string_table_messages<char> m_facet;
    std::messages_base::catalog m_current = -1;
};

}  // namespace tqc
