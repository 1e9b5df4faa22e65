#include "tools/query/sql_formatter.h"

#include <array>
#include <ostream>

#include "qev/ICatalog.h"
#include "tools/query/block_pins.h"

namespace Qev::query {

namespace {

constexpr const char* BLOCK_ROW_HEAD =
    "INSERT INTO  QEV_blocks_data   (\n"
    "    _blk_id_auto_  ,\n"
    "    CatalogID      ,\n"
    "    ClassID        ,\n"
    "    CatalogName    ,\n"
    "    BlockName      ,\n"
    "    Icon           ,\n"
    "    Description    )\n"
    "VALUES\n"
    "(\n"
    "     ";

constexpr const char* PIN_ROW_HEAD =
    "INSERT INTO  QEV_blocks_pins (\n"
    "    _blk_id_link_      , \n"
    "    PinId              , \n"
    "    IOP                , \n"
    "    Name               , \n"
    "    CatalogID          , \n"
    "    ClassID            , \n"
    "    `Range`            , \n"  // RANGE is a reserved word of MySQL and MariaDB
    "    Description        , \n"
    "    IsDesign           , \n"
    "    IsRuntime          , \n"
    "    Layout             , \n"
    "    Inplace            , \n"
    "    Inherited          , \n"
    "    InheritedInputPin  ) \n"
    "VALUES                  (\n"
    "     ";

constexpr const char* VALUE_SEPARATOR = " , \n    ";
constexpr const char* ROW_END = "   \n);\n\n";

// The quoted columns of one pin row after the row number, in table order.
struct pin_row {
    std::string pinID;
    const char* iop;
    std::string name;
    std::string catalogID;
    std::string classID;
    std::string description;
    std::string isDesign;
    std::string isRuntime;
    std::string inPlace;
    std::string inherited;
    std::string inheritedInput;
};

const char* Flag(bool value) { return value ? "1" : "0"; }

pin_row RowOf(IPinSignature& pin, const char* iop)
{
    const pin_type type = TypeOf(pin);
    return {Text(pin.GetID()), iop, Text(pin.GetName()), type.catalogID, type.classID, Text(pin.GetDescription()),
            {}, {}, {}, {}, {}};
}

void WritePinRow(std::ostream& out, std::int32_t block, const pin_row& row)
{
    const std::array<std::string, 13> columns = {row.pinID,   row.iop,       row.name,      row.catalogID,
                                                 row.classID, std::string(), row.description, row.isDesign,
                                                 row.isRuntime, std::string(), row.inPlace, row.inherited,
                                                 row.inheritedInput};
    out << PIN_ROW_HEAD << block << " ";
    for (const std::string& column : columns)
        out << VALUE_SEPARATOR << SqlQuoted(column);
    out << ROW_END;
}

template <class Pin, class Row>
void WritePins(std::ostream& out, std::int32_t block, IPinSignatureCollection<Pin>* pins, Row row)
{
    for (std::int32_t i = 0; pins != nullptr && i < pins->GetSize(); ++i)
        if (Pin* pin = pins->GetAt(i))
            WritePinRow(out, block, row(*pin));
}

}  // namespace

std::string SqlQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "''";
        else if (c == '\\')
            quoted += "\\\\";
        else if (c == '\0')
            quoted += "\\0";
        else
            quoted += c;
    }
    return quoted + "'";
}

void my_sql_formatter::write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor)
{
    const std::int32_t number = ++m_blockCounter;
    std::string catalogName = descriptor.catalogName;
    std::string blockName = descriptor.className;
    std::string description = descriptor.description;
    if (block != nullptr) {
        if (const IObjectClass* blockClass = block->GetClass()) {
            blockName = Text(blockClass->GetName());
            description = Text(blockClass->GetDescription());
            catalogName = blockClass->GetCatalog() != nullptr ? Text(blockClass->GetCatalog()->GetName()) : "";
        }
    }
    out << BLOCK_ROW_HEAD << number << " " << VALUE_SEPARATOR << SqlQuoted(descriptor.catalogID) << VALUE_SEPARATOR
        << SqlQuoted(descriptor.classID) << VALUE_SEPARATOR << SqlQuoted(catalogName) << VALUE_SEPARATOR
        << SqlQuoted(blockName) << VALUE_SEPARATOR << "NULL" << std::string(39, ' ') << VALUE_SEPARATOR
        << SqlQuoted(description) << ROW_END;
    if (block == nullptr)
        return;

    IBlockSignatureOperations& signature = SignatureOf(*block);
    WritePins(out, number, signature.GetInputs(), [](IInputPinSignature& input) { return RowOf(input, "I"); });
    WritePins(out, number, signature.GetOutputs(), [](IOutputPinSignature& output) {
        pin_row row = RowOf(output, "O");
        row.inPlace = Flag(output.HasInPlaceId());
        row.inherited = Flag(output.HasInheritedId());
        row.inheritedInput = output.HasInheritedId() ? Text(output.GetInheritedId()) : "";
        return row;
    });
    WritePins(out, number, signature.GetParameters(), [](IParameterPinSignature& parameter) {
        pin_row row = RowOf(parameter, "P");
        row.isDesign = Flag(parameter.IsDesignTime());
        row.isRuntime = Flag(parameter.IsRunTime());
        return row;
    });
}

}  // namespace Qev::query
