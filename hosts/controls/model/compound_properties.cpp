#include "hosts/controls/model/compound_properties.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/base/exceptions.h"
#include "common/files/xml_settings.h"
#include "common/text/text_conversions.h"
#include "hosts/controls/model/colors.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/controls/model/shared_strings.h"

namespace {

constexpr unsigned kLargeMatrixTextId = 5533;
constexpr std::int64_t kLargeMatrixElements = 4096;
constexpr LONG kBoldWeight = 700;
constexpr LONG kNormalWeight = 400;
// The format of real numbers in stored forms: every digit the double holds.
constexpr const char* kExactRealFormat = "%.17g";

CTQProperty_Font::FontTest& FontTest()
{
    static CTQProperty_Font::FontTest test;
    return test;
}

CTQProperty_MatrixInt::SizeQuestion& SizeQuestion()
{
    static CTQProperty_MatrixInt::SizeQuestion question;
    return question;
}

CTQValue Int(std::int32_t number) { return CTQValue(static_cast<long>(number)); }

template <class Number>
CTQDomainT<Number> AtLeast(Number lower)
{
    CTQDomainT<Number> domain;
    domain.lowerType = CTQDomainT<Number>::bdInclusive;
    domain.lower = lower;
    return domain;
}

// Sets each part from the whole, or to its own null when the whole is null.
void SetPartsNull(CTQProperty& whole)
{
    for (int i = 0; i < whole.GetChildren().GetCount(); ++i) {
        CTQProperty* part = whole.GetChildren().GetProperty(i);
        part->SetValue(CTQValue(part->GetValue().GetType()), &whole);
    }
}

// ---- Matrices as values ---------------------------------------------------------------------

const CTQMatrixT<int>& MatrixOf(const CTQValue& value, int) { return value.GetMatrixInt(); }
const CTQMatrixT<double>& MatrixOf(const CTQValue& value, double) { return value.GetMatrixReal(); }

// ---- Real pairs as values -----------------------------------------------------------------

std::pair<double, double> PairOf(const CTQValue& value)
{
    if (value.GetType() == CTQValue::vtPointReal)
        return {value.GetPointReal().x, value.GetPointReal().y};
    return {value.GetSize().cx, value.GetSize().cy};
}

CTQValue PairValue(CTQValue::EValueType type, double first, double second)
{
    if (type == CTQValue::vtPointReal)
        return CTQValue(CTQPointReal{first, second});
    return CTQValue(CTQSizeReal{first, second});
}

}  // namespace

// ---- Colour -----------------------------------------------------------------------------

namespace {
constexpr CTQDomainT<std::int32_t> kByteDomain{CTQDomainT<std::int32_t>::bdInclusive, 0,
                                                CTQDomainT<std::int32_t>::bdInclusive, 255};
}  // namespace

CTQProperty_Color::CTQProperty_Color(const char* name, const char* caption, const char* description,
                                     const CTQPropertyPlace& place, const CTQValue& value)
    : CTQPropertyKindT(name, caption, description, place, value),
      m_red("SubProp:Red", "Red", "Red Component", this, Int(0), true),
      m_green("SubProp:Green", "Green", "Green Component", this, Int(0), true),
      m_blue("SubProp:Blue", "Blue", "Blue Component", this, Int(0), true)
{
    m_red.SetDomain(kByteDomain);
    m_green.SetDomain(kByteDomain);
    m_blue.SetDomain(kByteDomain);
    UpdateParts();
}

void CTQProperty_Color::UpdateParts()
{
    if (GetValue().IsNull())
        return SetPartsNull(*this);
    const COLORREF rgb = tqc::TranslateColor(GetValue().GetColor(), nullptr, CLR_DEFAULT);
    m_red.SetValue(Int(GetRValue(rgb)), this);
    m_green.SetValue(Int(GetGValue(rgb)), this);
    m_blue.SetValue(Int(GetBValue(rgb)), this);
}

void CTQProperty_Color::OnChangedProperty(CTQProperty*, const CTQValue&)
{
    const auto byte = [](const CTQProperty& part) { return static_cast<BYTE>(part.GetValue().GetInt() & 0xFF); };
    const COLORREF color = RGB(byte(m_red), byte(m_green), byte(m_blue));
    SetValue(CTQValue(color), this);
}

// ---- Font -------------------------------------------------------------------------------

void CTQProperty_Font::SetFontTest(FontTest test) { ::FontTest() = std::move(test); }

CTQProperty_Font::CTQProperty_Font(const char* name, const char* caption, const char* description,
                                   const CTQPropertyPlace& place, const CTQValue& value)
    : CTQPropertyKindT(name, caption, description, place, value),
      m_face("SubProp:Name", "Name", nullptr, this, CTQValue("Arial"), true),
      m_size("SubProp:Size", "Size", nullptr, this, CTQValue(8.0), true),
      m_bold("SubProp:Bold", "Bold", nullptr, this, CTQValue(false), true),
      m_italic("SubProp:Italic", "Italic", nullptr, this, CTQValue(false), true),
      m_underline("SubProp:Underline", "Underline", nullptr, this, CTQValue(false), true),
      m_strikeout("SubProp:Strikeout", "Strikeout", nullptr, this, CTQValue(false), true)
{
    m_size.SetDomain(AtLeast(0.0));
    UpdateParts();
}

void CTQProperty_Font::Validate(const CTQValue& value) const
{
    const FontTest& test = ::FontTest();
    if (test && !test(*value.GetFont()))
        throw CTQLogicException();
}

void CTQProperty_Font::UpdateParts()
{
    if (GetValue().IsNull())
        return SetPartsNull(*this);
    const LOGFONTA& font = *GetValue().GetFont();
    const std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    m_face.SetValue(CTQValue(face.c_str()), this);
    m_size.SetValue(CTQValue(tqc::HeightToPoints(font.lfHeight)), this);
    m_bold.SetValue(CTQValue(font.lfWeight >= kBoldWeight), this);
    m_italic.SetValue(CTQValue(font.lfItalic != 0), this);
    m_underline.SetValue(CTQValue(font.lfUnderline != 0), this);
    m_strikeout.SetValue(CTQValue(font.lfStrikeOut != 0), this);
}

void CTQProperty_Font::OnChangedProperty(CTQProperty*, const CTQValue&)
{
    LOGFONTA font = *GetValue().GetFont();
    const double points = m_size.GetValue().GetDouble();
    const bool bold = m_bold.GetValue().GetBool();
    const bool italic = m_italic.GetValue().GetBool();
    const bool underline = m_underline.GetValue().GetBool();
    const bool strikeout = m_strikeout.GetValue().GetBool();
    tqc::CopyToBuffer(font.lfFaceName, sizeof font.lfFaceName, m_face.GetValue().GetString());
    font.lfHeight = tqc::PointsToHeight(points);
    font.lfWidth = 0;
    font.lfWeight = bold ? kBoldWeight : kNormalWeight;
    font.lfItalic = italic ? 1 : 0;
    font.lfUnderline = underline ? 1 : 0;
    font.lfStrikeOut = strikeout ? 1 : 0;
    SetValue(CTQValue(&font), this);
}

void CTQProperty_Font::SaveValue(CTQXmlSettings& store, const char* key) const
{
    CTQValue text(CTQValue::vtString);
    text.ConvertFrom(GetValue());
    std::string form = text.GetString();
    const LOGFONTA& font = *GetValue().GetFont();
    if (font.lfHeight == 0) {
        // "face; 0; styles" becomes "face; ; styles".
        const std::size_t face = strnlen(font.lfFaceName, sizeof font.lfFaceName);
        form.erase(face + 2, 1);
    }
    store.WriteString(form.c_str(), key, GetName());
}

// ---- Real point and size ------------------------------------------------------------------

namespace {

const CTQPropertyTwoReals::PartTexts& PointTexts()
{
    static const CTQPropertyTwoReals::PartTexts texts{"SubProp:X", "X", "SubProp:Y", "Y", "%s\nX: %s; Y:%s;"};
    return texts;
}

const CTQPropertyTwoReals::PartTexts& SizeTexts()
{
    static const CTQPropertyTwoReals::PartTexts texts{"SubProp:Width", "Width", "SubProp:Height", "Height",
                                                      "%s\nWidth: %s; Height:%s;"};
    return texts;
}

}  // namespace

CTQPropertyTwoReals::CTQPropertyTwoReals(EKind kind, const char* name, const char* caption,
                                         const char* description, const CTQPropertyPlace& place,
                                         const CTQValue& value)
    : CTQProperty(kind, name, caption, description, place, value),
      m_texts(kind == pkPointReal ? PointTexts() : SizeTexts()),
      m_first(m_texts.firstName, m_texts.firstCaption, nullptr, this, CTQValue(0.0), true),
      m_second(m_texts.secondName, m_texts.secondCaption, nullptr, this, CTQValue(0.0), true)
{
    // A point's coordinates are unbounded, a size's are 0 or more.
    const CTQDomainT<double> domain = kind == pkPointReal ? CTQDomainT<double>() : AtLeast(0.0);
    m_first.SetDomain(domain);
    m_second.SetDomain(domain);
    UpdateParts();
}

void CTQPropertyTwoReals::SetDomains(const CTQDomainT<double>& first, const CTQDomainT<double>& second)
{
    m_first.SetDomain(first);
    m_second.SetDomain(second);
    NotifyAttributes();
}

void CTQPropertyTwoReals::Validate(const CTQValue& value) const
{
    const auto [first, second] = PairOf(value);
    m_first.Validate(CTQValue(first));
    m_second.Validate(CTQValue(second));
}

CTQString CTQPropertyTwoReals::GetInfoText() const
{
    CTQString text;
    text.Format(m_texts.infoFormat, GetDescription().GetString(), m_first.GetDomain().GetText().GetString(),
                m_second.GetDomain().GetText().GetString());
    return text;
}

void CTQPropertyTwoReals::UpdateParts()
{
    if (GetValue().IsNull())
        return SetPartsNull(*this);
    const auto [first, second] = PairOf(GetValue());
    m_first.SetValue(CTQValue(first), this);
    m_second.SetValue(CTQValue(second), this);
}

void CTQPropertyTwoReals::OnChangedProperty(CTQProperty*, const CTQValue&)
{
    SetValue(PairValue(GetValue().GetType(), m_first.GetValue().GetDouble(), m_second.GetValue().GetDouble()), this);
}

void CTQPropertyTwoReals::SaveValue(CTQXmlSettings& store, const char* key) const
{
    const auto [first, second] = PairOf(GetValue());
    CTQString text(tqc::DoubleToString(first, kExactRealFormat));
    text.Append("; ");
    text.Append(tqc::DoubleToString(second, kExactRealFormat));
    store.WriteString(text, key, GetName());
}

// ---- Matrices -------------------------------------------------------------------------------

template <class T>
CTQPropertyMatrixT<T>::CTQPropertyMatrixT(EKind kind, const char* name, const char* caption,
                                          const char* description, const CTQPropertyPlace& place,
                                          const CTQValue& value)
    : CTQProperty(kind, name, caption, description, place, value),
      m_numRows("SubProp:NumRows", "Num. Rows", nullptr, this, CTQValue(CTQValue::vtInt), true),
      m_numColumns("SubProp:NumCols", "Num. Colums", nullptr, this, CTQValue(CTQValue::vtInt), true)
{
    m_numRows.SetDomain(AtLeast(std::int32_t{1}));
    m_numColumns.SetDomain(AtLeast(std::int32_t{1}));
    UpdateParts();
}

template <class T>
void CTQPropertyMatrixT<T>::SetFixedRows(std::int32_t rows)
{
    SetFixedCount(m_fixedRows, m_numRows, rows);
}

template <class T>
void CTQPropertyMatrixT<T>::SetFixedColumns(std::int32_t columns)
{
    SetFixedCount(m_fixedColumns, m_numColumns, columns);
}

template <class T>
void CTQPropertyMatrixT<T>::SetFixedCount(std::int32_t& fixed, CTQProperty_Integer& part, std::int32_t count)
{
    fixed = count;
    part.SetEnabled(count == 0, nullptr);
    if (count > 0) {
        part.SetValue(Int(count), this);
        UpdateParts();  // the matrix's own count again, when it has a value
    }
    NotifyAttributes();
}

template <class T>
void CTQPropertyMatrixT<T>::UpdateParts()
{
    if (GetValue().IsNull())
        return SetPartsNull(*this);
    const CTQMatrixT<T>& matrix = MatrixOf(GetValue(), T());
    m_numRows.SetValue(Int(matrix.GetRows()), this);
    m_numColumns.SetValue(Int(matrix.GetColumns()), this);
}

template <class T>
void CTQPropertyMatrixT<T>::OnChangedProperty(CTQProperty* part, const CTQValue&)
{
    const bool rows = part == &m_numRows;
    if ((!rows && part != &m_numColumns) || GetValue().IsNull())
        return;
    const CTQMatrixT<T>& matrix = MatrixOf(GetValue(), T());
    const std::int32_t current = rows ? matrix.GetRows() : matrix.GetColumns();
    const std::int32_t wanted = part->GetValue().GetInt();
    const std::int32_t newRows = rows ? wanted : matrix.GetRows();
    const std::int32_t newColumns = rows ? matrix.GetColumns() : wanted;
    bool confirmed;
    try {
        confirmed = CTQProperty_MatrixInt::ConfirmSize(newRows, newColumns);
    } catch (const CTQLogicException&) {
        part->SetValue(Int(current), this);
        throw;
    }
    if (!confirmed) {
        part->SetValue(Int(current), this);
        return;
    }
    CTQMatrixT<T> resized(matrix);
    resized.Resize(CTQSize{newColumns, newRows});
    SetValue(CTQValue(resized), this);
}

template <class T>
void CTQPropertyMatrixT<T>::CopyAttributesTo(CTQProperty& copy) const
{
    auto& matrix = static_cast<CTQPropertyMatrixT&>(copy);
    matrix.SetFixedRows(m_fixedRows);
    matrix.SetFixedColumns(m_fixedColumns);
}

template <class T>
void CTQPropertyMatrixT<T>::SaveValue(CTQXmlSettings& store, const char* key) const
{
    store.WriteString(MatrixOf(GetValue(), T()).Format(kExactRealFormat), key, GetName());
}

template class CTQPropertyMatrixT<int>;
template class CTQPropertyMatrixT<double>;

void CTQProperty_MatrixInt::SetSizeQuestion(SizeQuestion question) { ::SizeQuestion() = std::move(question); }

bool CTQProperty_MatrixInt::ConfirmSize(std::int32_t rows, std::int32_t columns)
{
    const std::int64_t count = static_cast<std::int64_t>(rows) * columns;
    if (rows < 0 || columns < 0 || count > INT32_MAX)
        throw CTQLogicException();
    if (count < kLargeMatrixElements)
        return true;
    CTQString text;
    tqc::LoadSharedString(text, kLargeMatrixTextId);
    const SizeQuestion& question = ::SizeQuestion();
    return question && question(text, "Warning");
}

// ---- Composite ------------------------------------------------------------------------------

CTQProperty_Composite::CTQProperty_Composite(const char* name, const char* caption, const char* description,
                                             CTQProperty* parent, bool part)
    : CTQProperty(pkComposite, name, caption, description, parent, CTQValue(CTQValue::vtString), part)
{
}

CTQProperty_Composite::CTQProperty_Composite(const char* name, const char* caption, const char* description,
                                             CTQPropertyCategory* category, CTQPropertySet* set)
    : CTQProperty(pkComposite, name, caption, description, category, CTQValue(CTQValue::vtString), set)
{
}

CTQProperty_Composite::~CTQProperty_Composite()
{
    // Its children are the parts; each leaves this set as it goes.
    for (int i = GetChildren().GetCount(); i-- > 0;) {
        CTQProperty* child = GetChildren().GetProperty(i);
        if (child->IsPart())
            delete child;
    }
}

template <class Child>
Child* CTQProperty_Composite::AddChild(const char* name, const char* caption, const char* description,
                                       CTQValue::EValueType type)
{
    return new Child(name, caption, description, this, CTQValue(type), true);
}

CTQProperty_Boolean* CTQProperty_Composite::AddBoolean(const char* name, const char* caption, const char* description)
{
    return AddChild<CTQProperty_Boolean>(name, caption, description, CTQValue::vtBool);
}

CTQProperty_Integer* CTQProperty_Composite::AddInteger(const char* name, const char* caption, const char* description)
{
    return AddChild<CTQProperty_Integer>(name, caption, description, CTQValue::vtInt);
}

CTQProperty_Real* CTQProperty_Composite::AddReal(const char* name, const char* caption, const char* description)
{
    return AddChild<CTQProperty_Real>(name, caption, description, CTQValue::vtDouble);
}

void CTQProperty_Composite::SetPartValue(const char* name, const CTQValue& value, CTQPropertyHandler* except)
{
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    } updating(m_updating);
    GetChildren().GetProperty(name)->SetValue(value, except);
    SetValue(BuildText(), except);
}

CTQValue CTQProperty_Composite::BuildText() const
{
    CTQString text;
    for (int i = 0; i < GetChildren().GetCount(); ++i) {
        if (i > 0)
            text.Append("; ");
        CTQValue field(CTQValue::vtString);
        field.ConvertFrom(GetChildren().GetProperty(i)->GetValue());
        if (!field.IsNull())
            text.Append(field.GetString());
    }
    return CTQValue(text.GetString());
}

void CTQProperty_Composite::UpdateParts()
{
    if (GetValue().IsNull())
        return SetPartsNull(*this);
    std::vector<CTQString> fields;
    const std::string text = GetValue().GetString();
    for (std::size_t begin = 0;;) {
        const std::size_t end = text.find(';', begin);
        CTQString field(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin).c_str());
        field.TrimLeft();
        field.TrimRight();
        fields.push_back(field);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    const int count = GetChildren().GetCount();
    if (static_cast<int>(fields.size()) > count)
        throw CTQLogicException();
    for (int i = 0; i < count; ++i) {
        CTQProperty* child = GetChildren().GetProperty(i);
        CTQValue value(child->GetValue().GetType());
        if (i < static_cast<int>(fields.size()) && !fields[i].IsEmpty())
            value.ConvertFrom(CTQValue(fields[i].GetString()));
        child->SetValue(value, this);
    }
}

void CTQProperty_Composite::OnChangedProperty(CTQProperty*, const CTQValue&)
{
    if (!m_updating)
        SetValue(BuildText(), this);
}

CTQProperty* CTQProperty_Composite::WithText(CTQProperty* copy) const
{
    static_cast<CTQProperty_Composite*>(copy)->ValueInPlace() = GetValue();
    return copy;
}

CTQProperty* CTQProperty_Composite::Clone(CTQProperty* parent) const
{
    return WithText(
        FinishClone(new CTQProperty_Composite(GetName(), GetCaption(), GetDescription(), parent, IsPart())));
}

CTQProperty* CTQProperty_Composite::Clone(CTQPropertySet* set) const
{
    return WithText(
        FinishClone(new CTQProperty_Composite(GetName(), GetCaption(), GetDescription(), GetCategory(), set)));
}

int CTQProperty_Composite::CloneChildren(CTQProperty* target) const
{
    for (const CTQProperty* child : GetChildren().GetProperties())
        child->Clone(target);
    return GetChildren().GetCount();
}
