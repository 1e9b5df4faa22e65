#pragma once
// Remap video effects: each gives a displacement field, the source position
// (map X, map Y, single precision) of every output pixel (j, i) of a field of
// W x H pixels with its centre at (W / 2, H / 2) rounded down:
//   - neutral: the identity;
//   - diablo: a horizontal shift that grows with the distance from the centre
//     column and from the centre row;
//   - fish-eye: radii scaled by exp((r - cx) / 50) about the centre;
//   - vortex: angles turned by 5.5 r / sqrt(cx cy) about the centre.
// Owners mix the fields with weights (the weight field is theirs to keep).
#include <vector>

namespace KRLibs {

class CKRRemapVideoEffectBaseImpl {
public:
    static constexpr int kDefaultWidth = 352;
    static constexpr int kDefaultHeight = 288;

    CKRRemapVideoEffectBaseImpl() { SetSize(kDefaultWidth, kDefaultHeight); }
    virtual ~CKRRemapVideoEffectBaseImpl() = default;

    virtual int GetWidth() const { return m_width; }
    virtual int GetHeight() const { return m_height; }
    virtual void SetWidth(int width) { SetSize(width, m_height); }
    virtual void SetHeight(int height) { SetSize(m_width, height); }
    // Zeroed maps of the new size; CKRLogicException for a size below 1 or
    // one whose maps would pass 2^31 floats.
    virtual void SetSize(int width, int height);
    // Fills the maps; the base class has no field and raises CKRLogicException.
    virtual void Compute();

    const float* GetMapX() const { return m_maps.data(); }
    const float* GetMapY() const { return m_maps.data() + static_cast<std::size_t>(m_width) * m_height; }
    float GetWeight() const { return m_weight; }
    void SetWeight(float weight) { m_weight = weight; }

    // r and theta in (0, 2 pi] of (x, y).
    static void ToPolar(double x, double y, double* r, double* theta);
    // (x, y) of (r, theta), each rounded to single precision.
    static void FromPolar(double r, double theta, float* x, float* y);

protected:
    float* MapX() { return m_maps.data(); }
    float* MapY() { return m_maps.data() + static_cast<std::size_t>(m_width) * m_height; }
    int CentreX() const { return m_cx; }
    int CentreY() const { return m_cy; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_cx = 0;
    int m_cy = 0;
    // Map X, then map Y.
    std::vector<float> m_maps;
    float m_weight = 1.0F;
};

class CKRRemapVideoEffectNeutralImpl final : public CKRRemapVideoEffectBaseImpl {
public:
    void Compute() override;
};
class CKRRemapVideoEffectDiabloImpl final : public CKRRemapVideoEffectBaseImpl {
public:
    void Compute() override;
};
class CKRRemapVideoEffectFishEyeImpl final : public CKRRemapVideoEffectBaseImpl {
public:
    void Compute() override;
};
class CKRRemapVideoEffectVortexImpl final : public CKRRemapVideoEffectBaseImpl {
public:
    void Compute() override;
};

}  // namespace KRLibs
