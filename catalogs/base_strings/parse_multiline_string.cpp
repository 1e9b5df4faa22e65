#include "catalogs/base_strings/parse_multiline_string.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "qev/IInitInfos.h"
#include "sdk/typed_access.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace strings;

namespace {

// "%02d" of the index after the prefix.
std::string Indexed(const char* prefix, std::int32_t index)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", index);
    return std::string(prefix) + digits;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::vector<std::vector<std::string_view>> strings::SplitTable(std::string_view text)
{
    std::vector<std::string_view> lines = Split(text, '\n');
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::vector<std::vector<std::string_view>> table;
    table.reserve(lines.size());
    for (std::string_view line : lines)
        table.push_back(Split(line, ' '));
    return table;
}

double strings::ReadLeadingNumber(std::string_view field)
{
    // The C locale, whatever the process's locale says the decimal point is.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string text(field);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

CParseMultilineString::CParseMultilineString(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({"input_matrix"}, true);
}

void CParseMultilineString::DeclareList(std::int32_t i)
{
    const std::string number = Indexed("", i);
    RegisterOutput(pin_info(Indexed("list_string_", i))
                       .name("ListString" + number)
                       .description("List of strings " + number)
                       .type_catalog_id(kKernel)
                       .type_class_id("list"));
    m_listIndices[static_cast<std::size_t>(i)] =
        RegisterIntParameter(pin_info(Indexed("list_index_", i))
                                 .name("ListIndex" + number)
                                 .description("Index of element to put in the list " + number)
                                 .option_value(kListGroup),
                             m_columns + i);
}

void CParseMultilineString::DeclareColumn(std::int32_t j)
{
    const std::string number = Indexed("", j);
    m_columnIndices[static_cast<std::size_t>(j)] =
        RegisterIntParameter(pin_info(Indexed("col_index_", j))
                                 .name("ColumnIndex" + number)
                                 .description("Index of element to put in the matrix as column " + number)
                                 .option_value(kMatrixGroup),
                             j);
}

void CParseMultilineString::InitSignature()
{
    RegisterKernelInput(pin_info("input_matrix").name("Multiline input string").description("Multiline input string. "),
                        "string");
    RegisterKernelOutput(pin_info("output_matrix").name("Output matrix").description("Output matrix."),
                         "double-matrix");
    const auto designCount = [](const char* id, const char* name, const char* description, std::int32_t minimum,
                                std::int32_t group) {
        pin_info info(id);
        info.name(name).description(description).run_time(false).option_value(group);
        // A parameter or an output per column: as many as a block declares.
        info.int_domain(true).lower_bound(minimum, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
        return pin_info(info);
    };
    m_rowsParameter = RegisterIntParameter(
        designCount("num_rows", "Number of rows", "Number of rows in the output matrix.", 1, kMatrixGroup),
        kDefaultRows);
    m_columnsParameter = RegisterIntParameter(
        designCount("num_columns", "Number of columns", "Number of columns in the output matrix.", 1, kMatrixGroup),
        kDefaultColumns);
    RegisterParameter(pin_info("out_of_bound_value")
                          .name("Out of bound value")
                          .description("Value to set in the output matrix if it's larger then input string.")
                          .type_catalog_id(kKernel)
                          .type_class_id("double")
                          .run_time(false)
                          .option_value(kMatrixGroup));
    m_outOfBound = GetParameterDatatype<IDouble>("out_of_bound_value");
    m_outOfBound->SetValue(kDefaultOutOfBound);
    m_listsParameter = RegisterIntParameter(designCount("num_list", "Number of strings",
                                                        "Number of string list extracted from the input string.",
                                                        0, kListGroup),
                                            kDefaultLists);
    m_rows = kDefaultRows;
    m_columns = kDefaultColumns;
    m_listCount = kDefaultLists;
    m_lists.assign(static_cast<std::size_t>(m_listCount), nullptr);
    m_listIndices.assign(static_cast<std::size_t>(m_listCount), nullptr);
    m_columnIndices.assign(static_cast<std::size_t>(m_columns), nullptr);
    for (std::int32_t i = 0; i < m_listCount; ++i)
        DeclareList(i);
    for (std::int32_t j = 0; j < m_columns; ++j)
        DeclareColumn(j);
}

void CParseMultilineString::CheckSignature()
{
    GetInputSignature("input_matrix");
    GetOutputSignature("output_matrix");
    m_rowsParameter = GetParameterDatatype<IInt>("num_rows");
    m_columnsParameter = GetParameterDatatype<IInt>("num_columns");
    m_outOfBound = GetParameterDatatype<IDouble>("out_of_bound_value");
    m_listsParameter = GetParameterDatatype<IInt>("num_list");
    m_rows = m_rowsParameter->GetValue();
    m_columns = m_columnsParameter->GetValue();
    m_listCount = m_listsParameter->GetValue();
    m_lists.assign(static_cast<std::size_t>(std::max(m_listCount, 0)), nullptr);
    m_listIndices.assign(m_lists.size(), nullptr);
    m_columnIndices.assign(static_cast<std::size_t>(std::max(m_columns, 0)), nullptr);
    for (std::int32_t i = 0; i < m_listCount; ++i) {
        GetOutputSignature(Indexed("list_string_", i).c_str());
        m_listIndices[static_cast<std::size_t>(i)] = GetParameterDatatype<IInt>(Indexed("list_index_", i).c_str());
    }
    for (std::int32_t j = 0; j < m_columns; ++j)
        m_columnIndices[static_cast<std::size_t>(j)] = GetParameterDatatype<IInt>(Indexed("col_index_", j).c_str());
}

void CParseMultilineString::OnChangedParameter(const std::string& id)
{
    if (IsRunning())
        return;
    if (id == "num_list") {
        const std::int32_t n = m_listsParameter->GetValue();
        const std::int32_t m = m_listCount;
        if (n > m) {
            m_lists.resize(static_cast<std::size_t>(n), nullptr);
            m_listIndices.resize(static_cast<std::size_t>(n), nullptr);
            for (std::int32_t i = m; i < n; ++i)
                DeclareList(i);
        }
        for (std::int32_t i = m - 1; i >= n; --i) {
            m_lists.pop_back();
            m_listIndices.pop_back();
            Signature().RemoveOutput(Indexed("list_string_", i).c_str());
            RemoveParameter(Indexed("list_index_", i).c_str());
        }
        m_listCount = n;
        FireSignatureChanged();
    } else if (id == "num_columns") {
        const std::int32_t n = m_columnsParameter->GetValue();
        const std::int32_t m = m_columns;
        for (std::int32_t j = m - 1; j >= n; --j) {
            m_columnIndices.pop_back();
            RemoveParameter(Indexed("col_index_", j).c_str());
        }
        if (n > m) {
            m_columnIndices.resize(static_cast<std::size_t>(n), nullptr);
            for (std::int32_t j = m; j < n; ++j)
                DeclareColumn(j);
        }
        m_columns = n;
        FireSignatureChanged();
    }
}

template <class F>
bool CParseMultilineString::GuardDebug(F&& hook)
{
    try {
        return hook();
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_DEBUG, e.GetDescription());
        return false;
    }
}

bool CParseMultilineString::OnInit()
{
    return GuardDebug([&] {
        m_input = GetInputDatatype<IString>("input_matrix");
        IDatatype* matrix = GetOutputSignature("output_matrix")->GetDatatype();
        m_matrixDatatype = matrix;
        m_matrix = interface_cast<IMatrix<double>>(matrix);
        m_rows = m_rowsParameter->GetValue();
        m_columns = m_columnsParameter->GetValue();
        m_listCount = m_listsParameter->GetValue();
        const counted<IDoubleMatrixInitInfo> size = NewInitInfo<IDoubleMatrixInitInfo>("double-matrix");
        size->rows = m_rows;
        size->columns = m_columns;
        matrix->Done();
        matrix->Init(size.get());
        const counted<IListInitInfo> items = StringListInitInfo();
        m_lists.assign(static_cast<std::size_t>(m_listCount), nullptr);
        for (std::int32_t i = 0; i < m_listCount; ++i) {
            IList* list = GetOutputDatatype<IList>(Indexed("list_string_", i).c_str());
            list->Done();
            list->Init(items.get());
            m_lists[static_cast<std::size_t>(i)] = list;
        }
        return true;
    });
}

bool CParseMultilineString::OnExecute()
{
    return GuardDebug([&] {
        const std::string text = m_input->GetValue();
        const std::vector<std::vector<std::string_view>> table = SplitTable(text);
        const double outOfBound = m_outOfBound->GetValue();
        const auto lineCount = static_cast<std::int64_t>(table.size());
        for (std::int32_t c = 0; c < m_columns; ++c) {
            const std::int32_t x = m_columnIndices[static_cast<std::size_t>(c)]->GetValue();
            if (x > m_columns - 1)
                continue;
            for (std::int32_t r = 0; r < m_rows; ++r) {
                const bool outside =
                    r >= lineCount || x < 0 || static_cast<std::size_t>(x) >= table[static_cast<std::size_t>(r)].size();
                m_matrix->SetValue(r, c,
                                   outside ? outOfBound
                                           : ReadLeadingNumber(table[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)]));
            }
        }
        Stamp(m_matrixDatatype);
        const counted<IString> label = NewString();
        for (std::int32_t i = 0; i < m_listCount; ++i) {
            IList* list = m_lists[static_cast<std::size_t>(i)];
            list->Clear();
            const std::int32_t y = m_listIndices[static_cast<std::size_t>(i)]->GetValue();
            for (const auto& fields : table) {
                if (y >= 0 && static_cast<std::size_t>(y) < fields.size()) {
                    label->SetValue(std::string(fields[static_cast<std::size_t>(y)]).c_str());
                    list->PushBack(label.get());
                }
                Stamp(list);
            }
        }
        return true;
    });
}

}  // namespace Qev
