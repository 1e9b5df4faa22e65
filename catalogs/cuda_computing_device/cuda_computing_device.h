#pragma once
// The CUDA computing device, as the modules that compute on a CUDA device
// reach it: the kernel device of class ("gpgpu", "cuda_computing_device"),
// one object for all CUDA devices of the machine. Opened, it holds one
// processor per CUDA device (position = device ordinal), each a thread on
// which the GPU work for that device runs (cuda_processor.h); the last Close
// releases them.
//
//   IDevice* device = services->CreateDevice("gpgpu", "cuda_computing_device", "");
//   auto* cuda = dynamic_cast<Qev::ICUDAComputingDevice*>(device);
//   cuda->Open();                                   // or Connect()
//   Qev::ICUDAProcessor* processor = cuda->GetProcessor(index);  // borrowed
//   ...
//   cuda->Close();                                  // or Disconnect()
#include <cstdint>

#include "catalogs/cuda_computing_device/cuda_processor.h"
#include "qev/IDevice.h"

namespace Qev {

// A device that runs work on processors of its own.
class IComputingDevice : public IDevice {
public:
    // The processors of the device while it is open (0 when closed).
    virtual std::int32_t GetProcessorCount() = 0;
    // The processor of that index, without a reference added; an index
    // outside 0 .. GetProcessorCount() - 1 throws a logic exception.
    virtual ICUDAProcessor* GetProcessor(std::int32_t index) = 0;

protected:
    ~IComputingDevice() = default;
};

class ICUDAComputingDevice : public IComputingDevice {
public:
    // Counts one more user; the first finds the CUDA devices and makes their
    // processors, and returns once they are ready. A failure ("CUDA ERROR(%d):
    // %s" when the devices cannot be counted, or what a processor's start-up
    // or the catalog properties threw) leaves the device as it was: the call
    // did not count.
    virtual void Open() = 0;
    // Counts one user less; the last releases the processors.
    virtual void Close() = 0;

    // The same as Open and Close, under the names some callers use.
    void Connect() { Open(); }
    void Disconnect() { Close(); }

protected:
    ~ICUDAComputingDevice() = default;
};

}  // namespace Qev
