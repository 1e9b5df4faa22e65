#include "catalogs/machine_learning/svm/svm_library.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>

#include "common/files/files.h"
#include "sdk/block_limits.h"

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
    return tqc::ReplaceFileThrough(path.c_str(), [&](const CTQString& temporary) {
        return svm_save_model(temporary.GetString(), &model) == 0;
    });
}

namespace {

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// A number as LIBSVM's strtod reads it, finite.
bool FiniteNumber(std::string_view word, double& value)
{
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() && std::isfinite(value);
}

bool WholeNumber(std::string_view word, long long& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data() + (!word.empty() && word[0] == '+' ? 1 : 0), end, value);
    return !word.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string CheckModelText(const std::string& text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    long long classes = 0, total = -1;
    std::size_t rho = 0, probA = 0, probB = 0, labels = 0;
    std::vector<long long> counts;
    bool precomputed = false;
    std::size_t line = 0;
    for (;; ++line) {
        if (line == lines.size())
            return "the file ends before its support vectors (no line \"SV\")";
        const std::vector<std::string_view> words = Words(lines[line]);
        if (words.empty())
            return "line " + std::to_string(line + 1) + " is empty";
        const std::string_view key = words[0];
        const auto numbers = [&](std::size_t& count) {
            double value = 0;
            for (std::size_t i = 1; i < words.size(); ++i)
                if (!FiniteNumber(words[i], value))
                    return false;
            count = words.size() - 1;
            return true;
        };
        long long whole = 0;
        double real = 0;
        bool good = true;
        if (key == "SV") {
            break;
        } else if (key == "svm_type") {
            good = words.size() == 2;
        } else if (key == "kernel_type") {
            good = words.size() == 2;
            precomputed = good && words[1] == "precomputed";
        } else if (key == "degree" || key == "gamma" || key == "coef0") {
            good = words.size() == 2 && FiniteNumber(words[1], real);
        } else if (key == "nr_class") {
            good = words.size() == 2 && WholeNumber(words[1], classes) && classes >= 2 &&
                   classes <= limits::kMaxDeclaredPins;
        } else if (key == "total_sv") {
            good = words.size() == 2 && WholeNumber(words[1], total) && total >= 0;
        } else if (key == "rho") {
            good = numbers(rho);
        } else if (key == "probA") {
            good = numbers(probA);
        } else if (key == "probB") {
            good = numbers(probB);
        } else if (key == "label") {
            good = numbers(labels);
        } else if (key == "nr_sv") {
            counts.clear();
            for (std::size_t i = 1; good && i < words.size(); ++i)
                good = WholeNumber(words[i], whole) && whole >= 0 && (counts.push_back(whole), true);
        } else {
            return "line " + std::to_string(line + 1) + " is no line of a model file: \"" + std::string(key) + "\"";
        }
        if (!good)
            return "line " + std::to_string(line + 1) + " (\"" + std::string(key) + "\") holds an unusable value";
    }
    if (classes < 2)
        return "the file gives no class count of 2 to " + std::to_string(limits::kMaxDeclaredPins) + " (\"nr_class\")";
    if (total < 0)
        return "the file gives no support vector count (\"total_sv\")";
    const auto pairs = static_cast<std::size_t>(classes * (classes - 1) / 2);
    if (rho != pairs)
        return "\"rho\" holds " + std::to_string(rho) + " values for " + std::to_string(pairs) + " pairs of classes";
    if ((probA && probA != pairs) || (probB && probB != pairs))
        return "\"probA\" or \"probB\" holds another number of values than there are pairs of classes";
    if (labels && labels != static_cast<std::size_t>(classes))
        return "\"label\" holds " + std::to_string(labels) + " labels for " + std::to_string(classes) + " classes";
    if (!counts.empty()) {
        long long sum = 0;
        for (const long long count : counts)
            sum += count;
        if (counts.size() != static_cast<std::size_t>(classes) || sum != total)
            return "\"nr_sv\" does not count the " + std::to_string(total) + " support vectors of the " +
                   std::to_string(classes) + " classes";
    }
    // The support vectors: exactly total_sv lines, then nothing but blank ends.
    std::size_t vectors = 0;
    for (++line; line < lines.size(); ++line) {
        const std::vector<std::string_view> words = Words(lines[line]);
        if (words.empty()) {
            if (line + 1 == lines.size())
                break;
            return "support vector line " + std::to_string(line + 1) + " is empty";
        }
        if (static_cast<long long>(++vectors) > total)
            return "the file holds more support vectors than the " + std::to_string(total) + " of \"total_sv\"";
        if (words.size() < static_cast<std::size_t>(classes - 1))
            return "support vector line " + std::to_string(line + 1) + " holds fewer than " +
                   std::to_string(classes - 1) + " coefficients";
        double value = 0;
        long long previous = precomputed ? -1 : 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i < static_cast<std::size_t>(classes - 1)) {
                if (!FiniteNumber(words[i], value))
                    return "support vector line " + std::to_string(line + 1) + " holds an unusable coefficient";
                continue;
            }
            const std::size_t colon = words[i].find(':');
            long long index = 0;
            if (colon == std::string_view::npos || !WholeNumber(words[i].substr(0, colon), index) ||
                index <= previous || index > std::numeric_limits<int>::max() ||
                !FiniteNumber(words[i].substr(colon + 1), value))
                return "support vector line " + std::to_string(line + 1) + " holds an unusable feature \"" +
                       std::string(words[i]) + "\"";
            previous = index;
        }
    }
    if (static_cast<long long>(vectors) != total)
        return "the file holds " + std::to_string(vectors) + " support vectors, not the " + std::to_string(total) +
               " of \"total_sv\"";
    return {};
}

Model LoadModel(const std::string& path, std::string& refusal)
{
    std::string text;
    if (!tqc::ReadRegularFile(path.c_str(), text, limits::kMaxBufferBytes)) {
        refusal = tqc::RegularFileRefusal(path);
        return {};
    }
    if (refusal = CheckModelText(text); !refusal.empty()) {
        refusal = "\"" + path + "\" is no model file LIBSVM reads whole: " + refusal;
        return {};
    }
    const std::lock_guard<std::mutex> lock(ModelFileLock());
    Model model(svm_load_model(path.c_str()));
    if (!model)
        refusal = "LIBSVM cannot read the model file \"" + path + "\"";
    return model;
}

ProgressToLog::ProgressToLog(std::FILE* log) : m_previous(t_progressLog)
{
    InstallPrintHook();
    t_progressLog = log;
}

ProgressToLog::~ProgressToLog() { t_progressLog = m_previous; }

}  // namespace Qev::ml
