// A catalog module for the Leap extractor's tests in the kernel library,
// catalog "leap_fixture": "ScriptedLeapExtractor", the LeapExtractor block
// over a scripted controller that the test drives through the exports below,
// on the test's own threads standing for the controller's. One controller
// serves the process; it hears one block at a time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "catalogs/leap/blocks/leap_extractor.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"

namespace {

using namespace Qev;
using namespace Qev::leap;

class CScriptedController {
public:
    void Listen(IHandTrackingListener* listener)
    {
        {
            std::lock_guard lock(m_gesturesLock);
            m_gestures.clear();
        }
        std::lock_guard lock(m_lock);
        m_listener = listener;
    }
    // Waits for a notice in hand, so that none reaches a listener removed.
    void Forget()
    {
        std::lock_guard lock(m_lock);
        m_listener = nullptr;
    }
    void Enable(std::int32_t type, bool enabled)
    {
        std::lock_guard lock(m_gesturesLock);
        if (enabled)
            m_gestures.push_back(type);
    }
    bool Connect(IHandTrackingSource& source)
    {
        std::lock_guard lock(m_lock);
        if (!m_listener)
            return false;
        m_listener->OnConnect(source);
        return true;
    }
    bool Deliver(const FrameRecord& frame)
    {
        std::lock_guard lock(m_lock);
        if (!m_listener)
            return false;
        FrameRecord copy = frame;
        m_listener->OnFrame(std::move(copy));
        return true;
    }
    std::vector<std::int32_t> Gestures()
    {
        std::lock_guard lock(m_gesturesLock);
        return m_gestures;
    }

private:
    std::mutex m_lock;
    IHandTrackingListener* m_listener = nullptr;
    std::mutex m_gesturesLock;
    std::vector<std::int32_t> m_gestures;
};

CScriptedController g_controller;

// What one block holds: a handle on the process's controller.
class CScriptedSource final : public IHandTrackingSource {
public:
    void AddListener(IHandTrackingListener& listener) override { g_controller.Listen(&listener); }
    void RemoveListener(IHandTrackingListener&) override { g_controller.Forget(); }
    void EnableGesture(std::int32_t type, bool enabled) override { g_controller.Enable(type, enabled); }
};

CScriptedSource g_source;

std::unique_ptr<IHandTrackingSource> OpenScripted() { return std::make_unique<CScriptedSource>(); }

IObject* Create(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CLeapExtractor(context, &OpenScripted); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("leap_fixture")
    .add_language(1033).name("Leap fixture").description("The Leap extractor over a scripted controller")
    .registrant();

block_class_registrant g_extractor = block_class_registrant("ScriptedLeapExtractor")
    .add_language(1033).name("ScriptedLeapExtractor").description("LeapExtractor over the scripted controller")
    .library("Fixture")
    .registrant()
    .factory(&Create);

}  // namespace

// The connection notice to the block listening; false when none listens.
extern "C" QEV_EXPORT bool LeapFixture_Connect() { return g_controller.Connect(g_source); }

// One frame to the block listening; false when none listens.
extern "C" QEV_EXPORT bool LeapFixture_Frame(const Qev::leap::FrameRecord* frame)
{
    return g_controller.Deliver(*frame);
}

// The gesture kinds enabled since the block began listening, in order
// (at most `room`); their number.
extern "C" QEV_EXPORT std::int32_t LeapFixture_EnabledGestures(std::int32_t* types, std::int32_t room)
{
    const std::vector<std::int32_t> gestures = g_controller.Gestures();
    for (std::int32_t i = 0; i < room && i < static_cast<std::int32_t>(gestures.size()); ++i)
        types[i] = gestures[i];
    return static_cast<std::int32_t>(gestures.size());
}
