#pragma once
// The mode text of a serial port, in the syntax of the Windows mode command,
// applied to a terminal's settings. Both forms are read, case aside, with an
// optional "COMn:" in front:
//
//   "9600,N,8,1"                                 baud[,parity[,data[,stop[,retry]]]]
//   "baud=9600 parity=N data=8 stop=1 xon=off"   keywords, in any order
//
// A field left out (or empty in the first form) keeps what the settings held.
// baud: the rates the terminal layer knows (50 to 4000000); the two-digit
// abbreviations of the mode command stand for 110, 150, 300, 600, 1200, 2400,
// 4800, 9600 and 19200 (11, 15, 30, 60, 12, 24, 48, 96, 19). parity: N, E, O,
// M (mark) or S (space). data: 5 to 8. stop: 1 or 2, and 1.5 with 5 data bits
// (a UART sends 1.5 stop bits for "two" on 5-bit characters); 1.5 with more
// data bits, and 2 with 5, cannot be sent and are refused. retry: P for the
// hardware handshake, X for XON/XOFF, E or B for neither (nothing given: no
// handshake). Keywords beside the five: xon=on|off, octs=on|off (with rts=hs
// the hardware handshake, which this layer has for both directions only),
// rts=on|off|hs, dtr=on|off (DTR is held low after opening whatever it says),
// odsr=off, idsr=off and to=on|off (the time-outs are set apart). What the
// terminal layer cannot do (DSR handshakes, DTR handshake, RTS toggling, rates
// of its own) is refused, and so is a text that names nothing.
#include <termios.h>

#include <string>

namespace Qev::system {

// The settings with the mode applied; false (settings untouched) when the text
// is refused.
bool ApplySerialMode(const std::string& mode, termios& settings);

// The settings of a line without line discipline: bytes pass unchanged, one
// read gives what has arrived, the receiver is on and modem lines are ignored.
void MakeRawLine(termios& settings);

}  // namespace Qev::system
