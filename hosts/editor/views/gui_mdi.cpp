#include "hosts/editor/views/gui_mdi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/log_text.h"
#include "hosts/controls/model/value.h"
#include "kernel/objects/exception_impl.h"

namespace qev::editor {

namespace {

std::string ReadText(Qev::IPropertyContainer* object, const char* name)
{
    const std::int32_t length = object->GetPropertyValueAsText(kGuiMdi, name, nullptr, 0);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    object->GetPropertyValueAsText(kGuiMdi, name, buffer.data(), length + 1);
    return buffer.data();
}

// A stored text that is not of the form the key keeps: the text and the form.
[[noreturn]] void Unreadable(const std::string& text, const char* form)
{
    throw Qev::CLogicExceptionImpl("the stored text \"%s\" is no %s", tqc::QuotedValue(text).c_str(), form);
}

double WholeDouble(const std::string& text)
{
    if (text.empty())
        return 0.0;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        Unreadable(text, "number");
    return value;
}

int WholeInt(const std::string& text)
{
    if (text.empty())
        return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        Unreadable(text, "32-bit integer");
    return static_cast<int>(value);
}

// The text converted into a value of the kind of `typed`.
CTQValue FromText(const std::string& text, CTQValue typed)
{
    try {
        typed.ConvertFrom(CTQValue(text.c_str()));
    } catch (const CTQException&) {
        Unreadable(text, "value of the key's kind");
    }
    return typed;
}

std::string ToText(const CTQValue& value)
{
    CTQValue text(CTQValue::vtString);
    text.ConvertFrom(value);
    return text.GetString();
}

void Write(Qev::IPropertyContainer* object, const char* name, const std::string& text)
{
    object->SetPropertyValueFromText(kGuiMdi, name, text.c_str());
}

}  // namespace

std::string GuiDoubleText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string GuiPointText(double x, double y)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.15g;%.15g", x, y);
    return text;
}

COLORREF GetGuiColor(Qev::IPropertyContainer* object, const char* name)
{
    return FromText(ReadText(object, name), CTQValue(COLORREF{0})).GetColor();
}

LOGFONTA GetGuiFont(Qev::IPropertyContainer* object, const char* name)
{
    return *FromText(ReadText(object, name), CTQValue(static_cast<const LOGFONTA*>(nullptr))).GetFont();
}

int GetGuiInt(Qev::IPropertyContainer* object, const char* name) { return WholeInt(ReadText(object, name)); }

int GetGuiIntOr(Qev::IPropertyContainer* object, const char* name, int fallback)
{
    if (!object->HasProperty(kGuiMdi, name))
        return fallback;
    try {
        return GetGuiInt(object, name);
    } catch (const Qev::IException&) {
        return fallback;
    }
}

double GetGuiDouble(Qev::IPropertyContainer* object, const char* name) { return WholeDouble(ReadText(object, name)); }

CTQPointReal GetGuiPoint(Qev::IPropertyContainer* object, const char* name)
{
    const std::string text = ReadText(object, name);
    const std::size_t split = text.find(';');
    if (split == std::string::npos)
        Unreadable(text, "point \"x;y\"");
    return {WholeDouble(text.substr(0, split)), WholeDouble(text.substr(split + 1))};
}

std::string GetGuiString(Qev::IPropertyContainer* object, const char* name) { return ReadText(object, name); }

std::string GetGuiStringOr(Qev::IPropertyContainer* object, const char* name, const std::string& fallback)
{
    return object->HasProperty(kGuiMdi, name) ? ReadText(object, name) : fallback;
}

void SetGuiColor(Qev::IPropertyContainer* object, const char* name, COLORREF color)
{
    Write(object, name, ToText(CTQValue(color)));
}

void SetGuiFont(Qev::IPropertyContainer* object, const char* name, const LOGFONTA* font)
{
    Write(object, name, ToText(CTQValue(font)));
}

void SetGuiInt(Qev::IPropertyContainer* object, const char* name, int value)
{
    Write(object, name, std::to_string(value));
}

void SetGuiDouble(Qev::IPropertyContainer* object, const char* name, double value)
{
    Write(object, name, GuiDoubleText(value));
}

void SetGuiPoint(Qev::IPropertyContainer* object, const char* name, double x, double y)
{
    Write(object, name, GuiPointText(x, y));
}

void SetGuiString(Qev::IPropertyContainer* object, const char* name, const std::string& text)
{
    Write(object, name, text);
}

void SetGuiProperty(Qev::IPropertyContainer* object, const CTQProperty& property)
{
    const char* name = property.GetName().GetString();
    const CTQValue& value = property.GetValue();
    switch (property.GetKind()) {
    case CTQProperty::pkInteger:
    case CTQProperty::pkEnum: SetGuiInt(object, name, value.GetInt()); break;
    case CTQProperty::pkBoolean: SetGuiInt(object, name, value.AsBool(false) ? 1 : 0); break;
    case CTQProperty::pkString:
        SetGuiString(object, name, value.GetString() != nullptr ? value.GetString() : "");
        break;
    case CTQProperty::pkColor: SetGuiColor(object, name, value.GetColor()); break;
    case CTQProperty::pkFont: SetGuiFont(object, name, value.GetFont()); break;
    case CTQProperty::pkPointReal: {
        const CTQPointReal p = value.GetPointReal();
        SetGuiPoint(object, name, p.x, p.y);
        break;
    }
    case CTQProperty::pkSizeReal: {
        const CTQSizeReal s = value.GetSize();
        SetGuiPoint(object, name, s.cx, s.cy);
        break;
    }
    default: break;
    }
}

void GetGuiProperty(Qev::IPropertyContainer* object, CTQProperty& property, CTQPropertyHandler* except)
{
    const char* name = property.GetName().GetString();
    switch (property.GetKind()) {
    case CTQProperty::pkInteger:
    case CTQProperty::pkEnum: property.SetValue(CTQValue(static_cast<long>(GetGuiInt(object, name))), except); break;
    case CTQProperty::pkBoolean: property.SetValue(CTQValue(GetGuiInt(object, name) != 0), except); break;
    case CTQProperty::pkString: property.SetValue(CTQValue(GetGuiString(object, name).c_str()), except); break;
    case CTQProperty::pkColor: property.SetValue(CTQValue(GetGuiColor(object, name)), except); break;
    case CTQProperty::pkFont: {
        const LOGFONTA font = GetGuiFont(object, name);
        property.SetValue(CTQValue(&font), except);
        break;
    }
    case CTQProperty::pkPointReal: property.SetValue(CTQValue(GetGuiPoint(object, name)), except); break;
    case CTQProperty::pkSizeReal: {
        const CTQPointReal p = GetGuiPoint(object, name);
        property.SetValue(CTQValue(CTQSizeReal{p.x, p.y}), except);
        break;
    }
    default: break;
    }
}

std::string ExceptionText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Qev::IException& e) {
        return e.GetDescription() ? e.GetDescription() : "";
    } catch (const CTQException& e) {
        char text[1024] = {};
        e.FormatDescription(text, sizeof text);
        return text;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace qev::editor
