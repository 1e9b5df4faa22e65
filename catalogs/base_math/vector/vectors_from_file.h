#pragma once
// ReadVectorsFromFile - int ("vector_from_file_int") and - double
// ("vector_from_file_double"): at each new row number on the input, that row
// of a vectors file (vectors_file.h) as a 1 x size matrix. Row numbers outside
// the file wrap (Loop), are clamped (Saturate) or give nothing (No output).
// The file is opened and indexed at Init in Auto size mode, at the first
// activation in Custom mode, and again after a failed open.
//
// Input:      input (int: the zero-based row)
// Outputs:    output (int-matrix or double-matrix, 1 x size)
//             num_rows (int: the file's rows; while enable_num_rows_output)
// Parameters: filename (string), out_of_bounds_mode (combo Loop, Saturate,
//             No output), vectors_size_mode (combo Auto, Custom; design time
//             only), custom_vector_size (>= 1; 1; in Custom mode),
//             enable_num_rows_output (false; design time only)
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"
#include "catalogs/base_math/vector/vectors_file.h"
#include "kernel/patch/counted.h"

namespace Qev {

template <class T, class M, class MI>
class CVectorsFromFileImpl final : public CCatalogBlock {
public:
    explicit CVectorsFromFileImpl(const OBJECT_CREATIONCTX* context);

    enum OutOfBounds : std::int32_t { kLoop = 0, kSaturate = 1, kNoOutput = 2 };
    enum SizeMode : std::int32_t { kAuto = 0, kCustom = 1 };

    // The row that row number r of a file of n rows stands for; -1 for none.
    static std::int64_t RowFor(std::int64_t r, std::int64_t n, std::int32_t mode);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void OpenFile();
    void DeclareCustomSize();
    void DeclareRowCount();

    IString* m_fileName = nullptr;
    IInt* m_sizeMode = nullptr;
    IInt* m_customSize = nullptr;
    IInt* m_outOfBounds = nullptr;
    IBool* m_enableRowCount = nullptr;
    IInt* m_input = nullptr;
    M* m_output = nullptr;
    IInt* m_rowCount = nullptr;
    counted<MI> m_initInfo;
    math::VectorsFile m_file;
    std::int32_t m_size = 0;
};

extern template class CVectorsFromFileImpl<int, IIntMatrix, IIntMatrixInitInfo>;
extern template class CVectorsFromFileImpl<double, IDoubleMatrix, IDoubleMatrixInitInfo>;

}  // namespace Qev
