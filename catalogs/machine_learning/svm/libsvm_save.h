#pragma once
// LibSVM Save ("LibSVMSave"): writes each input matrix into a LIBSVM data
// file, one line a row: column 0 as the label, then "index:value " for every
// non-zero column from 1 on (numbers as "%g" of the C locale writes them).
// In "Overwrite" mode the file holds the latest matrix alone, in "Append"
// mode every matrix after the earlier ones.
//
// Input:      InputMatrix (double-matrix, required; a new value activates)
// Parameters: FileName (save dialog), SaveMode (Append, Overwrite)
//
// A new FileName that cannot be opened while the block runs keeps the old
// file (and shows its name again). Only a regular file is written: a FIFO is
// not waited on (Init fails at once, with the reason), a folder or a device
// is refused.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "catalogs/machine_learning/common/ml_block.h"

namespace Qev {

namespace libsvm_save_defaults {
inline constexpr const char* kFileName = "MyLibSVMFile.txt";
inline constexpr std::int32_t kAppend = 0;
inline constexpr std::int32_t kOverwrite = 1;
inline constexpr std::int32_t kSaveMode = kOverwrite;
}  // namespace libsvm_save_defaults

class CLibSVMSave final : public ml::CMachineLearningBlock {
public:
    explicit CLibSVMSave(const OBJECT_CREATIONCTX* context);
    ~CLibSVMSave() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Opens the file in the mode of SaveMode (the open one closed first).
    bool Open(const std::string& name);
    void Close();

    IString* m_fileName = nullptr;
    IInt* m_saveMode = nullptr;
    IDatatype* m_input = nullptr;

    // The file is written by the activations and reopened by parameter
    // changes: they take turns.
    std::mutex m_fileLock;
    std::FILE* m_file = nullptr;
    std::string m_openName;
    std::string m_openFailure;  // why the last Open failed, when the file is there
    bool m_initialised = false;
};

}  // namespace Qev
