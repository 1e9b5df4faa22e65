#include "hosts/controls/grid/task_list_item.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/exceptions.h"

namespace task_list_item_test {

std::string S(const CTQString& s)
{
    return s.GetString();
}

TEST(TaskListItem, ANewItemsTexts)
{
    CTQTaskListItem item(nullptr);
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::Importance)), "Normal");
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::StartDate)), "");
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::DueDate)), "");
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::PercComplete)), "0.0");
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::Complete)), "No");
    EXPECT_EQ(item.GetImageNdx(), -1);
    const char* labels[] = {"Subject", "Sender", "Recipients", "Importance", "Start Date", "Stop Date",
                            "% Complete", "Complete"};
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(S(CTQTaskListItem::GetFieldLabel(static_cast<CTQTaskListItem::EField>(f))), labels[f]);
}

TEST(TaskListItem, ItalianLabelsUnderAnItalianLocale)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(S(CTQTaskListItem::GetImportanceLabel(CTQTaskListItem::High)), "Alta");
    EXPECT_EQ(S(CTQTaskListItem::GetFieldLabel(CTQTaskListItem::DueDate)), "Data Scadenza");
    CTQTaskListItem item(nullptr);
    item.SetFieldValue(CTQTaskListItem::Complete, "s");
    EXPECT_TRUE(item.IsComplete());
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::Complete)), "Si");
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(TaskListItem, TheCompleteField)
{
    struct Case {
        const char* text;
        int result;  // 1 complete, 0 not started, -1 refused
    };
    const Case cases[] = {{"y", 1},  {"Y", 1}, {"Yes", 1},    {"yES", 1}, {"n", 0},
                          {"No", 0}, {"", -1}, {"maybe", -1}, {"ye", -1}, {"x", -1}};
    for (const Case& c : cases) {
        CTQTaskListItem item(nullptr);
        item.SetPercComplete(0.5);
        if (c.result < 0) {
            EXPECT_THROW(item.SetFieldValue(CTQTaskListItem::Complete, c.text), CTQLogicException) << c.text;
            EXPECT_EQ(item.GetPercComplete(), 0.5);
        } else {
            item.SetFieldValue(CTQTaskListItem::Complete, c.text);
            EXPECT_EQ(item.GetPercComplete(), c.result ? 1.0 : 0.0) << c.text;
        }
    }
}

TEST(TaskListItem, RecipientsImportanceDatesAndPercent)
{
    CTQTaskListItem item(nullptr);
    item.SetFieldValue(CTQTaskListItem::Recipients, ";anna;;bruno;");
    EXPECT_EQ(item.GetRecipients(), (std::list<CTQString>{"anna", "bruno"}));
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::Recipients)), "anna;bruno");
    item.SetFieldValue(CTQTaskListItem::Importance, "high");
    EXPECT_EQ(item.GetImportance(), CTQTaskListItem::High);
    EXPECT_THROW(item.SetFieldValue(CTQTaskListItem::Importance, "urgent"), CTQLogicException);
    EXPECT_EQ(item.GetImportance(), CTQTaskListItem::High);
    item.SetFieldValue(CTQTaskListItem::StartDate, "2024-03-05");
    EXPECT_EQ(item.GetStartDate().GetDay(), 5);
    EXPECT_FALSE(item.GetFieldValue(CTQTaskListItem::StartDate).IsEmpty());
    EXPECT_THROW(item.SetFieldValue(CTQTaskListItem::DueDate, "next week"), CTQLogicException);
    EXPECT_TRUE(item.GetDueDate().IsNull());
    // Percent signs become spaces: one before the number is accepted, one after
    // leaves a space that refuses it; the value is stored as typed.
    item.SetFieldValue(CTQTaskListItem::PercComplete, "%40");
    EXPECT_EQ(item.GetPercComplete(), 40.0);
    EXPECT_THROW(item.SetFieldValue(CTQTaskListItem::PercComplete, "50%"), CTQLogicException);
    EXPECT_EQ(item.GetPercComplete(), 40.0);
    EXPECT_EQ(S(item.GetFieldValue(CTQTaskListItem::PercComplete)), "40.0");
}

TEST(TaskListItem, Comparisons)
{
    CTQTaskListItem a(nullptr), b(nullptr);
    a.SetSender("Marco");
    b.SetSender("marco");
    EXPECT_EQ(a.CompareField(CTQTaskListItem::Sender, b), 0);
    a.SetSender("Anna");
    a.SetSubject("zeta");
    b.SetSubject("alfa");
    EXPECT_LT(a.CompareField(CTQTaskListItem::Sender, b), 0);
    EXPECT_GT(a.CompareField(CTQTaskListItem::Subject, b), 0);
    a.SetImportance(CTQTaskListItem::Low);
    EXPECT_EQ(a.CompareField(CTQTaskListItem::Importance, b), -1);
    a.SetStartDate(CTQDateTime(2024, 1, 1));
    b.SetStartDate(CTQDateTime(2024, 6, 1));
    EXPECT_EQ(a.CompareField(CTQTaskListItem::StartDate, b), -1);
    EXPECT_EQ(b.CompareField(CTQTaskListItem::StartDate, a), 1);
    a.SetComplete();
    EXPECT_EQ(a.CompareField(CTQTaskListItem::Complete, b), 1);
    EXPECT_EQ(b.CompareField(CTQTaskListItem::Complete, a), -1);
    EXPECT_EQ(a.CompareField(CTQTaskListItem::PercComplete, b), 1);
    // Copies carry every member.
    CTQTaskListItem c = a;
    EXPECT_EQ(c.CompareField(CTQTaskListItem::Sender, a), 0);
    EXPECT_TRUE(c.IsComplete());
}

}  // namespace task_list_item_test
