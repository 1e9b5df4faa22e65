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
//
// The file holds whole rows only, whatever befalls the writing (a recording,
// recording_file.h): in Append mode the rows go to the end of the file, and
// a write the system refuses cuts it back to its last whole row; in
// Overwrite mode each matrix is a take of its own, written beside an
// existing file and put in its place once whole, so that the file holds the
// latest whole matrix and an earlier file stays until a first one is. A
// refused write is told once, with the file and the reason, and ends the
// writing until the file or the mode changes. The file's name is held from
// Init to Done: a second block of the process given it is refused at its
// Init, naming the first.
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/machine_learning/common/ml_block.h"
#include "common/files/recording_file.h"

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
    // Opens the file in the mode of SaveMode (the open one closed first): to
    // append to, or for the next matrix's take.
    bool Open(const std::string& name);
    void Close();
    // Ends the take in hand and tells what became of it.
    void EndTake();

    IString* m_fileName = nullptr;
    IInt* m_saveMode = nullptr;
    IDatatype* m_input = nullptr;

    // The file is written by the activations and reopened by parameter
    // changes: they take turns.
    std::mutex m_fileLock;
    tqc::RecordingFile m_file;
    tqc::RecordingName m_name;
    std::string m_openName;     // empty: nothing is written
    std::string m_ownerName;    // the block's, for the name it holds
    std::string m_openFailure;  // why the last Open failed, when the file is there
    bool m_overwrite = false;   // the mode of the file open
    bool m_refused = false;     // a write was refused: nothing more is written
    bool m_initialised = false;
};

}  // namespace Qev
