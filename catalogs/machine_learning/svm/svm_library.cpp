#include "catalogs/machine_learning/svm/svm_library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <mutex>
#include <new>

namespace Qev::ml {

namespace {

// The log of the training that runs on this thread.
thread_local std::FILE* t_progressLog = nullptr;

void PrintToLog(const char* text)
{
    if (t_progressLog && text)
        std::fputs(text, t_progressLog);
}

// LIBSVM's hook is one for the process: set once, before any training.
void InstallPrintHook()
{
    static std::once_flag installed;
    std::call_once(installed, [] { svm_set_print_string_function(&PrintToLog); });
}

// LIBSVM sets the process's locale around reading and writing model files.
std::mutex& ModelFileLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

void TrainingRows::append(TrainingRows& other)
{
    rows.insert(rows.end(), std::make_move_iterator(other.rows.begin()), std::make_move_iterator(other.rows.end()));
    labels.insert(labels.end(), other.labels.begin(), other.labels.end());
    other.clear();
}

void FeatureRanges::take(int feature, double x)
{
    const auto j = static_cast<std::size_t>(feature - 1);
    if (first) {
        minimum[j] = x;
        maximum[j] = x;
    } else if (x < minimum[j]) {
        minimum[j] = x;
    } else if (x > maximum[j]) {
        maximum[j] = x;
    }
}

NodeArray MakeNodes(const double* row, int columns, int& largestIndex, FeatureRanges* ranges)
{
    NodeArray nodes(new (std::nothrow) svm_node[static_cast<std::size_t>(columns) + 1]);
    if (!nodes)
        return nodes;
    int used = 0;
    for (int j = 1; j < columns; ++j) {
        const double x = row[j];
        if (x != 0.0) {
            nodes[static_cast<std::size_t>(used++)] = {j, x};
            if (j > largestIndex)
                largestIndex = j;
        }
        if (ranges)
            ranges->take(j, x);
    }
    nodes[static_cast<std::size_t>(used)] = {-1, 0.0};
    if (ranges)
        ranges->first = false;
    return nodes;
}

bool AllFinite(const double* values, int count)
{
    return std::all_of(values, values + count, [](double x) { return std::isfinite(x); });
}

void FillFeatureNodes(const double* row, int columns, svm_node* nodes)
{
    int used = 0;
    for (int j = 0; j < columns; ++j)
        if (row[j] != 0.0)
            nodes[used++] = {j + 1, row[j]};
    nodes[used] = {-1, 0.0};
}

namespace {

// "%g" of the C locale: six significant digits, trailing zeros dropped.
void AppendNumber(double value, std::string& text)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, written.ptr);
}

}  // namespace

void AppendDataFileLine(const double* row, int columns, std::string& text)
{
    AppendNumber(row[0], text);
    text += ' ';
    for (int j = 1; j < columns; ++j) {
        if (row[j] == 0.0)
            continue;
        text += std::to_string(j);
        text += ':';
        AppendNumber(row[j], text);
        text += ' ';
    }
    text += '\n';
}

double ScaleValue(const FeatureRanges& ranges, int feature, double x, double lower, double upper)
{
    const auto j = static_cast<std::size_t>(feature - 1);
    const double span = ranges.maximum[j] - ranges.minimum[j];
    if (span == 0.0)
        return lower;
    return lower + (upper - lower) * (x - ranges.minimum[j]) / span;
}

NodeArray ScaledNodes(const svm_node* nodes, const FeatureRanges& ranges, double lower, double upper)
{
    std::size_t count = 0;
    while (nodes[count].index != -1)
        ++count;
    NodeArray scaled(new (std::nothrow) svm_node[count + 1]);
    if (!scaled)
        return scaled;
    for (std::size_t i = 0; i < count; ++i)
        scaled[i] = {nodes[i].index, ScaleValue(ranges, nodes[i].index, nodes[i].value, lower, upper)};
    scaled[count] = {-1, 0.0};
    return scaled;
}

double EffectiveGamma(double gamma, int largestIndex)
{
    if (gamma != 0.0)
        return gamma;
    return largestIndex > 0 ? 1.0 / largestIndex : 1.0;
}

std::string CheckParameters(const svm_problem& problem, const svm_parameter& parameters)
{
    const char* refusal = svm_check_parameter(&problem, &parameters);
    return refusal ? refusal : "";
}

bool SaveModel(const std::string& path, const svm_model& model)
{
    const std::lock_guard<std::mutex> lock(ModelFileLock());
    return svm_save_model(path.c_str(), &model) == 0;
}

Model LoadModel(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(ModelFileLock());
    return Model(svm_load_model(path.c_str()));
}

ProgressToLog::ProgressToLog(std::FILE* log) : m_previous(t_progressLog)
{
    InstallPrintHook();
    t_progressLog = log;
}

ProgressToLog::~ProgressToLog() { t_progressLog = m_previous; }

}  // namespace Qev::ml
