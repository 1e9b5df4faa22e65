#include "kernel/engine/engine_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qev/IEventDispatcher.h"

namespace Qev {
namespace {

// The record takes its sources as keys only: distinct addresses stand for
// the patch and its blocks.
class EngineReportsTest : public ::testing::Test {
protected:
    const IObject* Source(std::size_t index) const
    {
        return reinterpret_cast<const IObject*>(&m_storage[index]);
    }
    const IObject* Patch() const { return Source(0); }
    // Block i (from 1), labelled "b<i>".
    std::map<const IObject*, CEngineReports::Named> Blocks(std::size_t first, std::size_t count,
                                                           const std::string& within = {},
                                                           const void* noter = nullptr) const
    {
        std::map<const IObject*, CEngineReports::Named> blocks;
        for (std::size_t i = first; i < first + count; ++i)
            blocks[Source(i)] = {"b" + std::to_string(i), "base", "reader", within, noter};
        return blocks;
    }

    std::vector<char> m_storage = std::vector<char>(20000);
    CEngineReports m_reports;
};

// However many blocks post, each keeps the reason of its own call and its
// own first error while the patch runs.
TEST_F(EngineReportsTest, EveryBlockKeepsItsReasonAndItsFirstErrorWhateverTheNumberOfBlocks)
{
    constexpr std::size_t kBlocks = 5000;
    m_reports.Begin(Patch(), Blocks(1, kBlocks));
    for (std::size_t i = 1; i <= kBlocks; ++i) {
        m_reports.Note(Source(i), MESSAGE_LEVEL_DEBUG, "opening b" + std::to_string(i), "Init");
        m_reports.Note(Source(i), MESSAGE_LEVEL_WARNING, "no file for b" + std::to_string(i), "Init");
        m_reports.Note(Source(i), MESSAGE_LEVEL_MESSAGE, "going on without it", "Init");
    }
    for (std::size_t i = 1; i <= kBlocks; ++i)
        ASSERT_EQ(m_reports.ReasonOf(Source(i), CEngineReports::Phase::Init), "no file for b" + std::to_string(i));
    m_reports.SetPhase(CEngineReports::Phase::Running);
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 1; i <= kBlocks; ++i)
            m_reports.Note(Source(i), MESSAGE_LEVEL_ERROR, "lost b" + std::to_string(i) + " at " + std::to_string(pass),
                           "Execute");
    const std::vector<CEngineReports::RunError> errors = m_reports.RunErrors();
    ASSERT_EQ(errors.size(), kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        EXPECT_EQ(errors[i].block, Source(i + 1));
        EXPECT_EQ(errors[i].text, "lost b" + std::to_string(i + 1) + " at 0");
        EXPECT_EQ(errors[i].method, "Execute");
    }
}

// The reason is the block's texts of the highest level it posted, every one
// from Warning up (each once) and the last one below; the block base's line
// that only names the method is none.
TEST_F(EngineReportsTest, TheReasonIsTheTextsOfTheHighestLevel)
{
    m_reports.Begin(Patch(), Blocks(1, 3));
    m_reports.Note(Source(1), MESSAGE_LEVEL_WARNING, "first", "Init");
    m_reports.Note(Source(1), MESSAGE_LEVEL_WARNING, "second\n", "Init");
    m_reports.Note(Source(1), MESSAGE_LEVEL_WARNING, "first", "Init");
    m_reports.Note(Source(1), MESSAGE_LEVEL_DEBUG, "later", "Init");
    m_reports.Note(Source(1), MESSAGE_LEVEL_ERROR, "Block b1: error in method Init\n", "Init");
    m_reports.Note(Source(2), MESSAGE_LEVEL_DEBUG, "one", "Init");
    m_reports.Note(Source(2), MESSAGE_LEVEL_DEBUG, "two", "Init");
    EXPECT_EQ(m_reports.ReasonOf(Source(1), CEngineReports::Phase::Init), "first; second");
    EXPECT_EQ(m_reports.ReasonOf(Source(2), CEngineReports::Phase::Init), "two");
    EXPECT_EQ(m_reports.ReasonOf(Source(3), CEngineReports::Phase::Init), "");
    EXPECT_EQ(m_reports.ReasonOf(Source(1), CEngineReports::Phase::Check), "");
}

// The blocks of an inner patch are noted by their own engine only (which
// knows their call), named with the subpatch that holds them; the outer
// engine's notes of the same messages are not theirs.
TEST_F(EngineReportsTest, TheBlocksOfAnInnerPatchAreNotedByTheirOwnEngineAndNamedWithTheirSubpatch)
{
    const int inner = 0;
    m_reports.Begin(Patch(), Blocks(1, 2));
    m_reports.AddBlocks(Blocks(10, 2, "offset", &inner));
    EXPECT_EQ(m_reports.NameOf(Source(10)).within, "offset");
    m_reports.Note(Source(10), MESSAGE_LEVEL_WARNING, "seen by the outer engine", nullptr);
    m_reports.Note(Source(10), MESSAGE_LEVEL_WARNING, "no file", "Init", false, &inner);
    EXPECT_EQ(m_reports.ReasonOf(Source(10), CEngineReports::Phase::Init), "no file");
    // An inner engine's notes of the outer blocks and of the patch are not its own.
    m_reports.Note(Source(1), MESSAGE_LEVEL_WARNING, "not the inner engine's", "Init", false, &inner);
    EXPECT_EQ(m_reports.ReasonOf(Source(1), CEngineReports::Phase::Init), "");
    m_reports.SetPhase(CEngineReports::Phase::Running);
    m_reports.Note(Source(11), MESSAGE_LEVEL_ERROR, "outer's view", nullptr);
    m_reports.Note(Source(11), MESSAGE_LEVEL_ERROR, "the peer went away", "Execute", false, &inner);
    m_reports.Note(Source(1), MESSAGE_LEVEL_ERROR, "an outer block's", "Execute");
    const std::vector<CEngineReports::RunError> errors = m_reports.RunErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].block, Source(11));
    EXPECT_EQ(errors[0].text, "the peer went away");
    EXPECT_EQ(errors[0].method, "Execute");
    EXPECT_EQ(errors[1].block, Source(1));
}

}  // namespace
}  // namespace Qev
