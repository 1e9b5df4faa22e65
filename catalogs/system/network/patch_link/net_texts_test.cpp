// The string table's texts of the NetSender and NetReceiver pins, in English
// and Italian: the receiver's as the module has always had them (a trailing
// blank belongs to the text), the sender's of our own.
#include <gtest/gtest.h>

#include <string>

#include "catalogs/system/system_messages.h"

namespace Qev::system {
namespace net_texts_test {

struct Text {
    int id;
    const char* english;
    const char* italian;
};

TEST(NetBlockTexts, TheReceiversPinsHaveTheirTextsInBothLanguages)
{
    for (const Text& t : {Text{IDS_NET_RECEIVER_OUTPUT, "Datatype", "Dato in uscita"},
                          Text{IDS_NET_RECEIVER_OUTPUT_DESCRIPTION, "Generic Datatype", "Generic Datatype"},
                          Text{IDS_NET_RECEIVER_HOST, "Host", "Indirizzo di rete"},
                          Text{IDS_NET_RECEIVER_HOST_DESCRIPTION, "Host Address",
                               "Indirizzo di rete del computer dal quale si riceveranno i dati"},
                          Text{IDS_NET_RECEIVER_PORT, "TCP Port", "Porta TCP"},
                          Text{IDS_NET_RECEIVER_PORT_DESCRIPTION, "TCP Port ", "Porta TCP"},
                          Text{IDS_NET_RECEIVER_FILTER, "Filter ", "Filtro"},
                          Text{IDS_NET_RECEIVER_FILTER_DESCRIPTION, "Filter ", "Filtro"},
                          Text{IDS_NET_RECEIVER_WINDOW, "Socket Window", "Socket Window"},
                          Text{IDS_NET_RECEIVER_WINDOW_DESCRIPTION, "Show Socket Window", "Show Socket Window"},
                          Text{IDS_NET_SENDER_WINDOW, "Socket Window", "Socket Window"},
                          Text{IDS_NET_SENDER_WINDOW_DESCRIPTION, "Show Socket Window", "Show Socket Window"}}) {
        ASSERT_NE(LookUpSystemMessage(t.id, 1033), nullptr) << t.id;
        ASSERT_NE(LookUpSystemMessage(t.id, 1040), nullptr) << t.id;
        EXPECT_STREQ(LookUpSystemMessage(t.id, 1033), t.english) << t.id;
        EXPECT_STREQ(LookUpSystemMessage(t.id, 1040), t.italian) << t.id;
    }
}

TEST(NetBlockTexts, TheSendersPinsHaveTextsInBothLanguages)
{
    for (int id : {IDS_NET_SENDER_INPUT, IDS_NET_SENDER_INPUT_DESCRIPTION, IDS_NET_SENDER_PORT,
                   IDS_NET_SENDER_PORT_DESCRIPTION, IDS_NET_SENDER_FILTER, IDS_NET_SENDER_FILTER_DESCRIPTION}) {
        for (std::uint16_t language : {1033, 1040}) {
            const char* text = LookUpSystemMessage(static_cast<unsigned>(id), language);
            ASSERT_NE(text, nullptr) << id << " " << language;
            EXPECT_NE(std::string(text), "") << id << " " << language;
        }
    }
    EXPECT_STRNE(LookUpSystemMessage(IDS_NET_SENDER_FILTER_DESCRIPTION, 1033),
                 LookUpSystemMessage(IDS_NET_SENDER_FILTER_DESCRIPTION, 1040));
}

}  // namespace net_texts_test
}  // namespace Qev::system
