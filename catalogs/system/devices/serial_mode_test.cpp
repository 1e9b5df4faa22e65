// The mode texts of the serial ports: both forms of the mode command, what
// each field sets, what a text leaves as it was, and what is refused.
#include <gtest/gtest.h>

#include <ostream>

#include "catalogs/system/devices/serial_mode.h"

namespace serial_mode_test {

using namespace Qev::system;

// The line as the settings describe it; "refused" when the text is.
struct Line {
    speed_t speed;
    char parity;  // N, E, O, M, S
    int dataBits;
    int stopBits;  // 1, or 2 for CSTOPB (1.5 on 5-bit characters)
    char handshake = 'n';  // n none, h hardware, x XON/XOFF
};

termios Start()
{
    // A line of 1200 baud, even parity, 7 bits, XON/XOFF: what a text leaves out shows.
    termios settings{};
    MakeRawLine(settings);
    cfsetispeed(&settings, B1200);
    cfsetospeed(&settings, B1200);
    settings.c_cflag = (settings.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB;
    settings.c_iflag |= IXON | IXOFF;
    return settings;
}

Line Described(const termios& settings)
{
    Line line{};
    line.speed = cfgetospeed(&settings);
    const tcflag_t c = settings.c_cflag;
    if (!(c & PARENB))
        line.parity = 'N';
    else if (c & CMSPAR)
        line.parity = (c & PARODD) ? 'M' : 'S';
    else
        line.parity = (c & PARODD) ? 'O' : 'E';
    switch (c & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    line.stopBits = (c & CSTOPB) ? 2 : 1;
    line.handshake = (c & CRTSCTS) ? 'h' : (settings.c_iflag & IXON) ? 'x' : 'n';
    return line;
}

struct ModeCase {
    const char* text;
    bool accepted;
    Line line{};
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class SerialModeText : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SerialModeText, SetsTheLineOrLeavesItUntouched)
{
    const ModeCase c = GetParam();
    termios settings = Start();
    const termios before = settings;
    ASSERT_EQ(ApplySerialMode(c.text, settings), c.accepted);
    const Line line = Described(settings);
    const Line expected = c.accepted ? c.line : Described(before);
    EXPECT_EQ(line.speed, expected.speed);
    EXPECT_EQ(line.parity, expected.parity);
    EXPECT_EQ(line.dataBits, expected.dataBits);
    EXPECT_EQ(line.stopBits, expected.stopBits);
    EXPECT_EQ(line.handshake, expected.handshake);
}

INSTANTIATE_TEST_SUITE_P(
    BothForms, SerialModeText,
    ::testing::Values(
        // The first form, with and without blanks and a port in front; the
        // retry field chooses the handshake (none when it is left out).
        ModeCase{"9600,N,8,1", true, {B9600, 'N', 8, 1}},
        ModeCase{"9600, N, 8, 1", true, {B9600, 'N', 8, 1}},
        ModeCase{"COM3: 115200,e,7,2", true, {B115200, 'E', 7, 2}},
        ModeCase{"96,o,8,1", true, {B9600, 'O', 8, 1}},
        ModeCase{"19,N,8,1,p", true, {B19200, 'N', 8, 1, 'h'}},
        ModeCase{"19200,N,8,1,x", true, {B19200, 'N', 8, 1, 'x'}},
        ModeCase{"4800", true, {B4800, 'E', 7, 1}},
        ModeCase{"4800,,8", true, {B4800, 'E', 8, 1}},
        // The keyword form, in any order; what it leaves out stays.
        ModeCase{"baud=9600 parity=N data=8 stop=1", true, {B9600, 'N', 8, 1, 'x'}},
        ModeCase{"stop=2 BAUD=57600", true, {B57600, 'E', 7, 2, 'x'}},
        ModeCase{"baud=19200 xon=off octs=on rts=hs", true, {B19200, 'E', 7, 1, 'h'}},
        ModeCase{"com1: baud=300 data=8 dtr=off to=on odsr=off idsr=off", true, {B300, 'E', 8, 1, 'x'}},
        // The five parities.
        ModeCase{"2400,N,8,1", true, {B2400, 'N', 8, 1}}, ModeCase{"2400,E,8,1", true, {B2400, 'E', 8, 1}},
        ModeCase{"2400,O,8,1", true, {B2400, 'O', 8, 1}}, ModeCase{"2400,M,8,1", true, {B2400, 'M', 8, 1}},
        ModeCase{"2400,S,8,1", true, {B2400, 'S', 8, 1}},
        // Five to eight data bits.
        ModeCase{"1200,N,5,1", true, {B1200, 'N', 5, 1}}, ModeCase{"1200,N,6,1", true, {B1200, 'N', 6, 1}},
        ModeCase{"1200,N,7,1", true, {B1200, 'N', 7, 1}}, ModeCase{"1200,N,8,1", true, {B1200, 'N', 8, 1}},
        // 1.5 stop bits are the terminal's two on 5-bit characters, and only there.
        ModeCase{"1200,N,5,1.5", true, {B1200, 'N', 5, 2}}, ModeCase{"1200,N,8,2", true, {B1200, 'N', 8, 2}},
        ModeCase{"1200,N,8,1.5", false}, ModeCase{"1200,N,5,2", false},
        // Refused: what the mode command does not know or this layer cannot do.
        ModeCase{"", false}, ModeCase{"   ", false}, ModeCase{"9600,Q,8,1", false}, ModeCase{"9600,N,9,1", false},
        ModeCase{"9600,N,4,1", false}, ModeCase{"9600,N,8,3", false}, ModeCase{"14400,N,8,1", false},
        ModeCase{"fast,N,8,1", false}, ModeCase{"9600,N,8,1,z", false}, ModeCase{"9600,N,8,1,x,1", false},
        ModeCase{"baud=9600 parity=none", false}, ModeCase{"baud=9600 speed=2", false},
        ModeCase{"baud=9600 rts=tg", false}, ModeCase{"baud=9600 dtr=hs", false},
        ModeCase{"baud=9600 odsr=on", false}, ModeCase{"baud=9600 octs=on rts=on", false},
        ModeCase{"baud=9600 stop=1.5", false}, ModeCase{"COM: 9600", false}));

TEST(SerialModeText, ANewSizeThatMakesTheKeptStopBitsUnsendableIsRefused)
{
    termios settings = Start();
    ASSERT_TRUE(ApplySerialMode("1200,N,8,2", settings));
    EXPECT_FALSE(ApplySerialMode("data=5", settings));
    EXPECT_TRUE(ApplySerialMode("data=5 stop=1.5", settings));
    EXPECT_EQ(Described(settings).dataBits, 5);
}

}  // namespace serial_mode_test
