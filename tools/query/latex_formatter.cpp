#include "tools/query/latex_formatter.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>

#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "tools/query/bitmap_export.h"
#include "qev/ICatalog.h"
#include "tools/query/block_pins.h"
#include "tools/query/class_walk.h"

namespace Qev::query {

namespace {

const std::map<char32_t, const char*>& EscapeTable()
{
    static const std::map<char32_t, const char*> table = {
        {U'#', "\\#"}, {U'$', "\\$"}, {U'%', "\\%"}, {U'&', "\\&"}, {U'\\', "\\textbackslash "},
        {U'^', "\\textasciicircum "}, {U'_', "\\_"}, {U'{', "\\{"}, {U'}', "\\}"}, {U'~', "\\textasciitilde "},
        {U'À', "\\`{A}"}, {U'Á', "\\'{A}"}, {U'Â', "\\^{A}"}, {U'Ã', "\\~{A}"}, {U'Ä', "\\\"{A}"},
        {U'Ç', "\\c{C}"},
        {U'È', "\\`{E}"}, {U'É', "\\'{E}"}, {U'Ê', "\\^{E}"}, {U'Ë', "\\\"{E}"},
        {U'Ì', "\\`{I}"}, {U'Í', "\\'{I}"}, {U'Î', "\\^{I}"}, {U'Ï', "\\\"{I}"},
        {U'Ò', "\\`{O}"}, {U'Ó', "\\'{O}"}, {U'Ô', "\\^{O}"}, {U'Õ', "\\~{O}"}, {U'Ö', "\\\"{O}"},
        {U'Ù', "\\`{U}"}, {U'Ú', "\\'{U}"}, {U'Û', "\\^{U}"}, {U'Ü', "\\\"{U}"},
        {U'à', "\\`{a}"}, {U'á', "\\'{a}"}, {U'â', "\\^{a}"}, {U'ã', "\\~{a}"}, {U'ä', "\\\"{a}"},
        {U'ç', "\\c{c}"},
        {U'è', "\\`{e}"}, {U'é', "\\'{e}"}, {U'ê', "\\^{e}"}, {U'ë', "\\\"{e}"},
        {U'ì', "\\`{i}"}, {U'í', "\\'{i}"}, {U'î', "\\^{i}"}, {U'ï', "\\\"{i}"},
        {U'ò', "\\`{o}"}, {U'ó', "\\'{o}"}, {U'ô', "\\^{o}"}, {U'õ', "\\~{o}"}, {U'ö', "\\\"{o}"},
        {U'ù', "\\`{u}"}, {U'ú', "\\'{u}"}, {U'û', "\\^{u}"}, {U'ü', "\\\"{u}"},
    };
    return table;
}

constexpr char32_t NO_CODE_POINT = 0xFFFFFFFF;

// The length of the UTF-8 sequence at text[i] and its code point; 1 and
// NO_CODE_POINT when the bytes are no valid sequence.
std::size_t DecodeUtf8(const std::string& text, std::size_t i, char32_t& point)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    point = lead < 0x80 ? lead : NO_CODE_POINT;
    const std::size_t length = lead < 0x80             ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length <= 1 || i + length > text.size())
        return 1;
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    point = value;
    return length;
}

constexpr std::pair<const char*, const char*> SECTION_MARKERS[] = {
    {"--- REMARKS ---", "\\paragraph{Remarks}\n"},
    {"---REMARKS---", "\\paragraph{Remarks}\n"},
    {"--- ERROR AND WARNING MESSAGE ---", "\\paragraph{Error and Warning Messages}\n"},
    {"---ERROR AND WARNING MESSAGE---", "\\paragraph{Error and Warning Messages}\n"},
    {"- DURING INITIALIZATION PHASE -", "\\subparagraph{During Initialization Phase}\n"},
    {"-DURING INITIALIZATION PHASE-", "\\subparagraph{During Initialization Phase}\n"},
    {"- DURING INITIALIZATION -", "\\subparagraph{During Initialization Phase}\n"},
    {"-DURING INITIALIZATION-", "\\subparagraph{During Initialization Phase}\n"},
    {"- DURING EXECUTION PHASE -", "\\subparagraph{During Execution Phase}\n"},
    {"-DURING EXECUTION PHASE-", "\\subparagraph{During Execution Phase}\n"},
    {"- DURING EXECUTION -", "\\subparagraph{During Execution Phase}\n"},
    {"-DURING EXECUTION-", "\\subparagraph{During Execution Phase}\n"},
};

std::string Key(const std::string& prefix, const std::string& catalogID, const std::string& classID)
{
    return prefix + ":" + catalogID + ":" + classID;
}

std::string PinKey(const std::string& classID, const char* kind, const std::string& pinID)
{
    return "block:" + classID + ":" + classID + ":" + kind + ":" + pinID;
}

void WriteLineEnd(std::ostream& out) { out << std::endl; }

// Escapes the row keys and writes the table.
void WriteRows(std::ostream& out, table_rows rows)
{
    for (auto& row : rows)
        row.first = latex_escape(row.first);
    write_table(out, rows);
}


std::string Joined(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "\n") + part;
    return joined;
}

std::string LayoutText(const IDatatypeLayout* layout)
{
    if (layout == nullptr)
        return {};
    std::string text;
    if (const auto* combo = dynamic_cast<const IComboDatatypeLayout*>(layout)) {
        text += "Combo Box:\n";
        for (std::int32_t i = 0; i < combo->GetItemCount(); ++i)
            text += "\t" + Text(combo->GetItem(i)) + "\n";
    }
    if (const auto* file = dynamic_cast<const IFilenameDatatypeLayout*>(layout)) {
        const auto flag = [](bool value) { return value ? "true" : "false"; };
        text += std::string("Filename, \n\tMustExist=") + flag(file->GetFileMustExist()) + ", \n\tSaveMode=" +
                flag(file->GetSaveMode()) + ", \n\tOverwritePrompt=" + flag(file->GetOverwritePrompt());
        if (const std::string filter = Text(file->GetFilter()); !filter.empty())
            text += ",\n\tFilter=\"" + filter + "\"";
    }
    if (const auto* folder = dynamic_cast<const IFoldernameDatatypeLayout*>(layout))
        text += std::string("Folder") + (folder->GetNewFolderButton() ? ",\n\tHasNewFolderButton" : "");
    return text + "\n";
}

// The three rows every pin table starts with.
table_rows PinRows(IPinSignature& pin)
{
    const pin_type type = TypeOf(pin);
    const std::string typeKey = Key("datatype", type.catalogID, type.classID);
    return {{"id", latex_escape(Text(pin.GetID()))},
            {"type", latex_hyperref(latex_escape(type.catalogName + ", " + type.className), typeKey)},
            {"type_id", latex_hyperref(latex_escape(type.catalogID + ", " + type.classID), typeKey)}};
}

void WritePin(std::ostream& out, IPinSignature& pin, const std::string& key, const table_rows& extra)
{
    out << "\\paragraph{" << latex_escape(Text(pin.GetName())) << "}\n";
    out << "$\\,$\\\\" << "\n";
    out << latex_label(key) << "\n";
    table_rows rows = PinRows(pin);
    rows.insert(rows.end(), extra.begin(), extra.end());
    WriteRows(out, rows);
    out << "\\par";
    WriteLineEnd(out);
    out << latex_escape(Text(pin.GetDescription())) << "\n";
    WriteLineEnd(out);
}

std::string RequirementText(const IInputPinSignature& input)
{
    const input_requirement required = RequirementOf(input);
    std::string text = required.initialization ? "required_for_initialization" : "";
    if (required.execution)
        text += (text.empty() ? "" : "\n") + std::string("required_for_execution");
    return text.empty() ? "no" : text;
}

// The link to a required interface, named by its class when it is loaded.
std::string RequiredInterfaceLink(const catalog_list* catalogs, const std::string& catalogID,
                                  const std::string& classID)
{
    std::string catalogName = catalogID;
    std::string interfaceName = classID;
    if (const ISignedObjectClass* found = catalogs ? catalogs->FindDatatypeInterface(catalogID, classID) : nullptr) {
        if (found->GetCatalog() != nullptr)
            catalogName = Text(found->GetCatalog()->GetName());
        interfaceName = Text(found->GetName());
    }
    return latex_hyperref(latex_escape(catalogName) + ", " + latex_escape(interfaceName),
                          Key("datatype_interface", catalogID, classID));
}

void WriteInputs(std::ostream& out, const std::string& classID, IBlockSignatureOperations& signature,
                 const catalog_list* catalogs)
{
    IPinSignatureCollection<IInputPinSignature>* inputs = signature.GetInputs();
    IPinSignatureCollection<IOutputPinSignature>* outputs = signature.GetOutputs();
    if (inputs == nullptr || inputs->GetSize() == 0)
        return;
    out << "\\subsubsection*{Inputs}\n";
    for (std::int32_t i = 0; i < inputs->GetSize(); ++i) {
        IInputPinSignature* input = inputs->GetAt(i);
        if (input == nullptr)
            continue;
        const std::string id = Text(input->GetID());
        std::string inPlace;
        std::string inherited;
        for (std::int32_t o = 0; outputs != nullptr && o < outputs->GetSize(); ++o) {
            IOutputPinSignature* output = outputs->GetAt(o);
            if (output == nullptr)
                continue;
            const std::string link = latex_hyperref(latex_escape(Text(output->GetName())),
                                                    PinKey(classID, "output", Text(output->GetID())));
            if (output->HasInPlaceId() && Text(output->GetInPlaceId()) == id)
                inPlace = link;
            if (output->HasInheritedId() && Text(output->GetInheritedId()) == id)
                inherited += (inherited.empty() ? "" : "\n") + link;
        }
        WritePin(out, *input, PinKey(classID, "input", id),
                 {{"required", latex_escape(RequirementText(*input))},
                  {"read_only/read_write", latex_escape(input->IsReadWrite() ? "read_write" : "read_only")},
                  {"referred as inplace", inPlace.empty() ? latex_escape("*no*") : inPlace},
                  {"referred as inherited", inherited.empty() ? latex_escape("*no*") : inherited}});
        const IObjectClassReferenceCollection* required = input->GetRequiredInterfaces();
        if (required != nullptr && required->GetCount() > 0) {
            out << "\\subparagraph{Required interfaces}\n" << "$\\,$\\\\" << "\n";
            for (std::int32_t r = 0; r < required->GetCount(); ++r)
                if (const IObjectClassReference* pair = required->GetAt(r))
                    out << RequiredInterfaceLink(catalogs, Text(pair->GetCatalogID()), Text(pair->GetClassID()))
                        << "\n";
        }
    }
}

void WriteOutputs(std::ostream& out, const std::string& classID, IBlockSignatureOperations& signature)
{
    IPinSignatureCollection<IOutputPinSignature>* outputs = signature.GetOutputs();
    IPinSignatureCollection<IInputPinSignature>* inputs = signature.GetInputs();
    if (outputs == nullptr || outputs->GetSize() == 0)
        return;
    const auto inputLink = [&](bool has, const char* id) {
        IInputPinSignature* input = has && inputs != nullptr && id != nullptr && inputs->Contains(id)
                                        ? inputs->GetItem(id)
                                        : nullptr;
        return input != nullptr
                   ? latex_hyperref(latex_escape(Text(input->GetName())), PinKey(classID, "input", Text(id)))
                   : latex_escape("*no*");
    };
    out << "\n\\subsubsection*{Outputs}\n";
    for (std::int32_t i = 0; i < outputs->GetSize(); ++i)
        if (IOutputPinSignature* output = outputs->GetAt(i))
            WritePin(out, *output, PinKey(classID, "output", Text(output->GetID())),
                     {{"inplace_id", inputLink(output->HasInPlaceId(), output->GetInPlaceId())},
                      {"inherited_id", inputLink(output->HasInheritedId(), output->GetInheritedId())}});
}

void WriteParameters(std::ostream& out, IBlock& block, const std::string& classID,
                     IBlockSignatureOperations& signature)
{
    IPinSignatureCollection<IParameterPinSignature>* parameters = signature.GetParameters();
    if (parameters == nullptr || parameters->GetSize() == 0)
        return;
    out << "\\subsubsection*{Parameters}\n";
    for (std::int32_t i = 0; i < parameters->GetSize(); ++i) {
        IParameterPinSignature* parameter = parameters->GetAt(i);
        if (parameter == nullptr)
            continue;
        table_rows extra;
        if (const std::string layout = LayoutText(ParameterLayoutOf(block, parameter->GetID())); !layout.empty())
            extra.emplace_back("layout", latex_escape(layout));
        if (std::string domain; IntervalText(parameter->GetDomain(), domain))
            extra.emplace_back("domain", latex_escape(domain));
        WritePin(out, *parameter, PinKey(classID, "parameter", Text(parameter->GetID())), extra);
    }
}

}  // namespace

// Whether pdflatex sets the code point as it stands in a document of the
// default UTF-8 input and OT1 fonts: printable ASCII, line ends and tabs, and
// the Latin-1 letters and signs but the six that only other font encodings have.
bool SetAsItStands(char32_t point)
{
    if (point == U'\n' || point == U'\t')
        return true;
    if (point >= 0x20 && point < 0x7F)
        return true;
    constexpr char32_t OTHER_ENCODINGS_ONLY[] = {0xAB, 0xBB, 0xD0, 0xDE, 0xF0, 0xFE};
    return point >= 0xA0 && point <= 0xFF && std::find(std::begin(OTHER_ENCODINGS_ONLY),
                                                       std::end(OTHER_ENCODINGS_ONLY), point) ==
                                                 std::end(OTHER_ENCODINGS_ONLY);
}

std::string latex_escape(const std::string& text)
{
    const auto& table = EscapeTable();
    std::string escaped;
    for (std::size_t i = 0; i < text.size();) {
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(text, i, point);
        char shown[16];
        if (const auto found = table.find(point); found != table.end())
            escaped += found->second;
        else if (SetAsItStands(point))
            escaped.append(text, i, length);
        else if (point == NO_CODE_POINT)
            escaped.append(shown, std::snprintf(shown, sizeof shown, "[0x%02X]", static_cast<unsigned char>(text[i])));
        else
            escaped.append(shown, std::snprintf(shown, sizeof shown, "[U+%04X]", static_cast<unsigned>(point)));
        i += length;
    }
    return escaped;
}

std::string sanitize_label(const std::string& key)
{
    std::string label;
    for (const char c : key)
        if (std::string("_#\\{}[]%~^$&").find(c) == std::string::npos && static_cast<unsigned char>(c) >= ' ')
            label += c;
    return label;
}

std::string latex_command(const std::string& name, const std::string& option, const std::string& argument)
{
    return "\\" + name + (option.empty() ? "" : "[" + option + "]") + "{" + argument + "}";
}

std::string latex_label(const std::string& key) { return latex_command("label", "", sanitize_label(key)); }

std::string latex_hyperref(const std::string& text, const std::string& key)
{
    return latex_command("hyperref", sanitize_label(key), text);
}

void mark_sections(std::string& text)
{
    for (const auto& [marker, replacement] : SECTION_MARKERS)
        boost::algorithm::replace_all(text, marker, replacement);
}

std::string table_cell(const std::string& text, const std::string& spec)
{
    if (text.find('\n') == std::string::npos)
        return text;
    const std::string trimmed = boost::algorithm::trim_copy(text, std::locale::classic());
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, trimmed, [](char c) { return c == '\n'; });
    if (pieces.size() < 2)
        return text;
    std::string cell = "\\begin{tabular}{" + spec + "}\n";
    for (const std::string& piece : pieces)
        cell += piece + "\\tabularnewline\n";
    return cell + "\\end{tabular}\n";
}

void write_table(std::ostream& out, const table_rows& rows)
{
    if (rows.empty())
        return;
    out << "\\begin{tabular}{|l|l|} \\hline \n";
    for (const auto& [key, value] : rows)
        out << "\t" << table_cell(key, "l") << " & " << table_cell(value, "l") << "\\\\ \\hline\n";
    out << "\\end{tabular}";
    WriteLineEnd(out);
}

void latex_formatter::write_class_info(std::ostream& out, const class_descriptor& descriptor)
{
    table_rows rows;
    if (writes_file()) {
        const std::string image = export_block_bitmap(image_file_name(), descriptor, frame(), std::cerr);
        if (!image.empty())
            rows.emplace_back("bitmap", "\\vspace{0.1cm}\n\\includegraphics[]{" + image + "}\n\\vspace{0.1cm}");
    }
    rows.emplace_back("class_name", latex_escape(descriptor.className));
    rows.emplace_back("catalog_name", latex_escape(descriptor.catalogName));
    rows.emplace_back("catalog_id", latex_escape(descriptor.catalogID));
    rows.emplace_back("class_id", latex_escape(descriptor.classID));
    if (descriptor.isSigned) {
        std::vector<std::string> authors;
        for (const author_reference& author : descriptor.authors)
            authors.push_back(
                latex_hyperref(latex_escape(author.name), Key("author", descriptor.catalogID, author.id)));
        if (const std::string text = Joined(authors); !text.empty())
            rows.emplace_back("authors", text);
        std::vector<std::string> categories;
        for (const category_reference& category : descriptor.categories)
            categories.push_back(latex_hyperref(
                latex_escape(category.itemText + " (" + category.catalogName + ", " + category.categoryName + ")"),
                "category_item:" + category.catalogID + ":" + category.classID + ":" + category.itemID));
        if (const std::string text = Joined(categories); !text.empty())
            rows.emplace_back("categories", text);
    }
    WriteRows(out, rows);
    out << "\\par";
    WriteLineEnd(out);
    out << "\\vspace{" << 0.8 << "cm}";
    WriteLineEnd(out);
    const auto paragraph = [&](const char* head, const std::string& text) {
        if (text.empty())
            return;
        std::string marked = latex_escape(text);
        mark_sections(marked);
        out << head << marked;
        WriteLineEnd(out);
        WriteLineEnd(out);
    };
    paragraph("", descriptor.description);
    paragraph("\\subparagraph{Details}\n", descriptor.details);
    paragraph("\\subparagraph{Notes}\n", descriptor.notes);
}

void latex_formatter::write_section(std::ostream& out, const std::string& key, const class_descriptor& descriptor)
{
    out << "\\subsection{" << latex_escape(descriptor.className) << "}\n";
    out << latex_label(key) << "\n\n";
    write_class_info(out, descriptor);
}

void latex_formatter::write_author(std::ostream& out, const class_descriptor& descriptor)
{
    write_section(out, Key("author", descriptor.catalogID, descriptor.classID), descriptor);
}

void latex_formatter::write_company(std::ostream& out, const class_descriptor& descriptor)
{
    write_section(out, Key("company", descriptor.catalogID, descriptor.classID), descriptor);
}

void latex_formatter::write_datatype_interface(std::ostream& out, const class_descriptor& descriptor)
{
    write_section(out, Key("datatype_interface", descriptor.catalogID, descriptor.classID), descriptor);
}

void latex_formatter::write_datatype_converter(std::ostream& out, const class_descriptor& descriptor)
{
    write_section(out, Key("datatype_converter", descriptor.catalogID, descriptor.classID), descriptor);
}

void latex_formatter::write_category(std::ostream& out, const class_descriptor& descriptor)
{
    write_section(out, Key("category", descriptor.catalogID, descriptor.classID), descriptor);
    for (const category_item& item : descriptor.items) {
        out << "\\subsubsection{" << latex_escape(item.id) << "}\n";
        out << latex_label("category_item:" + descriptor.catalogID + ":" + descriptor.classID + ":" + item.label)
            << "\n";
        out << latex_escape(item.name) << "\n\n";
    }
}

void latex_formatter::write_datatype(std::ostream& out, IDatatype*, const class_descriptor& descriptor)
{
    write_section(out, Key("datatype", descriptor.catalogID, descriptor.classID), descriptor);
    if (descriptor.interfaces.empty())
        return;
    out << "\\subsubsection{Supported interfaces}\n" << "\\begin{itemize}\n";
    for (const interface_reference& reference : descriptor.interfaces)
        out << "\\item "
            << latex_hyperref(latex_escape(reference.catalogName + ", " + reference.interfaceName),
                              Key("datatype_interface", reference.catalogID, reference.classID))
            << "\n";
    out << "\\end{itemize}\n";
}

void latex_formatter::write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor)
{
    write_section(out, Key("block", descriptor.catalogID, descriptor.classID), descriptor);
    if (block == nullptr)
        return;
    IBlockSignatureOperations& signature = SignatureOf(*block);
    WriteInputs(out, descriptor.classID, signature, m_catalogs);
    WriteOutputs(out, descriptor.classID, signature);
    WriteParameters(out, *block, descriptor.classID, signature);
    out << "\\newpage";
    WriteLineEnd(out);
}

}  // namespace Qev::query
