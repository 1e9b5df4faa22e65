#include "tools/query/text_formatter.h"

#include <ostream>

#include "tools/query/block_pins.h"

namespace Qev::query {

namespace {

struct quoted {
    const std::string& text;
};
std::ostream& operator<<(std::ostream& out, quoted value) { return out << '"' << value.text << '"'; }

void WriteHeader(std::ostream& out, const class_descriptor& descriptor)
{
    out << "catalog_id=" << quoted{descriptor.catalogID} << "\n"
        << "class_id=" << quoted{descriptor.classID} << "\n"
        << "catalog_name=" << quoted{descriptor.catalogName} << "\n"
        << "class_name=" << quoted{descriptor.className} << "\n"
        << "description=" << quoted{descriptor.description} << "\n"
        << "\n";
}

void WritePinHead(std::ostream& out, IPinSignature& pin)
{
    const pin_type type = TypeOf(pin);
    out << "id=" << quoted{Text(pin.GetID())} << ", name=" << quoted{Text(pin.GetName())} << "\n"
        << "type: catalog_id=" << quoted{type.catalogID} << ", catalog_name=" << quoted{type.catalogName} << "\n"
        << "type: class_id=" << quoted{type.classID} << ", class_name=" << quoted{type.className} << "\n";
}

void WriteDescription(std::ostream& out, IPinSignature& pin)
{
    out << "description=" << Text(pin.GetDescription()) << "\n\n";
}

std::string RequirementText(const IInputPinSignature& input)
{
    const input_requirement required = RequirementOf(input);
    if (required.initialization && required.execution)
        return "required_for_initialization/required_for_execution";
    if (required.initialization)
        return "required_for_initialization";
    return required.execution ? "required_for_execution" : "no";
}

void WriteInput(std::ostream& out, IInputPinSignature& input, IPinSignatureCollection<IOutputPinSignature>* outputs)
{
    WritePinHead(out, input);
    out << "required=" << RequirementText(input) << "\n";
    const std::string id = Text(input.GetID());
    std::string inPlace;
    std::string inherited;
    bool written = false;
    for (std::int32_t i = 0; outputs != nullptr && i < outputs->GetSize(); ++i) {
        const IOutputPinSignature* output = outputs->GetAt(i);
        if (output == nullptr)
            continue;
        if (output->HasInPlaceId() && Text(output->GetInPlaceId()) == id) {
            inPlace = Text(output->GetID());
            written = true;
        }
        if (output->HasInheritedId() && Text(output->GetInheritedId()) == id) {
            inherited += (inherited.empty() ? "" : ", ") + Text(output->GetID());
            written = true;
        }
    }
    out << "read_only/read_write=" << (input.IsReadWrite() || written ? "read_write" : "read_only") << "\n"
        << "referred as inplace=" << (inPlace.empty() ? "*no*" : inPlace) << "\n"
        << "referred as inherited=" << (inherited.empty() ? "*no*" : inherited) << "\n";
    WriteDescription(out, input);
}

void WriteOutput(std::ostream& out, IOutputPinSignature& output)
{
    WritePinHead(out, output);
    out << "inplace_id=" << (output.HasInPlaceId() ? Text(output.GetInPlaceId()) : "*no*") << "\n"
        << "inherited_id=" << (output.HasInheritedId() ? Text(output.GetInheritedId()) : "*no*") << "\n";
    WriteDescription(out, output);
}

void WriteLayout(std::ostream& out, const IDatatypeLayout* layout)
{
    if (layout == nullptr)
        return;
    out << "layout=";
    if (const auto* combo = dynamic_cast<const IComboDatatypeLayout*>(layout)) {
        out << "Combo Box:\n";
        for (std::int32_t i = 0; i < combo->GetItemCount(); ++i)
            out << "\t" << Text(combo->GetItem(i)) << "\n";
    } else if (const auto* file = dynamic_cast<const IFilenameDatatypeLayout*>(layout)) {
        const auto flag = [](bool value) { return value ? "true" : "false"; };
        out << "Filename, MustExist=" << flag(file->GetFileMustExist()) << ", SaveMode=" << flag(file->GetSaveMode())
            << ", OverwritePrompt=" << flag(file->GetOverwritePrompt());
        if (const std::string filter = Text(file->GetFilter()); !filter.empty())
            out << ", Filter=" << quoted{filter};
    } else if (const auto* folder = dynamic_cast<const IFoldernameDatatypeLayout*>(layout)) {
        out << "Folder" << (folder->GetNewFolderButton() ? ", HasNewFolderButton" : "");
    }
    out << "\n";
}

void WriteDomain(std::ostream& out, const IDatatypeDomain* domain)
{
    if (domain == nullptr)
        return;
    std::string interval;
    IntervalText(domain, interval);
    out << "domain=" << interval << "\n";
}

void WriteParameter(std::ostream& out, IBlock& block, IParameterPinSignature& parameter)
{
    WritePinHead(out, parameter);
    WriteLayout(out, ParameterLayoutOf(block, parameter.GetID()));
    WriteDomain(out, parameter.GetDomain());
    WriteDescription(out, parameter);
}

// Writes the section head and every pin of a non-empty collection.
template <class Pin, class Write>
void WriteSection(std::ostream& out, const char* head, IPinSignatureCollection<Pin>* pins, Write write)
{
    if (pins == nullptr || pins->GetSize() == 0)
        return;
    out << head;
    for (std::int32_t i = 0; i < pins->GetSize(); ++i)
        if (Pin* pin = pins->GetAt(i))
            write(*pin);
}

}  // namespace

void text_formatter::write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor)
{
    WriteHeader(out, descriptor);
    if (block == nullptr)
        return;
    IBlockSignatureOperations& signature = SignatureOf(*block);
    IPinSignatureCollection<IOutputPinSignature>* outputs = signature.GetOutputs();
    WriteSection(out, "Inputs:\n", signature.GetInputs(),
                 [&](IInputPinSignature& input) { WriteInput(out, input, outputs); });
    WriteSection(out, "Outputs:\n", outputs, [&](IOutputPinSignature& output) { WriteOutput(out, output); });
    WriteSection(out, "Parameters:\n", signature.GetParameters(),
                 [&](IParameterPinSignature& parameter) { WriteParameter(out, *block, parameter); });
}

void text_formatter::write_datatype(std::ostream& out, IDatatype*, const class_descriptor& descriptor)
{
    out << "Datatype:\t";
    WriteHeader(out, descriptor);
}

}  // namespace Qev::query
