#pragma once
// The host interfaces through which a legacy block component runs:
// IQevraScheduler and IQevraScheduler1, as the vtables of our component
// layer, and the one implementation behind them, which relays each call to
// the block (CLegacySchedulerHost). A timer's callback and user value are
// pointer-sized, as our timer service takes them. Every method takes first a 32-bit value
// the block ignores. No exception leaves a method: where a failure is stated
// its message is posted at debug level and the call gives E_FAIL.
#include <cstdint>
#include <string>

#include "catalogs/legacy/block/manager.h"
#include "catalogs/legacy/com/com_types.h"
#include "catalogs/legacy/com/legacy_interfaces.h"

namespace Qev::legacy {

namespace com {

// A component's input callback: the input index and its user value.
using LegacyInputCallback = void (*)(std::int32_t input, std::int32_t user);

class IQevraScheduler : public IUnknown {
public:
    virtual HRESULT SetOnRequest(std::int32_t, std::int32_t value) = 0;                                   // 3
    virtual HRESULT SetPeriod(std::int32_t, std::int32_t milliseconds) = 0;                               // 4
    virtual HRESULT AddTimer(std::int32_t, std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                             std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay,
                             std::uint32_t* timerID) = 0;                                                  // 5
    virtual HRESULT ChangeTimer(std::int32_t, std::uint32_t timerID, std::uint32_t resolution,
                                std::uint32_t alarmTime) = 0;                                              // 6
    virtual HRESULT RemoveTimer(std::int32_t, std::uint32_t timerID) = 0;                                 // 7
    virtual HRESULT SetInputCallback(std::int32_t, std::int32_t input, LegacyInputCallback callback,
                                     std::int32_t user) = 0;                                               // 8
    virtual HRESULT GetInputData(std::int32_t, std::int32_t input, void* destination) = 0;                // 9
    virtual HRESULT GetInputInitDataSize(std::int32_t, std::int32_t input, std::int32_t* size) = 0;       // 10
    virtual HRESULT GetInputCLSID(std::int32_t, std::int32_t input, CLSID* clsid) = 0;                    // 11
    virtual HRESULT SetOutputCLSID(std::int32_t, std::int32_t output, CLSID clsid) = 0;                   // 12
    virtual HRESULT SetInputCLSID(std::int32_t, std::int32_t, CLSID) = 0;                                  // 13
    virtual HRESULT InitOutput(std::int32_t, std::int32_t output, const void* initData) = 0;              // 14
    virtual HRESULT GetInputObject(std::int32_t, std::int32_t input, ILegacyCOMDatatype** object) = 0;    // 15
    virtual HRESULT Reserved16(std::int32_t, std::int32_t) = 0;                                            // 16
    virtual HRESULT GetOutputObject(std::int32_t, std::int32_t output, ILegacyCOMDatatype** object) = 0;  // 17
    virtual HRESULT CommitOutput(std::int32_t, std::int32_t output) = 0;                                  // 18
    virtual HRESULT SetOutputTime(std::int32_t, std::int32_t output, std::uint32_t milliseconds) = 0;     // 19
    virtual HRESULT GetInputTime(std::int32_t, std::int32_t input, std::uint32_t* milliseconds) = 0;      // 20
    virtual HRESULT SetOutputSequenceNumber(std::int32_t, std::int32_t output, std::int32_t number) = 0;  // 21
    virtual HRESULT GetInputSequenceNumber(std::int32_t, std::int32_t input, std::int32_t* number) = 0;   // 22
    virtual HRESULT GetTime(std::int32_t, std::uint32_t* milliseconds) = 0;                               // 23
    virtual HRESULT InvokeGUICallback(std::int32_t, com::LegacyGUICallback callback, std::int32_t user,
                                      std::int32_t) = 0;                                                   // 24
    virtual HRESULT Reserved25(std::int32_t, std::int32_t, std::int32_t, std::int32_t) = 0;               // 25
    virtual HRESULT Reserved26(std::int32_t) = 0;                                                          // 26

protected:
    ~IQevraScheduler() = default;
};

class IQevraScheduler1 : public IUnknown {
public:
    virtual HRESULT IsRunning(std::int32_t, std::int32_t* running) = 0;                                   // 3
    virtual HRESULT Reserved4(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t) = 0;                                                           // 4
    virtual HRESULT Reserved5(std::int32_t, std::int32_t, std::int32_t) = 0;                               // 5

protected:
    ~IQevraScheduler1() = default;
};

}  // namespace com

// What the block does for its running component; each may throw, which the
// interface turns into its stated result.
class CLegacySchedulerHost {
public:
    virtual void SetOnRequest(std::int32_t value) = 0;
    // False when the block is prepared and has no time-based activation.
    virtual bool SetPeriod(std::int32_t milliseconds) = 0;
    virtual std::uint32_t AddTimer(std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                                   std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay) = 0;
    virtual void ChangeTimer(std::uint32_t timerID, std::uint32_t resolution, std::uint32_t alarmTime) = 0;
    virtual void RemoveTimer(std::uint32_t timerID) = 0;
    virtual void SetInputCallback(std::int32_t input, com::LegacyInputCallback callback, std::int32_t user) = 0;
    virtual HRESULT GetInputData(std::int32_t input, void* destination) = 0;
    virtual HRESULT GetInputInitDataSize(std::int32_t input, std::int32_t* size) = 0;
    virtual com::CLSID GetInputCLSID(std::int32_t input) = 0;
    virtual void SetOutputCLSID(std::int32_t output, const com::CLSID& clsid) = 0;
    virtual HRESULT InitOutput(std::int32_t output, const void* initData) = 0;
    virtual com::ILegacyCOMDatatype* GetInputObject(std::int32_t input) = 0;
    virtual com::ILegacyCOMDatatype* GetOutputObject(std::int32_t output) = 0;
    virtual void CommitOutput(std::int32_t output) = 0;
    virtual void SetOutputTime(std::int32_t output, std::uint32_t milliseconds) = 0;
    virtual std::uint32_t GetInputTime(std::int32_t input) = 0;
    virtual void SetOutputSequenceNumber(std::int32_t output, std::int32_t number) = 0;
    virtual std::int32_t GetInputSequenceNumber(std::int32_t input) = 0;
    virtual std::uint32_t GetTime() = 0;
    virtual HRESULT InvokeGUICallback(com::LegacyGUICallback callback, std::int32_t user) = 0;
    virtual bool IsComponentRunning() = 0;
    virtual void PostDebugMessage(const std::string& text) = 0;

protected:
    ~CLegacySchedulerHost() = default;
};

// The block's IQevraScheduler and IQevraScheduler1 sub-objects, counted and
// queried with its manager's parts (QueryInterface answers IQevraScheduler,
// not IQevraScheduler1).
class CLegacyScheduler {
public:
    CLegacyScheduler(CLegacySchedulerHost& host, CLegacyManager& manager);
    CLegacyScheduler(const CLegacyScheduler&) = delete;
    CLegacyScheduler& operator=(const CLegacyScheduler&) = delete;

    com::IQevraScheduler* Scheduler() { return &m_scheduler; }
    com::IQevraScheduler1* Scheduler1() { return &m_scheduler1; }

private:
    // Runs f; an exception's message is posted at debug level and gives E_FAIL.
    template <class F>
    HRESULT Guarded(F&& f);

    class SchedulerPart final : public com::IQevraScheduler {
    public:
        explicit SchedulerPart(CLegacyScheduler& owner) : m_owner(owner) {}
        HRESULT QueryInterface(const com::IID& iid, void** object) override
        {
            return m_owner.m_manager.Query(iid, object);
        }
        std::uint32_t AddRef() override { return m_owner.m_manager.Reference(); }
        std::uint32_t Release() override { return m_owner.m_manager.Unreference(); }
        HRESULT SetOnRequest(std::int32_t, std::int32_t value) override;
        HRESULT SetPeriod(std::int32_t, std::int32_t milliseconds) override;
        HRESULT AddTimer(std::int32_t, std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                         std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay,
                         std::uint32_t* timerID) override;
        HRESULT ChangeTimer(std::int32_t, std::uint32_t timerID, std::uint32_t resolution,
                            std::uint32_t alarmTime) override;
        HRESULT RemoveTimer(std::int32_t, std::uint32_t timerID) override;
        HRESULT SetInputCallback(std::int32_t, std::int32_t input, com::LegacyInputCallback callback,
                                 std::int32_t user) override;
        HRESULT GetInputData(std::int32_t, std::int32_t input, void* destination) override;
        HRESULT GetInputInitDataSize(std::int32_t, std::int32_t input, std::int32_t* size) override;
        HRESULT GetInputCLSID(std::int32_t, std::int32_t input, com::CLSID* clsid) override;
        HRESULT SetOutputCLSID(std::int32_t, std::int32_t output, com::CLSID clsid) override;
        HRESULT SetInputCLSID(std::int32_t, std::int32_t, com::CLSID) override { return S_OK; }
        HRESULT InitOutput(std::int32_t, std::int32_t output, const void* initData) override;
        HRESULT GetInputObject(std::int32_t, std::int32_t input, com::ILegacyCOMDatatype** object) override;
        HRESULT Reserved16(std::int32_t, std::int32_t) override { return S_OK; }
        HRESULT GetOutputObject(std::int32_t, std::int32_t output, com::ILegacyCOMDatatype** object) override;
        HRESULT CommitOutput(std::int32_t, std::int32_t output) override;
        HRESULT SetOutputTime(std::int32_t, std::int32_t output, std::uint32_t milliseconds) override;
        HRESULT GetInputTime(std::int32_t, std::int32_t input, std::uint32_t* milliseconds) override;
        HRESULT SetOutputSequenceNumber(std::int32_t, std::int32_t output, std::int32_t number) override;
        HRESULT GetInputSequenceNumber(std::int32_t, std::int32_t input, std::int32_t* number) override;
        HRESULT GetTime(std::int32_t, std::uint32_t* milliseconds) override;
        HRESULT InvokeGUICallback(std::int32_t, com::LegacyGUICallback callback, std::int32_t user,
                                  std::int32_t) override;
        HRESULT Reserved25(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return S_OK; }
        HRESULT Reserved26(std::int32_t) override { return S_OK; }

    private:
        CLegacyScheduler& m_owner;
    };

    class Scheduler1Part final : public com::IQevraScheduler1 {
    public:
        explicit Scheduler1Part(CLegacyScheduler& owner) : m_owner(owner) {}
        HRESULT QueryInterface(const com::IID& iid, void** object) override
        {
            return m_owner.m_manager.Query(iid, object);
        }
        std::uint32_t AddRef() override { return m_owner.m_manager.Reference(); }
        std::uint32_t Release() override { return m_owner.m_manager.Unreference(); }
        HRESULT IsRunning(std::int32_t, std::int32_t* running) override;
        HRESULT Reserved4(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) override
        {
            return S_OK;
        }
        HRESULT Reserved5(std::int32_t, std::int32_t, std::int32_t) override { return S_OK; }

    private:
        CLegacyScheduler& m_owner;
    };

    SchedulerPart m_scheduler;
    Scheduler1Part m_scheduler1;
    CLegacySchedulerHost& m_host;
    CLegacyManager& m_manager;
};

}  // namespace Qev::legacy
