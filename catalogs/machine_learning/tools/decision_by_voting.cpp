#include "catalogs/machine_learning/tools/decision_by_voting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/graphics/truncation.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = decision_by_voting_defaults;

constexpr const char* kNumberOfAnswersID = "NumberOfAnswers";
constexpr const char* kMaximumDimensionID = "MaximumDimension";
constexpr const char* kAnswersOutput = "OutputAnswers";
constexpr const char* kCertaintyOutput = "AnswerIsSure";

// Greater values first; not-a-number values (each a value of its own) last.
bool Before(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a > b); }

}  // namespace

VoteResult ml::Vote(const std::deque<double>& values, std::int32_t n)
{
    std::vector<std::pair<double, std::int32_t>> counts;
    for (const double value : values) {
        const auto found =
            std::find_if(counts.begin(), counts.end(), [value](const auto& entry) { return entry.first == value; });
        if (found == counts.end())
            counts.emplace_back(value, 1);
        else
            ++found->second;
    }
    std::int32_t highest = 0;
    for (const auto& entry : counts)
        highest = std::max(highest, entry.second);
    std::vector<double> winners;
    for (const auto& entry : counts)
        if (entry.second == highest)
            winners.push_back(entry.first);
    std::sort(winners.begin(), winners.end(), Before);

    VoteResult result;
    const auto answers = static_cast<std::size_t>(std::max(n, 0));
    const std::size_t b = winners.size();
    if (b == 1) {
        result.answers.assign(answers, winners[0]);
        result.certainty = 1.0;
    } else if (b > answers) {
        result.answers.assign(winners.begin(), winners.begin() + static_cast<std::ptrdiff_t>(answers));
        result.certainty = 0.0;
    } else {
        result.answers = winners;
        result.answers.resize(answers, -1.0);
        result.certainty = b ? 1.0 / static_cast<double>(b) : 0.0;
    }
    return result;
}

void CDecisionByVoting::InitSignature()
{
    RegisterResetTrigger();
    pin_info answers(kNumberOfAnswersID);
    answers.name("Number of answers").description("The number of answers that will be retrieved").run_time(false);
    // The answers, an output row of as many as a classifier's classes.
    answers.int_domain(true).lower_bound(1, true);
    answers.bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    RegisterIntParameter(answers, defaults::kNumberOfAnswers);
    RegisterGenerateTrigger(false);
    RegisterMaximumDimension(kMaximumDimensionID, "The maximum lenght of the sequence");
    RegisterSequenceInput();
    RegisterKernelOutput(pin_info(kAnswersOutput).name("OutputAnswers").description("The generated answers"),
                         kDoubleMatrix);
    RegisterKernelOutput(
        pin_info(kCertaintyOutput).name("OutputAnswerIsSure").description("The certainty of the set of given answers"),
        "double");
    BindParameters();
}

void CDecisionByVoting::BindParameters()
{
    GetParameterDatatype<ITrigger>(kResetID);
    GetParameterDatatype<ITrigger>(kGenerateID);
    m_numberOfAnswers = GetParameterDatatype<IInt>(kNumberOfAnswersID);
    m_maximumDimension = GetParameterDatatype<IInt>(kMaximumDimensionID);
}

void CDecisionByVoting::CheckSignature()
{
    BindParameters();
    GetInputSignature(kSequenceInput);
    GetOutputSignature(kAnswersOutput);
    GetOutputSignature(kCertaintyOutput);
    SetActivatingInput(kSequenceInput, true);
}

void CDecisionByVoting::DoneSignature()
{
    m_numberOfAnswers = nullptr;
    m_maximumDimension = nullptr;
}

bool CDecisionByVoting::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>(kSequenceInput);
        m_answers = GetOutputDatatype<IDoubleMatrix>(kAnswersOutput);
        m_certainty = GetOutputDatatype<IDouble>(kCertaintyOutput);
        InitMatrix(m_answers, kDoubleMatrix, 1, m_numberOfAnswers->GetValue());
        StartSequence();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CDecisionByVoting::OnExecute()
{
    try {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (IsNewInput(m_input, false)) {
            Keep(m_input->GetValue(), true, m_maximumDimension->GetValue());
        }
        if (!m_pending || m_sequence.empty())
            return true;
        NotifyDebug("size: %d\n", static_cast<int>(m_sequence.size()));
        NotifyDebug("Labels: ");
        for (const double value : m_sequence)
            NotifyDebug("%d ", detail::TruncateToInt32(value));
        NotifyDebug("\n");
        const VoteResult vote = Vote(m_sequence, m_numberOfAnswers->GetValue());
        IMatrix<double>& answers = MatrixView<double>(m_answers);
        for (std::size_t i = 0; i < vote.answers.size() && i < static_cast<std::size_t>(answers.GetCols()); ++i)
            answers.SetValue(0, static_cast<std::int32_t>(i), vote.answers[i]);
        m_certainty->SetValue(vote.certainty);
        Stamp(m_certainty);
        Stamp(m_answers);
        m_sequence.clear();
        m_pending = false;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CDecisionByVoting::OnDone()
{
    m_input = nullptr;
    m_answers = nullptr;
    m_certainty = nullptr;
}

}  // namespace Qev
