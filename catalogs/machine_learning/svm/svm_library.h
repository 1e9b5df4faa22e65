#pragma once
// The module's use of LIBSVM, in one place for its SVM blocks: training rows
// as LIBSVM node arrays, the scaling of features, the routing of LIBSVM's
// progress text, and the model file calls that LIBSVM runs under the C locale.
//
// LIBSVM has one print hook for the whole process and switches the locale of
// the whole process while it reads or writes a model file. The hook is set
// once and writes to the log that the calling thread has opened (each training
// runs on a thread of its own, so trainings of several blocks at once keep
// their texts apart); the model file calls of every block of the process take
// one lock.
#include <libsvm/svm.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Qev::ml {

// A node array: (index, value) entries ended by index -1.
using NodeArray = std::unique_ptr<svm_node[]>;

// Labelled rows, as LIBSVM trains on them.
struct TrainingRows {
    std::vector<NodeArray> rows;
    std::vector<double> labels;

    std::size_t size() const { return rows.size(); }
    void clear()
    {
        rows.clear();
        labels.clear();
    }
    void reserve(std::size_t count)
    {
        rows.reserve(count);
        labels.reserve(count);
    }
    // Takes every row of `other` (left empty) after its own.
    void append(TrainingRows& other);
};

// The per-feature minimum and maximum of the rows seen, feature j at j - 1.
struct FeatureRanges {
    std::vector<double> minimum;
    std::vector<double> maximum;
    bool first = true;  // the next row starts the ranges afresh

    void resize(std::size_t features)
    {
        minimum.assign(features, 0.0);
        maximum.assign(features, 0.0);
        first = true;
    }
    // Takes value x of feature j (1-based), zeros included.
    void take(int feature, double x);
};

// The node array of one row of `columns` values (column 0 the label, left
// out): non-zero features only, `largestIndex` raised to the largest index
// written, `ranges` (when given) updated with every feature; null when the
// memory cannot be had.
NodeArray MakeNodes(const double* row, int columns, int& largestIndex, FeatureRanges* ranges);

// Whether the `count` values are all finite numbers (no NaN, no infinity).
bool AllFinite(const double* values, int count);

// The nodes of a feature vector without a label column (column j is the
// feature of index j + 1) into `nodes`, which holds columns + 1 entries:
// non-zero values only, then the terminator.
void FillFeatureNodes(const double* row, int columns, svm_node* nodes);

// One line of a LIBSVM data file: column 0 as the label, then "index:value "
// for each non-zero column 1 to columns - 1, then the line end; numbers as
// "%g" writes them in the C locale, whatever the process's locale.
void AppendDataFileLine(const double* row, int columns, std::string& text);

// The value x of feature i (1-based) brought into [lower, upper] by the
// ranges; a feature whose minimum equals its maximum goes to lower.
double ScaleValue(const FeatureRanges& ranges, int feature, double x, double lower, double upper);

// A copy of the node array with every value scaled; null when the memory
// cannot be had.
NodeArray ScaledNodes(const svm_node* nodes, const FeatureRanges& ranges, double lower, double upper);

// The gamma of a training: the parameter, or when it is 0 one over the
// largest feature index seen (1 when none was seen).
double EffectiveGamma(double gamma, int largestIndex);

// LIBSVM's text for parameters it refuses on that problem; empty when it
// accepts them.
std::string CheckParameters(const svm_problem& problem, const svm_parameter& parameters);

struct ModelDeleter {
    void operator()(svm_model* model) const { svm_free_and_destroy_model(&model); }
};
using Model = std::unique_ptr<svm_model, ModelDeleter>;
// A model that predictions share: one that is replaced lives on until the
// last prediction with it has ended.
using SharedModel = std::shared_ptr<const svm_model>;

// svm_save_model under the process's model-file lock, into a file beside the
// path that takes its place once written whole (a failed save leaves the old
// file as it was).
bool SaveModel(const std::string& path, const svm_model& model);
// svm_load_model under the process's model-file lock, once the file is found
// to be a model LIBSVM reads whole (CheckModelText); null otherwise, with the
// reason in `refusal` (empty when the file does not exist). The file must be
// a regular file (a FIFO is not waited on), no larger than the largest buffer
// of sdk/block_limits.h.
Model LoadModel(const std::string& path, std::string& refusal);
// Why the text is no model file that LIBSVM reads whole, or an empty text:
// every header line one LIBSVM knows, with numbers where it reads numbers; at
// least two classes, the rho, label, probA, probB and nr_sv lists of the
// lengths the class count gives, nr_sv adding up to total_sv; and after "SV"
// exactly total_sv lines, each of nr_class - 1 coefficients and then
// "index:value" features of ascending indices, every number finite.
std::string CheckModelText(const std::string& text);

// While alive, LIBSVM's text printed on this thread goes to `log` (null: it
// is dropped); afterwards it is dropped again.
class ProgressToLog {
public:
    explicit ProgressToLog(std::FILE* log);
    ~ProgressToLog();
    ProgressToLog(const ProgressToLog&) = delete;
    ProgressToLog& operator=(const ProgressToLog&) = delete;

private:
    std::FILE* m_previous;
};

}  // namespace Qev::ml
