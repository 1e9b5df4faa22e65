#pragma once
// Standardize ("Standardize2"): standardises each feature vector against a
// training set read from a matrix text file (see standardize.h for the
// step), its significant digits, when rounding, from a second file of the
// same size. "Reload" reads both files again while the patch runs; a file
// that does not read keeps the old data.
//
// Matrix text files: one instance a line, values apart by blanks or tabs, an
// optional "RxC" size line first; empty lines and lines that begin with "//",
// "#" or ";" are skipped, a UTF-8 signature too, other Unicode signatures
// refuse the file; CR LF or LF line ends; numbers in the C locale. A line
// holding letters (a "nan", a word) or bytes beyond ASCII is skipped with a
// warning that counts such lines and names the first.
//
// Inputs:     InFeatureVector (double-matrix 1 x c; a new value activates),
//             SdFeatureVector (int-matrix 1 x c; while rounding)
// Output:     OutFeatureVector (double-matrix 1 x c)
// Parameters: Reload (trigger, while running), Mode (round to significant
//             digits, false; design time), TrainingSetFile (text file),
//             SdTrainingSetFile (text file; while rounding). While running, a
//             file name that cannot be opened is refused.
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/base_math/matrix/matrix_text_file.h"
#include "catalogs/machine_learning/tools/standardize.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class CStandardize2Impl final : public ml::CStandardizeBlock {
public:
    explicit CStandardize2Impl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The file read as a matrix text file, the lines it skips reported; a
    // file that cannot be read has no matrix (rows and columns 0). Refused
    // encodings and bad rows throw.
    math::ParsedMatrixFile ReadMatrix(const std::string& name, bool& opened);
    // The matrix of the file into a new double matrix (the training set) or
    // int matrix (its digits); false with the messages posted.
    bool LoadAtInit(const std::string& name, bool digits, const char* readError, counted<IDatatype>& loaded);
    // The matrix of the file for a reload, or null with the message posted
    // (a file that cannot be read has no matrix).
    counted<IDatatype> ReadForReload(const std::string& name, bool digits);
    void ReloadTraining();
    void ReloadDigits();

    IString* m_trainingFile = nullptr;
    IString* m_digitsFile = nullptr;

    // From Init to Done, taken by the activations and the reloads in turn.
    std::mutex m_lock;
    counted<IDatatype> m_training;
    counted<IDatatype> m_digits;
    std::int32_t m_rows = 0;
    bool m_reloaded = false;
};

}  // namespace Qev
