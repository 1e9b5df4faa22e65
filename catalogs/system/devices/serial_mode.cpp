#include "catalogs/system/devices/serial_mode.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <vector>

namespace Qev::system {

namespace {

struct Rate {
    unsigned long baud;
    speed_t speed;
};

constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// The mode command's two-digit abbreviations.
constexpr Rate kAbbreviations[] = {{11, B110},  {15, B150},  {30, B300},  {60, B600},  {12, B1200},
                                   {24, B2400}, {48, B4800}, {96, B9600}, {19, B19200}};

enum class Parity { kNone, kEven, kOdd, kMark, kSpace };
enum class Handshake { kNone, kHardware, kSoftware };

// What a mode text says; what it leaves out stays unset.
struct Mode {
    std::optional<speed_t> speed;
    std::optional<Parity> parity;
    std::optional<int> dataBits;
    std::optional<std::string> stopBits;  // "1", "1.5" or "2"
    std::optional<Handshake> handshake;   // the first form's retry field
    std::optional<bool> xon;
    std::optional<bool> outputCts;
    std::optional<bool> rtsHandshake;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<speed_t> SpeedOf(const std::string& text)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return std::nullopt;
    const unsigned long baud = std::stoul(text);
    for (const Rate& rate : kAbbreviations)
        if (rate.baud == baud)
            return rate.speed;
    for (const Rate& rate : kRates)
        if (rate.baud == baud)
            return rate.speed;
    return std::nullopt;
}

std::optional<Parity> ParityOf(const std::string& text)
{
    if (text == "n")
        return Parity::kNone;
    if (text == "e")
        return Parity::kEven;
    if (text == "o")
        return Parity::kOdd;
    if (text == "m")
        return Parity::kMark;
    if (text == "s")
        return Parity::kSpace;
    return std::nullopt;
}

std::optional<int> DataBitsOf(const std::string& text)
{
    if (text.size() == 1 && text[0] >= '5' && text[0] <= '8')
        return text[0] - '0';
    return std::nullopt;
}

bool IsStopBits(const std::string& text) { return text == "1" || text == "1.5" || text == "2"; }

std::optional<bool> SwitchOf(const std::string& text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

// "baud,parity,data,stop,retry": false when a field is refused.
bool ReadPositional(const std::string& text, Mode& mode)
{
    std::vector<std::string> fields;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, ',');)
        fields.push_back(Trimmed(field));
    if (!text.empty() && text.back() == ',')
        fields.emplace_back();
    if (fields.empty() || fields.size() > 5)
        return false;
    const auto field = [&](std::size_t index) { return index < fields.size() ? fields[index] : std::string(); };
    if (!field(0).empty() && !(mode.speed = SpeedOf(field(0))))
        return false;
    if (!field(1).empty() && !(mode.parity = ParityOf(field(1))))
        return false;
    if (!field(2).empty() && !(mode.dataBits = DataBitsOf(field(2))))
        return false;
    if (!field(3).empty()) {
        if (!IsStopBits(field(3)))
            return false;
        mode.stopBits = field(3);
    }
    const std::string retry = field(4);
    if (retry == "p")
        mode.handshake = Handshake::kHardware;
    else if (retry == "x")
        mode.handshake = Handshake::kSoftware;
    else if (retry.empty() || retry == "e" || retry == "b")
        mode.handshake = Handshake::kNone;
    else
        return false;
    return true;
}

// "key=value" words: false when a word is refused.
bool ReadKeywords(const std::string& text, Mode& mode)
{
    std::stringstream stream(text);
    bool any = false;
    for (std::string word; stream >> word;) {
        const auto equal = word.find('=');
        if (equal == std::string::npos || equal == 0)
            return false;
        const std::string key = word.substr(0, equal);
        const std::string value = word.substr(equal + 1);
        any = true;
        if (key == "baud") {
            if (!(mode.speed = SpeedOf(value)))
                return false;
        } else if (key == "parity") {
            if (!(mode.parity = ParityOf(value)))
                return false;
        } else if (key == "data") {
            if (!(mode.dataBits = DataBitsOf(value)))
                return false;
        } else if (key == "stop") {
            if (!IsStopBits(value))
                return false;
            mode.stopBits = value;
        } else if (key == "xon") {
            if (!(mode.xon = SwitchOf(value)))
                return false;
        } else if (key == "octs") {
            if (!(mode.outputCts = SwitchOf(value)))
                return false;
        } else if (key == "rts") {
            if (value == "hs")
                mode.rtsHandshake = true;
            else if (SwitchOf(value))
                mode.rtsHandshake = false;
            else
                return false;  // "tg" (toggling) included
        } else if (key == "dtr") {
            if (!SwitchOf(value))
                return false;  // "hs" included
        } else if (key == "odsr" || key == "idsr") {
            if (value != "off")
                return false;
        } else if (key == "to") {
            if (!SwitchOf(value))
                return false;
        } else {
            return false;
        }
    }
    return any;
}

bool Read(const std::string& text, Mode& mode)
{
    std::string body = Trimmed(Lower(text));
    // "COMn:" in front names the port, which the caller has chosen already.
    if (body.rfind("com", 0) == 0) {
        const auto colon = body.find(':');
        if (colon == std::string::npos || colon == 3 ||
            !std::all_of(body.begin() + 3, body.begin() + static_cast<long>(colon), ::isdigit))
            return false;
        body = Trimmed(body.substr(colon + 1));
    }
    if (body.empty())
        return false;
    if (body.find('=') != std::string::npos)
        return ReadKeywords(body, mode);
    return ReadPositional(body, mode);
}

}  // namespace

void MakeRawLine(termios& settings)
{
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

bool ApplySerialMode(const std::string& text, termios& settings)
{
    Mode mode;
    if (!Read(text, mode))
        return false;
    termios result = settings;
    if (mode.speed && (::cfsetispeed(&result, *mode.speed) != 0 || ::cfsetospeed(&result, *mode.speed) != 0))
        return false;
    if (mode.parity) {
        result.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
        switch (*mode.parity) {
        case Parity::kNone:
            break;
        case Parity::kEven:
            result.c_cflag |= PARENB;
            break;
        case Parity::kOdd:
            result.c_cflag |= PARENB | PARODD;
            break;
        case Parity::kMark:
            result.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case Parity::kSpace:
            result.c_cflag |= PARENB | CMSPAR;
            break;
        }
        if (*mode.parity == Parity::kNone)
            result.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        else
            result.c_iflag |= INPCK;
    }
    if (mode.dataBits) {
        constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        result.c_cflag = (result.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | kSizes[*mode.dataBits - 5];
    }
    const bool fiveBits = (result.c_cflag & CSIZE) == CS5;
    if (mode.stopBits) {
        // The terminal's "two stop bits" is 1.5 on 5-bit characters.
        const bool longStop = *mode.stopBits != "1";
        if ((*mode.stopBits == "1.5") != (longStop && fiveBits))
            return false;
        if (longStop)
            result.c_cflag |= CSTOPB;
        else
            result.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    } else if ((result.c_cflag & CSTOPB) && mode.dataBits) {
        // Stop bits kept from before must still be sendable with the new size.
        const bool wasFive = (settings.c_cflag & CSIZE) == CS5;
        if (wasFive != fiveBits)
            return false;
    }
    if (mode.handshake) {
        result.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        result.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        if (*mode.handshake == Handshake::kHardware)
            result.c_cflag |= CRTSCTS;
        else if (*mode.handshake == Handshake::kSoftware)
            result.c_iflag |= IXON | IXOFF;
    }
    if (mode.xon) {
        if (*mode.xon)
            result.c_iflag |= IXON | IXOFF;
        else
            result.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    }
    if (mode.outputCts || mode.rtsHandshake) {
        // One flag for both directions: the two must agree.
        const bool cts = mode.outputCts.value_or(mode.rtsHandshake.value_or(false));
        const bool rts = mode.rtsHandshake.value_or(cts);
        if (cts != rts)
            return false;
        if (cts)
            result.c_cflag |= CRTSCTS;
        else
            result.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    }
    settings = result;
    return true;
}

}  // namespace Qev::system
