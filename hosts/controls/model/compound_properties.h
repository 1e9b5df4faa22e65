#pragma once
// The compound property kinds: values shown as a whole and part by part. The
// parts are sub-properties with the part flag, so the property control shows
// them as child rows:
//
//   colour      "SubProp:Red", "SubProp:Green", "SubProp:Blue"   ints 0 to 255
//   font        "SubProp:Name" (text), "SubProp:Size" (points, 0 or more),
//               "SubProp:Bold", "SubProp:Italic", "SubProp:Underline",
//               "SubProp:Strikeout" (booleans)
//   real point  "SubProp:X", "SubProp:Y"                       reals
//   real size   "SubProp:Width", "SubProp:Height"              reals, 0 or more
//   matrices    "SubProp:NumRows", "SubProp:NumCols"           ints, 1 or more
//   composite   its children (booleans, ints, reals), whose values make its
//               text: "1; 5; 3"
//
// Whole and parts stay in step in both directions: setting the whole sets the
// parts (UpdateParts), and a part set from outside makes the whole anew
// (OnChangedProperty); each direction leaves the compound out of its own
// notifications, so neither calls the other back. A whole that its parts
// cannot show (a colour that does not translate, a matrix with no rows, a
// composite text with a field too many or that does not read) is refused with
// the value and parts kept. A part change that the whole cannot take (a part
// next to a null part, a font part of a null font) throws after the part was
// set.
//
// Stored form: the whole as a "String" value, never the parts; real
// coordinates and elements are written with all their digits.
#include <cstdint>
#include <functional>

#include "common/base/export.h"
#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/property.h"
#include "hosts/controls/model/property_kinds.h"

// ---- Colour -----------------------------------------------------------------------------

class QEV_EXPORT CTQProperty_Color : public CTQPropertyKindT<CTQProperty_Color, CTQProperty::pkColor> {
 public:
    static constexpr COLORREF kNoDefaultColor = 0xFFFFFFFFu;

    CTQProperty_Color(const char* name, const char* caption, const char* description, CTQProperty* parent,
                      const CTQValue& value, bool part)
        : CTQProperty_Color(name, caption, description, CTQPropertyPlace::Under(parent, part), value)
    {
    }
    CTQProperty_Color(const char* name, const char* caption, const char* description, CTQPropertyCategory* category,
                      const CTQValue& value, CTQPropertySet* set)
        : CTQProperty_Color(name, caption, description, CTQPropertyPlace::In(category, set), value)
    {
    }

    // The parts take the red, green and blue bytes of the colour translated to
    // RGB (a system colour through the system-colour table).
    void UpdateParts() override;
    // red + green * 256 + blue * 65536, the lowest byte of each part.
    void OnChangedProperty(CTQProperty* part, const CTQValue& previous) override;

    // The colour the picker offers as its default entry; not copied into clones.
    COLORREF GetDefaultColor() const noexcept { return m_defaultColor; }
    void SetDefaultColor(COLORREF color) noexcept { m_defaultColor = color; }

 private:
    CTQProperty_Color(const char* name, const char* caption, const char* description, const CTQPropertyPlace& place,
                      const CTQValue& value);

    COLORREF m_defaultColor = kNoDefaultColor;
    CTQProperty_Integer m_red;
    CTQProperty_Integer m_green;
    CTQProperty_Integer m_blue;
};

// ---- Font -------------------------------------------------------------------------------

class QEV_EXPORT CTQProperty_Font : public CTQPropertyKindT<CTQProperty_Font, CTQProperty::pkFont> {
 public:
    // Whether a font record makes a font; the window layer installs its own.
    using FontTest = std::function<bool(const LOGFONTA& font)>;
    // Null: every record makes a font.
    static void SetFontTest(FontTest test);

    CTQProperty_Font(const char* name, const char* caption, const char* description, CTQProperty* parent,
                     const CTQValue& value, bool part)
        : CTQProperty_Font(name, caption, description, CTQPropertyPlace::Under(parent, part), value)
    {
    }
    CTQProperty_Font(const char* name, const char* caption, const char* description, CTQPropertyCategory* category,
                     const CTQValue& value, CTQPropertySet* set)
        : CTQProperty_Font(name, caption, description, CTQPropertyPlace::In(category, set), value)
    {
    }

    // A record that makes no font is refused.
    void Validate(const CTQValue& value) const override;
    // Face, size in points on the screen, bold (weight 700 or more), italic,
    // underline, strike-out.
    void UpdateParts() override;
    // The current record (not null) with the face (31 characters at most), the
    // height of the size on the screen, width 0, weight 700 or 400 and the three
    // style bytes from the parts; its other fields stay.
    void OnChangedProperty(CTQProperty* part, const CTQValue& previous) override;

 protected:
    // The text form, with an empty size field for a height of 0 (the default
    // size), which reads back as such where a size of 0 would not read.
    void SaveValue(CTQXmlSettings& store, const char* key) const override;

 private:
    CTQProperty_Font(const char* name, const char* caption, const char* description, const CTQPropertyPlace& place,
                     const CTQValue& value);

    CTQProperty_String m_face;
    CTQProperty_Real m_size;
    CTQProperty_Boolean m_bold;
    CTQProperty_Boolean m_italic;
    CTQProperty_Boolean m_underline;
    CTQProperty_Boolean m_strikeout;
};

// ---- Real point and size ------------------------------------------------------------------

// Two real parts, each with its domain, in step with a real point or size.
class QEV_EXPORT CTQPropertyTwoReals : public CTQProperty {
 public:
    // The names, captions and info text of one kind's parts.
    struct PartTexts {
        const char* firstName;
        const char* firstCaption;
        const char* secondName;
        const char* secondCaption;
        const char* infoFormat;  // description, first domain, second domain
    };

    // SetDomain on each part, then OnChangedPropertyAttributes to this property's handlers.
    void SetDomains(const CTQDomainT<double>& first, const CTQDomainT<double>& second);
    const CTQDomainT<double>& GetXDomain() const noexcept { return m_first.GetDomain(); }
    const CTQDomainT<double>& GetYDomain() const noexcept { return m_second.GetDomain(); }

    // Each coordinate must lie in its part's domain.
    void Validate(const CTQValue& value) const override;
    // The description and the two parts' domains.
    CTQString GetInfoText() const override;
    void UpdateParts() override;
    void OnChangedProperty(CTQProperty* part, const CTQValue& previous) override;

 protected:
    // The parts of a real point (pkPointReal) or a real size (pkSizeReal).
    CTQPropertyTwoReals(EKind kind, const char* name, const char* caption, const char* description,
                        const CTQPropertyPlace& place, const CTQValue& value);

    void SaveValue(CTQXmlSettings& store, const char* key) const override;

 private:
    const PartTexts& m_texts;
    CTQProperty_Real m_first;
    CTQProperty_Real m_second;
};

class QEV_EXPORT CTQProperty_PointReal
    : public CTQPropertyKindT<CTQProperty_PointReal, CTQProperty::pkPointReal, CTQPropertyTwoReals> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
};

class QEV_EXPORT CTQProperty_SizeReal
    : public CTQPropertyKindT<CTQProperty_SizeReal, CTQProperty::pkSizeReal, CTQPropertyTwoReals> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
};

// ---- Matrices -------------------------------------------------------------------------------

// A matrix with its row and column counts as parts. A count part set from
// outside resizes the matrix (elements kept where their row and column stay),
// after asking the user when the matrix would have 4096 elements or more; the
// answer No, or a size the matrix cannot have, puts the part back.
template <class T>
class QEV_EXPORT CTQPropertyMatrixT : public CTQProperty {
 public:
    // A fixed count (0: any) disables its part and shows that count in it.
    std::int32_t GetFixedRows() const noexcept { return m_fixedRows; }
    std::int32_t GetFixedColumns() const noexcept { return m_fixedColumns; }
    void SetFixedRows(std::int32_t rows);
    void SetFixedColumns(std::int32_t columns);

    void UpdateParts() override;
    void OnChangedProperty(CTQProperty* part, const CTQValue& previous) override;

 protected:
    CTQPropertyMatrixT(EKind kind, const char* name, const char* caption, const char* description,
                       const CTQPropertyPlace& place, const CTQValue& value);

    // A clone gets the fixed counts through their setters, so its parts follow them.
    void CopyAttributesTo(CTQProperty& copy) const override;
    void SaveValue(CTQXmlSettings& store, const char* key) const override;

 private:
    void SetFixedCount(std::int32_t& fixed, CTQProperty_Integer& part, std::int32_t count);

    std::int32_t m_fixedRows = 0;
    std::int32_t m_fixedColumns = 0;
    CTQProperty_Integer m_numRows;
    CTQProperty_Integer m_numColumns;
};

extern template class CTQPropertyMatrixT<int>;
extern template class CTQPropertyMatrixT<double>;

class QEV_EXPORT CTQProperty_MatrixInt
    : public CTQPropertyKindT<CTQProperty_MatrixInt, CTQProperty::pkMatrixInt, CTQPropertyMatrixT<int>> {
 public:
    // The question before a matrix grows to 4096 elements or more: the text and
    // the title of a warning with Yes and No; true for Yes. The window layer
    // installs it; without one the answer is No.
    using SizeQuestion = std::function<bool(const char* text, const char* title)>;
    static void SetSizeQuestion(SizeQuestion question);

    // Whether a matrix may take that shape: true below 4096 elements, else the
    // user's answer to the shared text 5533 under the title "Warning". The
    // element count is a 64-bit product: a negative dimension, or more elements
    // than INT32_MAX, throws CTQLogicException.
    static bool ConfirmSize(std::int32_t rows, std::int32_t columns);

    using CTQPropertyKindT::CTQPropertyKindT;
};

class QEV_EXPORT CTQProperty_MatrixReal
    : public CTQPropertyKindT<CTQProperty_MatrixReal, CTQProperty::pkMatrixReal, CTQPropertyMatrixT<double>> {
 public:
    using CTQPropertyKindT::CTQPropertyKindT;
};

// ---- Composite ------------------------------------------------------------------------------

// A text made of the values of its children, one field each, joined by "; "
// (a null child gives an empty field). The composite owns the children it
// adds or clones and deletes them with itself.
class QEV_EXPORT CTQProperty_Composite : public CTQProperty {
 public:
    // The value is a null text.
    CTQProperty_Composite(const char* name, const char* caption, const char* description, CTQProperty* parent,
                          bool part);
    CTQProperty_Composite(const char* name, const char* caption, const char* description,
                          CTQPropertyCategory* category, CTQPropertySet* set);
    ~CTQProperty_Composite() override;

    // A child with a null value; the boolean enables the sub-properties it may
    // get, the numbers are unbounded.
    CTQProperty_Boolean* AddBoolean(const char* name, const char* caption, const char* description);
    CTQProperty_Integer* AddInteger(const char* name, const char* caption, const char* description);
    CTQProperty_Real* AddReal(const char* name, const char* caption, const char* description);

    // Sets the child of that name (CTQLogicException when none) and then the
    // composite's text, so that the composite tells its handlers once.
    void SetPartValue(const char* name, const CTQValue& value, CTQPropertyHandler* except);
    // The text value of the children.
    CTQValue BuildText() const;

    // The text cut at every ';': field i, trimmed, read into child i (an empty
    // or missing field: null). A text with more fields than children, or a
    // field that does not read, is refused.
    void UpdateParts() override;
    void OnChangedProperty(CTQProperty* part, const CTQValue& previous) override;

    // A clone has a clone of every child and the same text.
    CTQProperty* Clone(CTQProperty* parent) const override;
    CTQProperty* Clone(CTQPropertySet* set) const override;
    int CloneChildren(CTQProperty* target) const override;

    bool IsUpdating() const noexcept { return m_updating; }

 private:
    template <class Child>
    Child* AddChild(const char* name, const char* caption, const char* description, CTQValue::EValueType type);
    CTQProperty* WithText(CTQProperty* copy) const;

    bool m_updating = false;
};
