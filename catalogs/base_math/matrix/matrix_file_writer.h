#pragma once
// WriteMatrixToFile - double ("doublematrix_to_file") and - int
// ("intmatrix_to_file"): write the matrix at the input to a text file each
// time it changes, replacing the file's content (the matrix text file of
// matrix_text_file.h: a size line, then one line per row, CR LF line ends).
//
// Parameter: filename (file name, save mode; empty: nothing is written)
// Input:     value (double-matrix or int-matrix, required)
//
// The size line gives the matrix's size at the moment it is written, so a
// matrix re-initialised upstream still gives a file that reads back.
#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

template <class T>
class CMatrixToFileImpl : public CCatalogBlock {
public:
    explicit CMatrixToFileImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override { m_fileName = nullptr; }
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override
    {
        m_input = nullptr;
        m_matrix = nullptr;
    }

private:
    // Writes the input to the file named; a logic exception "Failed to open
    // file" when it cannot be written.
    void WriteMatrixFile();

    IString* m_fileName = nullptr;
    IDatatype* m_input = nullptr;
    IMatrix<T>* m_matrix = nullptr;
};

class CDoubleMatrixToFileImpl final : public CMatrixToFileImpl<double> {
public:
    using CMatrixToFileImpl::CMatrixToFileImpl;
};
class CIntMatrixToFileImpl final : public CMatrixToFileImpl<int> {
public:
    using CMatrixToFileImpl::CMatrixToFileImpl;
};

}  // namespace Qev
