#pragma once
// A message facet over a module's compiled-in string table. A catalog is opened
// by the name of a locale: "C" gives the neutral language, "en_US.UTF-8" 1033,
// "it_IT.UTF-8" 1040; any other locale, or a non-empty catalog name, fails (-1).
// The catalog is then the language id. The facet reads the table of the module
// it was made for (the module handle does not fit the facet's int "set"
// argument, so it is given to the constructor and the set is not used).
#include <locale>
#include <string>

#include "common/text/string_table.h"

namespace tqc {

template <class CharT>
class resource_table_messages;

template <>
class resource_table_messages<char> : public std::messages<char> {
public:
    explicit resource_table_messages(ModuleHandle module, std::size_t refs = 0)
        : std::messages<char>(refs), m_module(module)
    {
    }
    ~resource_table_messages() override = default;

protected:
    catalog do_open(const std::string& name, const std::locale& locale) const override;
    // The entry of the id in the catalog's language, else the module's neutral
    // text of the id, else the default text.
    std::string do_get(catalog language, int set, int id, const std::string& defaultText) const override;
    void do_close(catalog) const override {}

private:
    ModuleHandle m_module;
};

}  // namespace tqc
