#pragma once
// A backend whose device statuses and properties a test sets: the OpenGL
// binding and the selection answer what the test scripted for each device,
// the properties are the test's, and every call of those is written to a log
// (as "GLSetGLDevice(2)", "SetDevice(0)", "GetDeviceProperties(0)",
// "ThreadExit()"). Memory, copies and launches are the CPU reference device's.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/cuda_runtime/cuda_runtime.h"
#include "libs/cuda_runtime/testing/forwarding_backend.h"

namespace Qev::cuda_runtime::testing {

class CScriptedBackend final : public CForwardingBackend {
public:
    CScriptedBackend()
    {
        m_properties.maxThreadsPerBlock = 1024;
        m_properties.maxThreadsDim[0] = 1024;
        m_properties.maxThreadsDim[1] = 1024;
        m_properties.maxThreadsDim[2] = 64;
    }

    // What a call answers for that device (0 for a device not scripted).
    void ScriptGLSetGLDevice(int device, cudaError_t status) { Set(m_gl, device, status); }
    void ScriptSetDevice(int device, cudaError_t status) { Set(m_select, device, status); }
    void SetDeviceCount(int count) { m_count = count; }
    void SetLimits(int maxThreadsDim0, int maxThreadsPerBlock)
    {
        m_properties.maxThreadsDim[0] = maxThreadsDim0;
        m_properties.maxThreadsPerBlock = maxThreadsPerBlock;
    }

    std::vector<std::string> Log() const
    {
        const std::lock_guard lock(m_lock);
        return m_log;
    }
    void ClearLog()
    {
        const std::lock_guard lock(m_lock);
        m_log.clear();
    }

    cudaError_t GetDeviceCount(int* count) override
    {
        *count = m_count;
        return cudaSuccess;
    }
    const char* GetErrorString(cudaError_t) override { return nullptr; }
    cudaError_t SetDevice(int device) override { return Answer(m_select, "SetDevice", device); }
    cudaError_t GetDeviceProperties(cudaDeviceProp* properties, int device) override
    {
        Write("GetDeviceProperties(" + std::to_string(device) + ")");
        *properties = m_properties;
        return cudaSuccess;
    }
    cudaError_t GLSetGLDevice(int device) override { return Answer(m_gl, "GLSetGLDevice", device); }
    cudaError_t ThreadExit() override
    {
        Write("ThreadExit()");
        return cudaSuccess;
    }

private:
    void Set(std::map<int, cudaError_t>& table, int device, cudaError_t status)
    {
        const std::lock_guard lock(m_lock);
        table[device] = status;
    }
    cudaError_t Answer(const std::map<int, cudaError_t>& table, const char* call, int device)
    {
        Write(std::string(call) + "(" + std::to_string(device) + ")");
        const std::lock_guard lock(m_lock);
        const auto found = table.find(device);
        return found == table.end() ? cudaSuccess : found->second;
    }
    void Write(std::string line)
    {
        const std::lock_guard lock(m_lock);
        m_log.push_back(std::move(line));
    }

    mutable std::mutex m_lock;
    std::map<int, cudaError_t> m_gl;
    std::map<int, cudaError_t> m_select;
    int m_count = 1;
    cudaDeviceProp m_properties;
    std::vector<std::string> m_log;
};

}  // namespace Qev::cuda_runtime::testing
