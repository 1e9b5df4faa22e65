// Feeds arbitrary bytes, as a peer would send them, to the message reader of
// the patch link: the first message taken as a datatype announcement, the
// rest as values. Checks beside memory safety: no message above the cap is
// ever allocated, and an announcement that is taken has lengths that add up
// and writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "catalogs/system/network/patch_link/net_datatype_info.h"
#include "catalogs/system/network/patch_link/net_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Qev::system;
    constexpr std::uint64_t kCap = 1u << 16;
    std::size_t at = 0;
    const patch_link::ByteSource read = [&](void* into, std::size_t wanted) {
        if (size - at < wanted)
            return sockets::IoResult{sockets::IoStatus::Closed, 0};
        std::memcpy(into, data + at, wanted);
        at += wanted;
        return sockets::IoResult{};
    };
    bool first = true;
    for (;;) {
        patch_link::ReadFailure failure;
        const patch_link::SerializedBlock message = patch_link::ReadMessage(read, kCap, failure);
        if (!message)
            break;
        if (message->size > kCap)
            std::abort();
        if (!first)
            continue;
        first = false;
        Qev::CNetDatatypeInfo info;
        if (!info.FromMessage(message.get()))
            continue;
        const std::uint64_t sum = std::uint64_t{info.CatalogLength()} + info.ClassLength() + info.FilterLength() +
                                  info.InitInfoLength() + 16;
        if (sum != info.Total() || info.Total() + 4 != message->size)
            std::abort();
        if (info.CatalogId().size() != info.CatalogLength() || info.ClassId().size() != info.ClassLength() ||
            info.Filter().size() != info.FilterLength())
            std::abort();
        if (const patch_link::SerializedBlock initInfo = info.GetInitInfo())
            if (initInfo->size + 4 != info.InitInfoLength())
                std::abort();
        const patch_link::SerializedBlock again = info.ToMessage();
        if (!again || again->size != message->size ||
            std::memcmp(Qev::SerializationBufferData(again.get()), Qev::SerializationBufferData(message.get()),
                        message->size) != 0)
            std::abort();
    }
    return 0;
}
