#pragma once
// The bang generator: emits a bang (a trigger stamped with the time of
// emission) whenever one of its enabled sources fires: patch start, a period
// of the patch clock, an absolute time, a key in the host application, a key
// anywhere in the system, or its "bang" parameter pressed while running.
//
// Pins:
//   parameter "bang"                  (kernel, trigger)        run time only
//   parameter "patch_start"           (kernel, bool)           default false
//   parameter "key_press", "key_release"                (kernel, bool) default false
//   parameter "key"                   (kernel, acceleratorkey) application key
//   parameter "system-key_press", "system-key_release"  (kernel, bool) default false
//   parameter "systemkey"             (kernel, acceleratorkey) system key
//   parameter "periodic"              (kernel, bool)           default false
//   parameter "period", "phase"       (kernel, time)           default 1 s, 0; period > 0
//   parameter "absolute"              (kernel, bool)           default false
//   parameter "absolute_time_instant" (kernel, time)           default 0
//   output    "bang"                  (kernel, trigger)
#include <cstdint>
#include <string>

#include "kernel/blocks/key_sources.h"
#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

inline constexpr TIME kBangDefaultPeriod = 10000000;  // one second in 100-ns ticks

class CBangGeneratorImpl : public CKernelBlock, private IKeyListener {
public:
    CBangGeneratorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel) {}
    ~CBangGeneratorImpl() override { StopListening(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override
    {
        Stamp(m_output);
        return true;
    }
    void OnDone() override;

private:
    void BindParameters();
    void ApplyActivation();
    void UpdateApplicationKeys();
    void UpdateSystemKeys();
    void StopListening();
    HWND HostWindow() const;
    bool KeyMatches(IAcceleratorKey* key, std::uint16_t virtualKey, bool shift, bool control, bool alt) const;
    bool OnApplicationKey(std::uint16_t virtualKey, bool released, bool shift, bool control, bool alt) override;
    void OnSystemKey(std::uint16_t virtualKey, bool released, bool shift, bool control, bool alt) override;

    IDatatype* m_output = nullptr;
    IBool* m_patchStart = nullptr;
    IBool* m_keyPress = nullptr;
    IBool* m_keyRelease = nullptr;
    IAcceleratorKey* m_key = nullptr;
    IBool* m_systemKeyPress = nullptr;
    IBool* m_systemKeyRelease = nullptr;
    IAcceleratorKey* m_systemKey = nullptr;
    IBool* m_periodic = nullptr;
    ITime* m_period = nullptr;
    ITime* m_phase = nullptr;
    IBool* m_absolute = nullptr;
    ITime* m_absoluteTime = nullptr;
};

}  // namespace Qev
