#pragma once
// Datatype values and the objects that describe them: init infos, domains,
// layouts and converters.
#include "qev/ISerialize.h"

namespace Qev {

class QEV_EXPORT IDatatypeInitInfo : public ISerialize {
protected:
    ~IDatatypeInitInfo() = default;
};

// A value that flows through a patch. Besides its value it carries five times
// (TIME ticks; TIME_UNKNOWN and TIME_INFINITE are reserved) and a reliability,
// 0.0 unreliable to 1.0 safe. The operations keep this order: catalog modules
// call them by position.
class QEV_EXPORT IDatatype : public ISerialize {
public:
    virtual void Init(IDatatypeInitInfo* initInfo) = 0;
    virtual void Done() = 0;
    virtual IDatatypeInitInfo* GetInitInfo() = 0;
    // Exchanges the values (not the times) of two datatypes of one class.
    virtual void Swap(IDatatype* other) = 0;
    virtual TIME GetCreationTime() const = 0;
    virtual void SetCreationTime(TIME time) = 0;
    virtual TIME GetPresentationTime() const = 0;
    virtual void SetPresentationTime(TIME time) = 0;
    virtual TIME GetMediaTime() const = 0;
    virtual void SetMediaTime(TIME time) = 0;
    virtual TIME GetDuration() const = 0;
    virtual void SetDuration(TIME time) = 0;
    virtual TIME GetMediaDuration() const = 0;
    virtual void SetMediaDuration(TIME time) = 0;
    virtual void SetReliability(double reliability) = 0;
    virtual double GetReliability() const = 0;

protected:
    ~IDatatype() = default;
};

// The values a parameter may take.
class QEV_EXPORT IDatatypeDomain : public ISerialize {
public:
    // Brings the datatype's value into the domain.
    virtual void Clamp(IDatatype* datatype) = 0;
    virtual bool IsValid(IDatatype* datatype) = 0;

protected:
    ~IDatatypeDomain() = default;
};

class QEV_EXPORT IDatatypeLayout : public ISerialize {
protected:
    ~IDatatypeLayout() = default;
};

// A converter is told which concrete source and destination classes it serves,
// prepared with their init infos, and then converts any number of values.
class QEV_EXPORT IDatatypeConverter : public IObject {
public:
    virtual void SetSourceCatalogID(const char* id) = 0;
    virtual void SetSourceClassID(const char* id) = 0;
    virtual void SetDestCatalogID(const char* id) = 0;
    virtual void SetDestClassID(const char* id) = 0;
    virtual const char* GetSourceCatalogID() const = 0;
    virtual const char* GetSourceClassID() const = 0;
    virtual const char* GetDestCatalogID() const = 0;
    virtual const char* GetDestClassID() const = 0;
    // Writes the destination's value (and time attributes) from the source's.
    virtual void Convert(IDatatype* source, IDatatype* destination) = 0;
    virtual void Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination) = 0;

protected:
    ~IDatatypeConverter() = default;
};

}  // namespace Qev
