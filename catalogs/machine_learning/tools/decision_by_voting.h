#pragma once
// DecisionByVoting ("DecisionByVoting"): gathers a sequence of values (class
// labels, say, one per activation) and, on "Generate", outputs the most
// frequent one or ones and how sure the vote is, then starts a new sequence.
// N = NumberOfAnswers. One winner: all N answers are it, certainty 1. More
// winners than N: the N greatest, certainty 0. Otherwise the b winners
// (greatest first), -1 for the other answers, certainty 1 / b.
//
// Input:      inputValue (double; a new value activates)
// Outputs:    OutputAnswers (double-matrix, 1 x N), AnswerIsSure (double)
// Parameters: Reset, Generate (triggers, while running), NumberOfAnswers
//             (>= 1, 1; design time), MaximumDimension (the oldest value
//             goes when the sequence would exceed it; at most and by
//             default ml::kLongestSequence, which a stored "no limit" of 0
//             or less becomes)
#include <cstdint>
#include <deque>
#include <vector>

#include "catalogs/machine_learning/common/sequence_block.h"

namespace Qev {

namespace decision_by_voting_defaults {
inline constexpr std::int32_t kNumberOfAnswers = 1;
}  // namespace decision_by_voting_defaults

namespace ml {

struct VoteResult {
    std::vector<double> answers;
    double certainty = 0.0;
};
// The vote over the values (exact equality) for n answers.
VoteResult Vote(const std::deque<double>& values, std::int32_t n);

}  // namespace ml

class CDecisionByVoting final : public ml::CSequenceBlock {
public:
    explicit CDecisionByVoting(const OBJECT_CREATIONCTX* context) : CSequenceBlock(context) {}

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnStop() override { Clear(); }
    void OnDone() override;

private:
    void BindParameters();

    IInt* m_numberOfAnswers = nullptr;
    IInt* m_maximumDimension = nullptr;
    IDouble* m_input = nullptr;
    IDatatype* m_answers = nullptr;
    IDouble* m_certainty = nullptr;
};

}  // namespace Qev
