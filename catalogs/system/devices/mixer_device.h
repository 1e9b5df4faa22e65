#pragma once
// The mixer device ("mixer_device"): one object per mixer of the mixer layer
// (mixer_layer.h), named by the unique id its enumerator gives it, shared by
// every block that names it. OpenDevice and CloseDevice are counted: the
// first opens the mixer and builds its tree, one line per destination, each
// with its sources, and the controls of every line and source; the last
// closes it and destroys the tree. Users hold the tree's objects only while
// they hold the device open.
//
// A fader takes x in [0, 1] (a value outside is clamped) and sends x times
// 65520, truncated, as one value for every channel; a switch sends 1 or 0.
// Values are not read back: GetValue answers 0.0 and GetSwitch false.
//
// An opening that fails (the mixer not found, message 3022; not opened, 3025;
// a source or the controls unreadable, 3026 and 3036; the capabilities of a
// mixer unreadable, 3021) throws the logic exception with the module's text,
// leaves the device closed and does not count: the caller does not close it,
// and the next OpenDevice tries again. Setting a value that the mixer refuses
// throws message 3037 with the control's name.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/devices/mixer_layer.h"
#include "sdk/catalog_device.h"

namespace Qev::system {

class IMixerDeviceControl {
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetShortName() const = 0;
    virtual bool IsFader() const = 0;
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
    virtual bool IsSwitch() const = 0;
    virtual bool GetSwitch() const = 0;
    virtual void SetSwitch(bool on) = 0;

protected:
    ~IMixerDeviceControl() = default;
};

// A line or a source: what holds controls.
class IMixerDeviceControls {
public:
    virtual std::int32_t GetControlCount() const = 0;
    // Indices lie in [0, count): the device does not check them.
    virtual IMixerDeviceControl* GetControl(std::int32_t index) const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetShortName() const = 0;

protected:
    ~IMixerDeviceControls() = default;
};

class IMixerDeviceSource : public IMixerDeviceControls {
protected:
    ~IMixerDeviceSource() = default;
};

class IMixerDeviceLine : public IMixerDeviceControls {
public:
    virtual std::int32_t GetSourceCount() const = 0;
    virtual IMixerDeviceSource* GetSource(std::int32_t index) const = 0;

protected:
    ~IMixerDeviceLine() = default;
};

class IMixerDevice : public IDevice {
public:
    virtual void OpenDevice() = 0;
    virtual void CloseDevice() = 0;
    virtual std::int32_t GetLineCount() const = 0;
    virtual IMixerDeviceLine* GetLine(std::int32_t index) const = 0;
    // The number of the current opening (it grows with every opening): the
    // objects of an earlier opening are gone.
    virtual std::uint64_t GetOpening() const = 0;

protected:
    ~IMixerDevice() = default;
};

class CMixerDeviceImpl;

class CMixerDeviceControlImpl final : public IMixerDeviceControl {
public:
    CMixerDeviceControlImpl(CMixerDeviceImpl& device, MixerControlRecord record)
        : m_device(device), m_record(std::move(record))
    {
    }
    const char* GetName() const override { return m_record.name.c_str(); }
    const char* GetShortName() const override { return m_record.shortName.c_str(); }
    bool IsFader() const override { return m_record.kind == MixerControlKind::kFader; }
    double GetValue() const override { return 0.0; }
    void SetValue(double value) override;
    bool IsSwitch() const override { return m_record.kind == MixerControlKind::kSwitch; }
    bool GetSwitch() const override { return false; }
    void SetSwitch(bool on) override;

private:
    CMixerDeviceImpl& m_device;
    MixerControlRecord m_record;
};

// What lines and sources share: their record and their controls.
template <class I>
class CMixerControlsImpl : public I {
public:
    explicit CMixerControlsImpl(MixerLineRecord record) : m_record(std::move(record)) {}
    std::int32_t GetControlCount() const override { return static_cast<std::int32_t>(m_controls.size()); }
    IMixerDeviceControl* GetControl(std::int32_t index) const override
    {
        return m_controls[static_cast<std::size_t>(index)].get();
    }
    const char* GetName() const override { return m_record.name.c_str(); }
    const char* GetShortName() const override { return m_record.shortName.c_str(); }
    const MixerLineRecord& Record() const { return m_record; }
    std::vector<std::unique_ptr<CMixerDeviceControlImpl>>& Controls() { return m_controls; }

private:
    MixerLineRecord m_record;
    std::vector<std::unique_ptr<CMixerDeviceControlImpl>> m_controls;
};

class CMixerDeviceSourceImpl final : public CMixerControlsImpl<IMixerDeviceSource> {
public:
    using CMixerControlsImpl::CMixerControlsImpl;
};

class CMixerDeviceLineImpl final : public CMixerControlsImpl<IMixerDeviceLine> {
public:
    using CMixerControlsImpl::CMixerControlsImpl;
    std::int32_t GetSourceCount() const override { return static_cast<std::int32_t>(m_sources.size()); }
    IMixerDeviceSource* GetSource(std::int32_t index) const override
    {
        return m_sources[static_cast<std::size_t>(index)].get();
    }
    std::vector<std::unique_ptr<CMixerDeviceSourceImpl>>& Sources() { return m_sources; }

private:
    std::vector<std::unique_ptr<CMixerDeviceSourceImpl>> m_sources;
};

class CMixerDeviceImpl final : public CDeviceImpl<IMixerDevice> {
public:
    explicit CMixerDeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}
    ~CMixerDeviceImpl() override;

    void OpenDevice() override;
    void CloseDevice() override;
    std::int32_t GetLineCount() const override { return static_cast<std::int32_t>(m_lines.size()); }
    IMixerDeviceLine* GetLine(std::int32_t index) const override
    {
        return m_lines[static_cast<std::size_t>(index)].get();
    }
    std::uint64_t GetOpening() const override { return m_opening; }

    // The controls' sending of their values; message 3037 with the control's
    // name when the mixer refuses it.
    void Send(const MixerControlRecord& control, std::uint32_t value);
    void Send(const MixerControlRecord& control, bool on);

private:
    void Open();
    // The tree of the mixer of the layer's index, opened.
    void Build(std::int32_t index, const MixerCapabilities& capabilities);
    void BuildControls(IMixerConnection& connection, const MixerLineRecord& record,
                       std::vector<std::unique_ptr<CMixerDeviceControlImpl>>& controls);
    void Close();

    // Guards the open count and the opening and closing.
    std::recursive_mutex m_lock;
    int m_openCount = 0;
    std::uint64_t m_opening = 0;
    // The layer is held with the open mixer: a layer replaced meanwhile stays
    // until the mixer closes.
    std::shared_ptr<IMixerBackend> m_backend;
    std::unique_ptr<IMixerConnection> m_connection;
    MixerCapabilities m_capabilities;
    std::vector<std::unique_ptr<CMixerDeviceLineImpl>> m_lines;
};

// The value a fader set to x sends: x clamped to [0, 1], times 65520, truncated.
std::uint32_t FaderValue(double x);

}  // namespace Qev::system
