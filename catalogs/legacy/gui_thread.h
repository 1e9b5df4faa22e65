#pragma once
// The legacy GUI thread, one for every legacy block of the module: a message
// thread whose start initialises the component layer's apartment on it, and
// whose command target runs the GUI callbacks components ask for. Also the two
// custom commands the legacy blocks hand to command targets: the instance
// initialisation of a block (to the block's own target) and a component's GUI
// callback (to the GUI thread's target). Both carry custom id 1; they are told
// apart by their target and a checked downcast.
//
// Both hand-overs call the target directly: the command runs on the thread
// that issued it, and that thread goes on when it has finished.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalogs/legacy/com/com_types.h"
#include "common/base/win32.h"
#include "common/threads/threads.h"
#include "qev/IBlockOperations.h"
#include "qev/types.h"

namespace Qev {

// The command type of custom commands, and the custom id of both legacy commands.
inline constexpr std::int32_t COMMAND_CUSTOM = 0;
inline constexpr std::int32_t kLegacyCustomCommandID = 1;

class ICustomCommand : public ICommand {
public:
    virtual std::int32_t GetCustomCommandID() const = 0;

protected:
    ~ICustomCommand() = default;
};

// Reference counting (from 0: the issuer takes the first reference), the
// command type 0 and the custom id.
class CCustomCommandImpl : public ICustomCommand {
public:
    explicit CCustomCommandImpl(std::int32_t customID) : m_customID(customID) {}
    virtual ~CCustomCommandImpl() = default;
    CCustomCommandImpl(const CCustomCommandImpl&) = delete;
    CCustomCommandImpl& operator=(const CCustomCommandImpl&) = delete;

    void Destroy() override { delete this; }
    std::int32_t AddRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::int32_t Release() override
    {
        const std::int32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    std::int32_t GetCommandType() const override { return COMMAND_CUSTOM; }
    std::int32_t GetCustomCommandID() const override { return m_customID; }

private:
    std::atomic<std::int32_t> m_count{0};
    std::int32_t m_customID;
};

// A legacy block's instance initialisation: the stored signature and layout
// (null for a new block) and the private-data text (a null text kept as "").
class CInitInstanceCommand final : public CCustomCommandImpl {
public:
    CInitInstanceCommand(IBlockSignature* signature, IBlockLayout* layout, const char* privateData)
        : CCustomCommandImpl(kLegacyCustomCommandID), m_signature(signature), m_layout(layout),
          m_privateData(privateData ? privateData : "")
    {
    }
    IBlockSignature* GetSignature() const { return m_signature; }
    IBlockLayout* GetLayout() const { return m_layout; }
    const std::string& GetPrivateDataText() const { return m_privateData; }

private:
    IBlockSignature* m_signature;
    IBlockLayout* m_layout;
    std::string m_privateData;
};

using LegacyGUICallback = legacy::com::LegacyGUICallback;

class CInvokeGUICallbackCommand final : public CCustomCommandImpl {
public:
    CInvokeGUICallbackCommand(LegacyGUICallback callback, std::int32_t user)
        : CCustomCommandImpl(kLegacyCustomCommandID), m_callback(callback), m_user(user)
    {
    }
    void Invoke() const { m_callback(m_user); }

private:
    LegacyGUICallback m_callback;
    std::int32_t m_user;
};

class CLegacyGUIThread : public CTQMsgThread, public ICommandTarget {
public:
    // The timeout in ticks of 100 ns; the thread keeps it in milliseconds
    // (its exit wait). Made suspended: Start runs it.
    explicit CLegacyGUIThread(TIME timeout);
    ~CLegacyGUIThread() override;

    // Runs the callback of a CInvokeGUICallbackCommand on the calling thread
    // (true); any other command, or one of the wrong class, gives false.
    bool ExecuteCommand(ICommand* command) override;

    // The apartment the start sets up: kind 0 or 1 single-threaded, 2 with the
    // flags (the thread's own: 2 and 0, a multi-threaded apartment).
    std::int32_t GetComInitKind() const { return m_comInitKind; }
    std::uint32_t GetComFlags() const { return m_comFlags; }

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    // The component layer's apartment initialisation; a failure fails the start.
    virtual HRESULT InitializeApartment();

private:
    std::uint32_t m_comFlags = 0;
    std::int32_t m_comInitKind = 2;
};

// Hands a CInvokeGUICallbackCommand to the target and waits for it: E_POINTER
// for a null callback (no command is made), else S_OK.
HRESULT InvokeGUICallback(ICommandTarget& target, LegacyGUICallback callback, std::int32_t user);

// What a legacy block's command target does with the command: a custom
// command with id 1 must be a CInitInstanceCommand (else false, as for any
// failure of the initialisation of the IException family), which is run by
// initialise (true); for every other command, none (the block base handles it).
std::optional<bool> ExecuteLegacyBlockCommand(ICommand* command,
                                              const std::function<void(const CInitInstanceCommand&)>& initialise);

}  // namespace Qev
