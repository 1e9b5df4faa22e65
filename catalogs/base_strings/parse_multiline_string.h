#pragma once
// ParseMatrixFromMultilineString ("parse_multiline_string"): reads a
// multi-line text as a table, lines as rows and space-separated fields as
// columns; chosen fields go into a matrix of doubles, others into lists of
// strings (labels).
//
// Input:      input_matrix (string)
// Outputs:    output_matrix (double-matrix); list_string_NN (list of strings), one per label list
// Parameters: num_rows, num_columns (int >= 1, default 2), out_of_bound_value
//             (double, default 0), num_list (int >= 0, default 1), all design
//             time only; list_index_NN (default: columns + NN) and
//             col_index_NN (default NN), NN two or more digits from 00
//
// Lines end at each line feed (a carriage return stays in its line); empty
// lines at the end are dropped; fields are separated by single spaces. Numbers
// are read as the C library reads them, always with the dot as decimal point.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/base_strings/strings_block.h"
#include "qev/IList.h"
#include "qev/IMatrix.h"

namespace Qev {

namespace strings {
// The lines of a text, trailing empty lines dropped, each cut into its fields.
std::vector<std::vector<std::string_view>> SplitTable(std::string_view text);
// The number at the start of a field, as atof reads it in the C locale (0 when none).
double ReadLeadingNumber(std::string_view field);
}  // namespace strings

class CParseMultilineString final : public strings::CStringsBlock {
public:
    explicit CParseMultilineString(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    static constexpr std::int32_t kDefaultRows = 2;
    static constexpr std::int32_t kDefaultColumns = 2;
    static constexpr double kDefaultOutOfBound = 0.0;
    static constexpr std::int32_t kDefaultLists = 1;
    static constexpr std::int32_t kMatrixGroup = 1;
    static constexpr std::int32_t kListGroup = 2;

    void DeclareList(std::int32_t i);
    void DeclareColumn(std::int32_t j);
    // Reports an exception of the kernel family as a debug message; false.
    template <class F>
    bool GuardDebug(F&& hook);

    IString* m_input = nullptr;
    IDatatype* m_matrixDatatype = nullptr;
    IMatrix<double>* m_matrix = nullptr;
    std::vector<IList*> m_lists;
    IInt* m_rowsParameter = nullptr;
    IInt* m_columnsParameter = nullptr;
    IDouble* m_outOfBound = nullptr;
    IInt* m_listsParameter = nullptr;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_listCount = 0;
    std::vector<IInt*> m_listIndices;
    std::vector<IInt*> m_columnIndices;
};

}  // namespace Qev
