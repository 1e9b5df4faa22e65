#pragma once
// SVM Train ("SVMTrain"): collects labelled feature vectors, the rows of the
// input matrix (column 0 the label, columns 1 to n-1 the features), and trains
// a support-vector machine on them with LIBSVM on a worker thread of its own
// ("SVM Train"). Each trained model is written to the model file; the next
// activation gives TrainedFlag 1 (0 on every other one) and, while the block
// scales the features into [LowerBound, UpperBound], the range of each
// feature (row j-1: minimum, maximum of feature j).
//
// Input:      InputMatrix (double-matrix, required; a new value activates)
// Outputs:    TrainedFlag (int), Ranges (double-matrix, while ScaleValues)
// Parameters: SVMType (C-SVC, Nu-SVC, One-class SVM, Epsilon-SVR, Nu-SVR),
//             KernelType (Linear, Polynomial, Radial Basis Function, Sigmoid),
//             Degree, Gamma (0: one over the largest feature index), Coeff0,
//             Epsilon, CacheSize, C, Nu, p, Shrinking, Probability,
//             ModelFileName, TrainModel (trigger), TrainingMode (Incremental:
//             every training on all rows so far; One shot: on the rows since
//             the last model), EnableMaxSize and MaxSize (a training forced
//             when the set has MaxSize rows), EnableLog and LogFileName (the
//             start of each training and LIBSVM's progress text), ScaleValues,
//             LowerBound, UpperBound.
//
// A training holds the block's data lock for its whole run: an activation that
// comes meanwhile waits, and its rows are taken when the training has ended.
// Parameters that LIBSVM refuses and an empty training set are reported and
// train nothing. A row holding a label or a feature that is not a finite
// number is refused with an error and not collected; a forced training
// follows only an activation that collected rows.
#include <libsvm/svm.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "catalogs/machine_learning/common/ml_block.h"
#include "catalogs/machine_learning/svm/svm_library.h"
#include "common/threads/worker_thread.h"

namespace Qev {

namespace svm_train_defaults {
inline constexpr std::int32_t kSvmType = 0;     // C-SVC
inline constexpr std::int32_t kKernelType = 2;  // Radial Basis Function
inline constexpr double kDegree = 3.0;
inline constexpr double kGamma = 0.0;
inline constexpr double kCoeff0 = 0.0;
inline constexpr double kEpsilon = 0.001;
inline constexpr double kCacheSize = 40.0;
inline constexpr double kC = 1.0;
inline constexpr double kNu = 0.5;
inline constexpr double kP = 0.1;
inline constexpr bool kShrinking = true;
inline constexpr bool kProbability = false;
inline constexpr const char* kModelFileName = "MyModel.txt";
inline constexpr std::int32_t kTrainingMode = 0;  // Incremental
inline constexpr bool kEnableMaxSize = true;
inline constexpr std::int32_t kMaxSize = 500;
inline constexpr bool kEnableLog = true;
inline constexpr const char* kLogFileName = "MyLogFile.txt";
inline constexpr bool kScaleValues = true;
inline constexpr double kLowerBound = -1.0;
inline constexpr double kUpperBound = 1.0;
// The rows reserved when the size limit is off.
inline constexpr std::int32_t kReservedRows = 500;
}  // namespace svm_train_defaults

// The LIBSVM constants of the SVMType and KernelType items (C-SVC and RBF for
// any other value).
int SvmTypeOf(std::int32_t item);
int KernelTypeOf(std::int32_t item);

class CSVMTrain final : public ml::CMachineLearningBlock {
public:
    explicit CSVMTrain(const OBJECT_CREATIONCTX* context);
    ~CSVMTrain() override;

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
    // What one training reads of the parameters, taken when it is asked for.
    struct Settings {
        svm_parameter parameters{};
        std::string modelFile;
        bool oneShot = false;
        bool scale = false;
        double lower = 0.0;
        double upper = 0.0;
    };

    void BindParameters();
    void DeclareRanges(bool scale);
    void ApplyEnablingRules(const std::string& id);
    // The input's rows taken into the receiving lists; the number taken.
    std::int32_t AddRows();
    void PublishRanges();
    Settings TakeSettings() const;
    // Drops a queued training, waits for a running one, then queues a new one.
    void RequestTraining();
    // The training job, on the worker.
    void Train(const Settings& settings);
    void StopWorker();

    // Parameters.
    IInt* m_svmType = nullptr;
    IInt* m_kernelType = nullptr;
    IDouble* m_degree = nullptr;
    IDouble* m_gamma = nullptr;
    IDouble* m_coeff0 = nullptr;
    IDouble* m_epsilon = nullptr;
    IDouble* m_cacheSize = nullptr;
    IDouble* m_c = nullptr;
    IDouble* m_nu = nullptr;
    IDouble* m_p = nullptr;
    IBool* m_shrinking = nullptr;
    IBool* m_probability = nullptr;
    IString* m_modelFileName = nullptr;
    IInt* m_trainingMode = nullptr;
    IBool* m_enableMaxSize = nullptr;
    IInt* m_maxSize = nullptr;
    IBool* m_enableLog = nullptr;
    IString* m_logFileName = nullptr;
    IBool* m_scaleValues = nullptr;
    IDouble* m_lowerBound = nullptr;
    IDouble* m_upperBound = nullptr;
    int m_libsvmType = C_SVC;
    int m_libsvmKernel = RBF;

    // Pins, from Init to Done.
    IDatatype* m_input = nullptr;
    IInt* m_trainedOutput = nullptr;
    IDatatype* m_rangesOutput = nullptr;
    std::int32_t m_columns = 0;
    TIME m_lastInputTime = 0;
    bool m_seenInput = false;

    // Guarded by m_dataLock.
    std::mutex m_dataLock;
    ml::TrainingRows m_active;
    ml::TrainingRows m_pending;
    ml::TrainingRows* m_receiving = &m_active;
    ml::FeatureRanges m_ranges;
    int m_largestIndex = 0;
    bool m_trained = false;
    std::FILE* m_log = nullptr;
    std::string m_logPath;    // the log's file, as Init opened it
    bool m_logFailed = false;  // a refused write of the log, told once

    // Whether the log took what was written to it; a refused write is told
    // once (with the file and the system's reason), the training going on.
    void CheckLog();

    // Training requests (from the activation and from TrainModel) take turns.
    std::mutex m_requestLock;
    std::unique_ptr<tqc::worker_thread> m_worker;
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> m_queued;
};

}  // namespace Qev
