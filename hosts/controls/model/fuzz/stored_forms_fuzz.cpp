// The stored forms of the compound properties (fonts, composites, matrices,
// colours, real points and sizes) under arbitrary texts, read through a
// settings store as the editor reads its stored property sets. Checks: a load
// fails only with CTQLogicException and then leaves the whole value and every
// part as they were; a loaded value has its parts in step with it; what it
// saves loads back to the same value (fonts: to the same text); a count part
// set afterwards either resizes the matrix or is put back, a composite part
// set afterwards rebuilds the text.
#include "hosts/controls/model/fuzz/stored_forms_fuzz.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/exceptions.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_store.h"

namespace {

enum StoredKind { skFont, skComposite, skMatrixInt, skMatrixReal, skColor, skPoint, skSize };

const char* const kKindNames[] = {"font", "composite", "int matrix", "real matrix", "colour", "point", "size"};

[[noreturn]] void Fail(const char* what, int kind, const std::string& text)
{
    std::fprintf(stderr, "%s (%s): \"%s\"\n", what, kKindNames[kind], text.c_str());
    std::abort();
}

// The store of the run, in a folder of its own that is removed at exit. The
// document's memory grows with every text set in it, so the store is made
// anew every few thousand inputs.
constexpr int kInputsPerStore = 5000;

CTQXmlSettings& Store(bool renew = false)
{
    // Never destroyed: the exit handler that removes the folder reads it.
    static const std::string& folder = *[] {
        tqc::XmlInitialize();
        std::string pattern = (std::filesystem::temp_directory_path() / "qev_stored_forms_XXXXXX").string();
        auto* made = new std::string(::mkdtemp(pattern.data()));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return made;
    }();
    static std::unique_ptr<CTQXmlSettings> store;
    if (!store || renew) {
        store.reset();
        store = std::make_unique<CTQXmlSettings>();
        tqc::OpenPropertyStore(*store, (folder + "/store.xml").c_str(), true);
    }
    return *store;
}

std::unique_ptr<CTQProperty> Make(int kind)
{
    CTQPropertyCategory* none = nullptr;
    switch (kind) {
    case skFont: {
        LOGFONTA font{};
        std::strcpy(font.lfFaceName, "Seed");
        font.lfHeight = -12;
        font.lfWeight = 700;
        return std::make_unique<CTQProperty_Font>("P", "", "", none, CTQValue(&font), nullptr);
    }
    case skComposite: {
        auto composite = std::make_unique<CTQProperty_Composite>("P", "", "", none, nullptr);
        composite->AddInteger("X", "", "");
        composite->AddReal("Size", "", "");
        composite->AddBoolean("Solid", "", "");
        composite->SetValue(CTQValue("1; 2.5; 0"), nullptr);
        return composite;
    }
    case skMatrixInt: {
        const int elements[] = {1, 2, 3, 4, 5, 6};
        return std::make_unique<CTQProperty_MatrixInt>("P", "", "", none, CTQValue(CTQMatrixT<int>(2, 3, elements)),
                                                       nullptr);
    }
    case skMatrixReal: {
        const double elements[] = {0.5, -1, 1e10};
        return std::make_unique<CTQProperty_MatrixReal>("P", "", "", none, CTQValue(CTQMatrix(3, 1, elements)),
                                                        nullptr);
    }
    case skColor:
        return std::make_unique<CTQProperty_Color>("P", "", "", none, CTQValue(COLORREF{0x123456}), nullptr);
    case skPoint:
        return std::make_unique<CTQProperty_PointReal>("P", "", "", none, CTQValue(CTQPointReal{1, -2}), nullptr);
    default:
        return std::make_unique<CTQProperty_SizeReal>("P", "", "", none, CTQValue(CTQSizeReal{3, 4}), nullptr);
    }
}

// Equal, with NaN equal to NaN (a stored NaN may read back with other bits).
bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameValue(const CTQValue& a, const CTQValue& b)
{
    if (a.IsNull() || b.IsNull() || a.GetType() != b.GetType())
        return a.IsNull() == b.IsNull() && a.GetType() == b.GetType();
    switch (a.GetType()) {
    case CTQValue::vtDouble:
        return SameDouble(a.GetDouble(), b.GetDouble());
    case CTQValue::vtPointReal:
        return SameDouble(a.GetPointReal().x, b.GetPointReal().x) && SameDouble(a.GetPointReal().y, b.GetPointReal().y);
    case CTQValue::vtSizeReal:
        return SameDouble(a.GetSize().cx, b.GetSize().cx) && SameDouble(a.GetSize().cy, b.GetSize().cy);
    case CTQValue::vtMatrixReal: {
        const CTQMatrix& x = a.GetMatrixReal();
        const CTQMatrix& y = b.GetMatrixReal();
        if (x.GetRows() != y.GetRows() || x.GetColumns() != y.GetColumns())
            return false;
        for (int i = 0; i < x.GetCount(); ++i)
            if (!SameDouble(x.GetData()[i], y.GetData()[i]))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

std::string Text(const CTQValue& value)
{
    CTQValue text(CTQValue::vtString);
    text.ConvertFrom(value);
    return text.IsNull() ? std::string("(null)") : std::string(text.GetString());
}

// The whole value and the part values, in order.
std::vector<CTQValue> Snapshot(const CTQProperty& p)
{
    std::vector<CTQValue> values{p.GetValue()};
    for (const CTQProperty* part : p.GetChildren().GetProperties())
        values.push_back(part->GetValue());
    return values;
}

bool SameSnapshot(const std::vector<CTQValue>& a, const std::vector<CTQValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameValue(a[i], b[i]))
            return false;
    return true;
}

// The parts a property of the kind derives from the value, made anew.
void CheckInStep(int kind, const CTQProperty& p, const std::string& text)
{
    std::unique_ptr<CTQProperty> fresh = Make(kind);
    fresh->SetValue(p.GetValue(), nullptr);
    if (!SameSnapshot(Snapshot(*fresh), Snapshot(p)))
        Fail("the parts are not in step with the loaded value", kind, text);
}

bool Load(CTQProperty& p, const char* key)
{
    try {
        p.Load(Store(), key);
        return true;
    } catch (const CTQLogicException&) {
        return false;
    }
}

// Null when the store refuses the value: a text that a settings file cannot
// hold (a control character read from the fuzzed store) is not written.
std::unique_ptr<CTQProperty> SavedAndLoaded(int kind, const CTQProperty& p, const std::string& text)
{
    try {
        p.Save(Store(), "Back");
    } catch (const CTQXmlException&) {
        return nullptr;
    }
    std::unique_ptr<CTQProperty> back = Make(kind);
    if (!Load(*back, "Back"))
        Fail("a saved value does not load back", kind, text);
    return back;
}

void ChangeAPart(int kind, CTQProperty& p, std::int32_t number, const std::string& text)
{
    if (kind == skComposite) {
        auto& composite = static_cast<CTQProperty_Composite&>(p);
        composite.SetPartValue("X", CTQValue(static_cast<long>(number)), nullptr);
        if (Text(composite.GetValue()) != Text(composite.BuildText()))
            Fail("a composite part change did not rebuild the text", kind, text);
        return;
    }
    if (kind != skMatrixInt && kind != skMatrixReal)
        return;
    CTQProperty* rows = p.GetChild("SubProp:NumRows");
    try {
        rows->SetValue(CTQValue(static_cast<long>(number)), nullptr);
    } catch (const CTQLogicException&) {
        // Refused by the part's domain, by a null matrix, or by a size the matrix cannot have.
    }
    if (p.GetValue().IsNull())
        return;
    const std::int32_t actual = kind == skMatrixInt ? p.GetValue().GetMatrixInt().GetRows()
                                                    : p.GetValue().GetMatrixReal().GetRows();
    if (rows->GetValue().IsNull() || rows->GetValue().GetInt() != actual)
        Fail("the row count part is not the matrix's row count", kind, text);
}

}  // namespace

void CheckStoredForm(int selector, const std::string& text, std::int32_t number)
{
    const int kind = selector % kStoredFormKinds;
    // A matrix of 4096 elements or more is asked for, and the answer is No.
    CTQProperty_MatrixInt::SetSizeQuestion([](const char*, const char*) { return false; });
    static int inputs = 0;
    CTQXmlSettings& store = Store(++inputs % kInputsPerStore == 0);
    try {
        store.WriteString(text.c_str(), "Fuzz", "P");
    } catch (const CTQXmlException&) {
        return;  // a text the store does not hold
    }
    std::unique_ptr<CTQProperty> p = Make(kind);
    const std::vector<CTQValue> before = Snapshot(*p);
    if (!Load(*p, "Fuzz")) {
        if (!SameSnapshot(before, Snapshot(*p)))
            Fail("a failed load changed the property", kind, text);
        return;
    }
    CheckInStep(kind, *p, text);
    if (!p->GetValue().IsNull()) {
        std::unique_ptr<CTQProperty> back = SavedAndLoaded(kind, *p, text);
        if (!back)
            return;
        // A font's text form keeps the face, size and styles: a face cut to its
        // 31 bytes may lose white space that the cut left at its end, once.
        if (kind == skFont) {
            std::unique_ptr<CTQProperty> again = SavedAndLoaded(kind, *back, text);
            if (!again)
                Fail("a saved font is refused when saved again", kind, text);
            if (Text(again->GetValue()) != Text(back->GetValue()))
                Fail("a saved font is not stable", kind, text);
        } else if (!SameValue(back->GetValue(), p->GetValue())) {
            Fail("a saved value loads back as another", kind, text);
        }
    }
    ChangeAPart(kind, *p, number, text);
}
