#pragma once
// ReadMatrixFromFile - double ("doublematrix_from_file") and - int
// ("intmatrix_from_file"): load a matrix from a text file (matrix_text_file.h)
// and present it at the output. The output's size is fixed at Init, from the
// file (size mode Auto) or from two parameters (Custom); the values are read
// at the first activation after Init, and again when "filename" changes or
// "reload" fires. A file of another size is refused until the next Init.
//
// Parameters: filename (file name, open mode)
//             matrixfromfile_sizemode (combo Auto, Custom; design time only)
//             matrixfromfile_rows, matrixfromfile_columns (Custom only; >= 1, 10)
//             reload (trigger, run time)
// Output:     value (double-matrix or int-matrix)
//
// A file that the parser refuses is tried again at each activation (patch
// start, clock ticks, a change) until it reads; its failure is posted once
// for as long as the text and the file stay the same.
#include <atomic>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"
#include "catalogs/base_math/matrix/matrix_text_file.h"

namespace Qev {

template <class M, class I>
class CMatrixFromFileImpl final : public CCatalogBlock {
public:
    explicit CMatrixFromFileImpl(const OBJECT_CREATIONCTX* context);

    enum SizeMode : std::int32_t { kAuto = 0, kCustom = 1 };
    static constexpr std::int32_t kDefaultCustomSize = 10;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override { m_output = nullptr; }

private:
    void DeclareCustomSize();
    // The file's bytes; false after posting why there are none.
    bool ReadFile(const std::string& name, std::string& bytes);
    // Posts a parse failure unless the same text was posted for the same file
    // content.
    void ReportParseFailure(const std::string& text, const std::string& bytes);

    IString* m_fileName = nullptr;
    IDatatype* m_output = nullptr;
    counted<I> m_initInfo;
    IInt* m_sizeMode = nullptr;
    std::atomic<bool> m_reloadPending = false;
    std::string m_reportedFailure;  // the failure posted last, with the content that gave it
};

}  // namespace Qev
