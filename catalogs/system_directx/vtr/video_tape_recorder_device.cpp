#include "catalogs/system_directx/vtr/video_tape_recorder_device.h"

#include <exception>
#include <utility>

#include "kernel/objects/exception_impl.h"

namespace Qev {

CVideoTapeRecorderDeviceImpl::CVideoTapeRecorderDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CVideoTapeRecorderDeviceImpl(context, directx::FireWireTapeBus())
{
}

CVideoTapeRecorderDeviceImpl::CVideoTapeRecorderDeviceImpl(const OBJECT_CREATIONCTX* context,
                                                           std::shared_ptr<directx::ITapeBus> bus)
    : CDeviceImpl(context), m_bus(std::move(bus)), m_worker(kThreadName)
{
}

CVideoTapeRecorderDeviceImpl::~CVideoTapeRecorderDeviceImpl()
{
    // The deck is let go on the thread that used it.
    try {
        m_worker.execute([this] { m_deck.reset(); });
    } catch (const std::exception&) {
    }
}

void CVideoTapeRecorderDeviceImpl::Open()
{
    m_worker.execute([this] {
        if (m_openCount++ > 0)
            return;
        try {
            m_deck = directx::OpenListedDeck(*m_bus, GetDeviceID());
        } catch (const std::exception&) {
            m_deck.reset();
        }
    });
}

void CVideoTapeRecorderDeviceImpl::Close()
{
    m_worker.execute([this] {
        if (m_openCount <= 0) {
            m_openCount = 0;
            return;
        }
        if (--m_openCount == 0)
            m_deck.reset();
    });
}

void CVideoTapeRecorderDeviceImpl::Command(std::int32_t mode)
{
    m_worker.execute([this, mode] {
        if (m_deck)
            m_deck->SetMode(mode);
    });
}

TIME CVideoTapeRecorderDeviceImpl::GetTimecode()
{
    return m_worker.execute<TIME>([this]() -> TIME {
        if (!m_deck)
            return 0;
        const std::optional<std::uint32_t> bcd = m_deck->ReadTimecode();
        return bcd ? directx::TimeOfTimecode(*bcd) : 0;
    });
}

IVideoTapeRecorderDevice::Status CVideoTapeRecorderDeviceImpl::GetStatus()
{
    return m_worker.execute<Status>([this] {
        if (!m_deck)
            return kDeviceError;
        return static_cast<Status>(directx::StatusOfMode(m_deck->ReadMode()));
    });
}

std::int32_t CVideoTapeRecorderDeviceImpl::OpenCount()
{
    return m_worker.execute<std::int32_t>([this] { return m_openCount; });
}

// ---- Enumerator ----------------------------------------------------------------------

CVideoTapeRecorderDeviceEnumeratorImpl::CVideoTapeRecorderDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
    : CVideoTapeRecorderDeviceEnumeratorImpl(context, directx::FireWireTapeBus())
{
}

CVideoTapeRecorderDeviceEnumeratorImpl::CVideoTapeRecorderDeviceEnumeratorImpl(
    const OBJECT_CREATIONCTX* context, std::shared_ptr<directx::ITapeBus> bus)
    : CObjectImpl(context)
{
    m_listing = std::thread([this, bus = std::move(bus)] {
        try {
            m_decks = directx::ListTapeDecks(*bus);
        } catch (const std::exception&) {
            m_decks.clear();  // a bus that fails lists what it gave: nothing
        }
    });
}

CVideoTapeRecorderDeviceEnumeratorImpl::~CVideoTapeRecorderDeviceEnumeratorImpl()
{
    WaitForListing();
}

void CVideoTapeRecorderDeviceEnumeratorImpl::WaitForListing()
{
    std::lock_guard lock(m_joining);
    if (m_listing.joinable())
        m_listing.join();
}

std::int32_t CVideoTapeRecorderDeviceEnumeratorImpl::GetDeviceCount()
{
    WaitForListing();
    return static_cast<std::int32_t>(m_decks.size());
}

const directx::ListedTapeDeck& CVideoTapeRecorderDeviceEnumeratorImpl::At(std::int32_t index)
{
    WaitForListing();
    const auto count = static_cast<std::int32_t>(m_decks.size());
    if (index < 0 || index >= count)
        throw CCollectionExceptionImpl(index, 0, count - 1);
    return m_decks[static_cast<std::size_t>(index)];
}

const char* CVideoTapeRecorderDeviceEnumeratorImpl::GetDeviceID(std::int32_t index)
{
    return At(index).id.c_str();
}

const char* CVideoTapeRecorderDeviceEnumeratorImpl::GetDeviceName(std::int32_t index)
{
    return At(index).name.c_str();
}

}  // namespace Qev
