#include "catalogs/decklink/card_layer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalogs/decklink/simulated_card.h"
#include "sdk/simulated_device.h"

namespace Qev::decklink {

namespace {

std::mutex g_factoryLock;
IteratorFactory g_factory;

IteratorFactory ChooseFactory()
{
    if (SimulatedDeviceAsked("QEV_DECKLINK_SIMULATED")) return &CreateSimulatedIterator;
    // The card driver's own library is not on this platform's package
    // lists; without it no iterator can be made.
    return [] { return std::unique_ptr<CardIterator>(); };
}

}  // namespace

std::unique_ptr<CardIterator> CreateIterator()
{
    IteratorFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryLock);
        if (!g_factory) g_factory = ChooseFactory();
        factory = g_factory;
    }
    return factory();
}

void InstallIteratorFactory(IteratorFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryLock);
    g_factory = std::move(factory);
}

}  // namespace Qev::decklink
