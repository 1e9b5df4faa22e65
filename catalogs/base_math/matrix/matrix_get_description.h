#pragma once
// MatrixGetDescription ("matrix_getdescription"): the number of rows, the
// number of columns and the element type of the input matrix, as ints.
//
// Parameters: type (combo Integer, Double; design time only): the input's
//             element type, also the value of the type characteristic
//             description_output_mode (combo Single, Multiple; design time only)
//   Single:   single_information (combo of the three characteristics)
//   Multiple: rows_number, cols_number, type_number (bool switches, design
//             time only; true, true, false)
// Input:      input_matrix (int-matrix or double-matrix)
// Outputs:    Single: output_single_information; Multiple: output_num_rows,
//             output_num_cols, output_matrix_type, each while its switch is on
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixGetDescription final : public math::CMatrixBlock {
public:
    explicit CMatrixGetDescription(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    enum Type : std::int32_t { kInteger = 0, kDouble = 1 };
    enum Mode : std::int32_t { kSingle = 0, kMultiple = 1 };
    static constexpr int kCharacteristics = 3;

    void SetInput(const char* classID);
    void Rebuild(std::int32_t mode);
    void RegisterCharacteristicOutput(int index);
    void TakeSwitches();

    IInt* m_type = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_information = nullptr;
    IBool* m_switches[kCharacteristics] = {};
    // Taken in Init.
    IDatatype* m_input = nullptr;
    std::int32_t m_inputType = kInteger;
    std::int32_t m_outputMode = kSingle;
    IInt* m_singleOutput = nullptr;
    IInt* m_outputs[kCharacteristics] = {};
};

}  // namespace Qev
