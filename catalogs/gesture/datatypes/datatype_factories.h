#pragma once
// The factory pair of a gesture datatype class, which the module's
// registration names and its implementation part defines: the datatype's
// CreateClass and its init info's CreateClassInitInfo.
#include "qev/IDatatype.h"
#include "qev/IObject.h"

#define QEV_GESTURE_DATATYPE_FACTORIES(Class)                   \
    IObject* Create##Class(const OBJECT_CREATIONCTX* context); \
    IDatatypeInitInfo* Create##Class##InitInfo(const OBJECT_CREATIONCTX* context);
