#pragma once
// The kernel's profiler: named timing counters (profiling infos), grouped by
// profiling info classes and optionally attached to a source object (a block).
// Durations are kernel times (100-ns ticks).
#include <cstdint>
#include <span>

#include "qev/ICollection.h"
#include "qev/IObject.h"
#include "qev/IObjectClass.h"

namespace Qev {

class IProfiler;

// Count, mean, standard deviation, minimum and maximum of the samples; each
// object has its own lock. With no sample the minimum is 0x7FFFFFFFFFFFFFFF and
// the maximum 0x8000000000000000.
class QEV_EXPORT IProfilingStatistics : public tqc::I_ReferenceCountedClass {
public:
    virtual void Reset() = 0;
    virtual std::int64_t GetMean() const = 0;
    virtual double GetStdDev() const = 0;
    virtual std::int64_t GetMin() const = 0;
    virtual std::int64_t GetMax() const = 0;
    virtual std::int64_t GetCount() const = 0;
    // A negative sample is ignored.
    virtual void AddSample(std::int64_t sample) = 0;

protected:
    ~IProfilingStatistics() = default;
};

// One counter; its class is its profiling info class.
class QEV_EXPORT IProfilingInfo : public IObject {
public:
    virtual const char* GetName() const = 0;
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
    // Lent without a reference.
    virtual IProfilingStatistics* GetStatistics() = 0;
    virtual const IProfilingStatistics* GetStatistics() const = 0;
    // The source object, or null for a global info.
    virtual IObject* GetObject() const = 0;
    virtual IProfiler* GetProfiler() = 0;
    virtual const IProfiler* GetProfiler() const = 0;

protected:
    ~IProfilingInfo() = default;
};

using IProfilingInfoCollection = ICollection<IProfilingInfo>;
using IObjectClassList = ICollection<IObjectClass>;

// Objects are lent without a reference; collections are new objects that the
// caller takes.
class QEV_EXPORT IProfiler : public IObject {
public:
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void ResetStatistics() = 0;
    // The class registered with that id, or a new one with the three texts.
    virtual IObjectClass* RegisterProfilingInfoClass(const char* id, const char* name, const char* description) = 0;
    virtual IObjectClass* GetProfilingInfoClass(const char* id) = 0;
    virtual const IObjectClass* GetProfilingInfoClass(const char* id) const = 0;
    // The registered global info, or a new one that is not registered.
    virtual IProfilingInfo* GetProfilingInfo(const IObjectClass* infoClass, const char* name) = 0;
    // The info registered under the source, or a new one registered there.
    virtual IProfilingInfo* GetProfilingInfo(IObject* source, const IObjectClass* infoClass, const char* name) = 0;
    // Finds take no lock: not while infos are added or removed elsewhere.
    virtual IProfilingInfo* FindProfilingInfo(const IObjectClass* infoClass, const char* name) = 0;
    virtual const IProfilingInfo* FindProfilingInfo(const IObjectClass* infoClass, const char* name) const = 0;
    virtual IProfilingInfo* FindProfilingInfo(const IObject* source, const IObjectClass* infoClass,
                                              const char* name) = 0;
    virtual const IProfilingInfo* FindProfilingInfo(const IObject* source, const IObjectClass* infoClass,
                                                    const char* name) const = 0;
    // Removes the info from its source's set; the source's entry stays.
    virtual void RemoveObjectProfilingInfo(IProfilingInfo* info) = 0;
    virtual IProfilingInfoCollection* GetObjectProfilingInfos(const IObject* source) = 0;
    virtual const IProfilingInfoCollection* GetObjectProfilingInfos(const IObject* source) const = 0;
    virtual void AddProfilingInfo(IProfilingInfo* info) = 0;
    // Drops the source's entry with its last info.
    virtual void RemoveProfilingInfo(IProfilingInfo* info) = 0;
    virtual IProfilingInfoCollection* GetProfilingInfos() = 0;
    virtual const IProfilingInfoCollection* GetProfilingInfos() const = 0;
    virtual IObjectClassList* GetProfilingInfoClasses() = 0;
    virtual const IObjectClassList* GetProfilingInfoClasses() const = 0;
    // The global infos, then those of each source in address order.
    virtual IProfilingInfoCollection* GetAllProfilingInfos() = 0;
    virtual const IProfilingInfoCollection* GetAllProfilingInfos() const = 0;

protected:
    ~IProfiler() = default;
};

// The profiling infos that the profiler keeps per object, class and name
// ("profiler::all" or "profiler::user"; "object::init" ... "object::done").
class QEV_EXPORT IPatchModelProfiler {
public:
    // Gets or creates the info; lent without a reference, null when the class
    // is unknown.
    virtual IProfilingInfo* CreateProfilingInfo(IObject* object, const char* className, const char* infoName) = 0;
    virtual bool HasProfilingInfo(IObject* object, const char* className, const char* infoName) = 0;
    virtual void RemoveProfilingInfo(IObject* object, const char* className, const char* infoName) = 0;
    // The infos of every class and name for the object, as CreateProfilingInfo
    // gets or creates them. A profiler may make them when they are first asked
    // for; every query about them answers as if they had been made now.
    virtual void DeclareProfilingInfos(IObject* object, std::span<const char* const> classNames,
                                       std::span<const char* const> infoNames)
    {
        for (const char* infoName : infoNames)
            for (const char* className : classNames)
                CreateProfilingInfo(object, className, infoName);
    }
    // Removes each object's infos of every class and name, as
    // RemoveProfilingInfo does one by one (an object is held no longer once
    // it has none left). A profiler that makes declared infos when they are
    // first asked for drops those never asked for without making them.
    virtual void ReleaseProfilingInfos(std::span<IObject* const> objects, std::span<const char* const> classNames,
                                       std::span<const char* const> infoNames)
    {
        for (IObject* object : objects)
            for (const char* infoName : infoNames)
                for (const char* className : classNames)
                    if (HasProfilingInfo(object, className, infoName))
                        RemoveProfilingInfo(object, className, infoName);
    }

protected:
    ~IPatchModelProfiler() = default;
};

}  // namespace Qev
