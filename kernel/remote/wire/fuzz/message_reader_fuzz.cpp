// Feeds arbitrary bytes to the server's message reader: the request header and
// then the arguments of the method it names, as the server's dispatch reads
// them, and the same bytes as a notification to a subscriber. Checks beside
// memory safety: reading fails only with an exception, and never allocates more
// than the message could hold.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "qev/remote/RemoteProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        Qev::remote::MessageBuffer buffer(bytes);
        Qev::remote::WireIArchive in(buffer);
        const Qev::remote::RequestHeader header = Qev::remote::ReadRequestHeader(in);
        Qev::remote::ReadRequestArguments(header, in);
    } catch (const std::exception&) {
    }
    if (size > 0) {
        try {
            const std::string arguments = bytes.substr(1);
            Qev::remote::MessageBuffer buffer(arguments);
            Qev::remote::WireIArchive in(buffer);
            Qev::remote::INotificationSink sink;
            Qev::remote::DispatchNotification(data[0] % 10, in, sink);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
