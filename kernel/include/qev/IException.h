#pragma once
// Exceptions that cross module boundaries. They are thrown by value and caught by
// reference to one of these interfaces; the handler reads GetDescription.
#include "common/base/export.h"

namespace Qev {

class QEV_EXPORT IException {
public:
    virtual void Destroy() = 0;
    virtual const char* GetDescription() const = 0;

protected:
    ~IException() = default;
};

class QEV_EXPORT ILogicException : public IException {
protected:
    ~ILogicException() = default;
};

class QEV_EXPORT ICollectionException : public ILogicException {
protected:
    ~ICollectionException() = default;
};

class QEV_EXPORT IIOException : public ILogicException {
protected:
    ~IIOException() = default;
};

class QEV_EXPORT ICastException : public IException {
protected:
    ~ICastException() = default;
};

class QEV_EXPORT IMemoryException : public IException {
protected:
    ~IMemoryException() = default;
};

}  // namespace Qev
