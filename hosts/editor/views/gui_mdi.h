#pragma once
// The editor's own state of a kernel object: text properties of the object's
// property set "gui-mdi", which the kernel stores with the patch and never
// reads. Positions and sizes are written "%.15g;%.15g", integers "%i", colours
// and fonts in the property values' text forms. A reader that cannot convert
// the whole text throws the kernel's logic exception ("ILogicException").
#include <string>

#include "common/base/win32.h"
#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/geometry.h"
#include "hosts/controls/model/property.h"
#include "qev/IPropertyContainer.h"

namespace qev::editor {

inline constexpr const char* kGuiMdi = "gui-mdi";

COLORREF GetGuiColor(Qev::IPropertyContainer* object, const char* name);
LOGFONTA GetGuiFont(Qev::IPropertyContainer* object, const char* name);
int GetGuiInt(Qev::IPropertyContainer* object, const char* name);
// The default when the property is absent or its text is not a number.
int GetGuiIntOr(Qev::IPropertyContainer* object, const char* name, int fallback);
double GetGuiDouble(Qev::IPropertyContainer* object, const char* name);
// Two numbers split at the first ';'.
CTQPointReal GetGuiPoint(Qev::IPropertyContainer* object, const char* name);
std::string GetGuiString(Qev::IPropertyContainer* object, const char* name);
std::string GetGuiStringOr(Qev::IPropertyContainer* object, const char* name, const std::string& fallback);

void SetGuiColor(Qev::IPropertyContainer* object, const char* name, COLORREF color);
void SetGuiFont(Qev::IPropertyContainer* object, const char* name, const LOGFONTA* font);
void SetGuiInt(Qev::IPropertyContainer* object, const char* name, int value);
void SetGuiDouble(Qev::IPropertyContainer* object, const char* name, double value);
void SetGuiPoint(Qev::IPropertyContainer* object, const char* name, double x, double y);
void SetGuiString(Qev::IPropertyContainer* object, const char* name, const std::string& text);

// A property's value under the property's own name, in the text form of its
// kind: integers and enumerations "%i", booleans 1 or 0, strings, colours,
// fonts, real points and sizes "x;y". Other kinds are not written.
void SetGuiProperty(Qev::IPropertyContainer* object, const CTQProperty& property);
// Reads it back into the property (a boolean is true for any number but 0);
// throws as the readers do, or CTQLogicException when the property refuses it.
void GetGuiProperty(Qev::IPropertyContainer* object, CTQProperty& property, CTQPropertyHandler* except);

// The text forms the writers use.
std::string GuiDoubleText(double value);
std::string GuiPointText(double x, double y);

// The message of a caught exception of either family (kernel or framework).
std::string ExceptionText(const std::exception_ptr& failure);

}  // namespace qev::editor
