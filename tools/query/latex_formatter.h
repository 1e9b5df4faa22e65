#pragma once
// The LaTeX writer: a document body (the including document provides the
// hyperref and graphicx packages) with one section per class, its key/value
// table, labels and links, its texts split into paragraphs, and for an
// instantiated block one table per input, output and parameter.
#include <string>
#include <utility>
#include <vector>

#include "tools/query/formatter.h"

namespace Qev::query {

// Text with the characters LaTeX reads as commands escaped and the accented
// Latin letters written as accent commands; the text is UTF-8, read by code
// point (bytes that are no valid UTF-8 are copied unchanged).
std::string latex_escape(const std::string& text);
// A label key without "_", "#" and the other characters that break \label
// and \hyperref.
std::string sanitize_label(const std::string& key);
std::string latex_command(const std::string& name, const std::string& option, const std::string& argument);
std::string latex_label(const std::string& key);
std::string latex_hyperref(const std::string& text, const std::string& key);
// Replaces the section markers of class texts ("--- REMARKS ---", ...) by
// paragraph commands.
void mark_sections(std::string& text);
// A cell: a text with line ends becomes a nested one-column table.
std::string table_cell(const std::string& text, const std::string& spec);

using table_rows = std::vector<std::pair<std::string, std::string>>;
void write_table(std::ostream& out, const table_rows& rows);

class catalog_list;

class latex_formatter : public formatter {
public:
    using formatter::formatter;

    // The loaded catalogs, for the names of the interfaces that inputs
    // require; without them the ids stand for the names.
    void set_catalogs(const catalog_list* catalogs) { m_catalogs = catalogs; }

protected:
    void write_author(std::ostream& out, const class_descriptor& descriptor) override;
    void write_company(std::ostream& out, const class_descriptor& descriptor) override;
    void write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor) override;
    void write_datatype(std::ostream& out, IDatatype* datatype, const class_descriptor& descriptor) override;
    void write_datatype_interface(std::ostream& out, const class_descriptor& descriptor) override;
    void write_datatype_converter(std::ostream& out, const class_descriptor& descriptor) override;
    void write_category(std::ostream& out, const class_descriptor& descriptor) override;

private:
    void write_section(std::ostream& out, const std::string& key, const class_descriptor& descriptor);
    void write_class_info(std::ostream& out, const class_descriptor& descriptor);

    const catalog_list* m_catalogs = nullptr;
};

}  // namespace Qev::query
