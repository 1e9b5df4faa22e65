#pragma once
// 2D positions into the cells of a grid laid over a rectangle.
//
// A cell is (y index, x index), y first, with the y index in [0, intervals
// along Y) and the x index in [0, intervals along X). Positions outside the
// rectangle are refused unless clipping is on, which puts them in the border
// cells. A list of positions is x0, y0, x1, y1, ...; its cells are written
// y0, x0, y1, x1, ... into the caller's array.
//
// The base class keeps the grid and validates; the uniform kind, whose cells
// are all the same size, computes the cells. Refusals throw CKRLogicException
// and change nothing.
#include <memory>
#include <span>

namespace KRLibs {

class IKR2DQuantizer {
public:
    virtual int GetNumOfIntervalsAlongX() const = 0;
    virtual void SetNumOfIntervalsAlongX(int n) = 0;
    virtual int GetNumOfIntervalsAlongY() const = 0;
    virtual void SetNumOfIntervalsAlongY(int n) = 0;
    virtual void GetNumOfIntervals(int* x, int* y) const = 0;
    virtual void SetNumOfIntervals(int x, int y) = 0;
    virtual double GetMinAlongX() const = 0;
    virtual void SetMinAlongX(double v) = 0;
    virtual double GetMinAlongY() const = 0;
    virtual void SetMinAlongY(double v) = 0;
    virtual double GetMaxAlongX() const = 0;
    virtual void SetMaxAlongX(double v) = 0;
    virtual double GetMaxAlongY() const = 0;
    virtual void SetMaxAlongY(double v) = 0;
    virtual void GetXRange(double* minimum, double* maximum) const = 0;
    virtual void SetXRange(double minimum, double maximum) = 0;
    virtual void GetYRange(double* minimum, double* maximum) const = 0;
    virtual void SetYRange(double minimum, double maximum) = 0;
    virtual bool GetClipValues() const = 0;
    virtual void SetClipValues(bool clip) = 0;
    // List form: count positions, their cells through *cells (2 count ints).
    virtual void Quantize(const double* positions, int** cells, int count) = 0;
    // Single form.
    virtual void Quantize(double x, double y, int* yIndex, int* xIndex) = 0;
    virtual ~IKR2DQuantizer() = default;
};

class CKR2DQuantizer : public IKR2DQuantizer {
public:
    CKR2DQuantizer(int numOfIntervalsAlongX, int numOfIntervalsAlongY, double minX, double maxX, double minY,
                   double maxY, bool clipValues);

    int GetNumOfIntervalsAlongX() const override { return m_intervalsX; }
    void SetNumOfIntervalsAlongX(int n) override;
    int GetNumOfIntervalsAlongY() const override { return m_intervalsY; }
    void SetNumOfIntervalsAlongY(int n) override;
    void GetNumOfIntervals(int* x, int* y) const override;
    void SetNumOfIntervals(int x, int y) override;
    double GetMinAlongX() const override { return m_minX; }
    void SetMinAlongX(double v) override;
    double GetMinAlongY() const override { return m_minY; }
    void SetMinAlongY(double v) override;
    double GetMaxAlongX() const override { return m_maxX; }
    void SetMaxAlongX(double v) override;
    double GetMaxAlongY() const override { return m_maxY; }
    void SetMaxAlongY(double v) override;
    void GetXRange(double* minimum, double* maximum) const override;
    void SetXRange(double minimum, double maximum) override;
    void GetYRange(double* minimum, double* maximum) const override;
    void SetYRange(double minimum, double maximum) override;
    bool GetClipValues() const override { return m_clip; }
    void SetClipValues(bool clip) override { m_clip = clip; }
    // These only validate: the null pointers of the list form, the rectangle
    // of the single form (unless clipping is on).
    void Quantize(const double* positions, int** cells, int count) override;
    void Quantize(double x, double y, int* yIndex, int* xIndex) override;

protected:
    int m_intervalsX;
    int m_intervalsY;
    double m_minX;
    double m_maxX;
    double m_minY;
    double m_maxY;
    bool m_clip;
};

class CKR2DQuantizerUniform final : public CKR2DQuantizer {
public:
    CKR2DQuantizerUniform(int numOfIntervalsAlongX, int numOfIntervalsAlongY, double minX, double maxX, double minY,
                          double maxY, bool clipValues);

    void SetNumOfIntervalsAlongX(int n) override;
    void SetNumOfIntervalsAlongY(int n) override;
    void SetNumOfIntervals(int x, int y) override;
    void SetMinAlongX(double v) override;
    void SetMinAlongY(double v) override;
    void SetMaxAlongX(double v) override;
    void SetMaxAlongY(double v) override;
    void SetXRange(double minimum, double maximum) override;
    void SetYRange(double minimum, double maximum) override;
    // The single form clips silently (x = max X is the last column); the list
    // form refuses, unless clipping is on, a position whose index needed
    // clipping (the cells before it stay written).
    void Quantize(const double* positions, int** cells, int count) override;
    void Quantize(double x, double y, int* yIndex, int* xIndex) override;

    double GetStepX() const { return m_stepX; }
    double GetStepY() const { return m_stepY; }

private:
    void UpdateSteps();
    // The cell of a position; true when clipping changed an index.
    bool Cell(double x, double y, int& yIndex, int& xIndex) const;

    double m_stepX = 0;
    double m_stepY = 0;
};

// The quantizer kinds a block offers, by index.
struct QuantizerKind {
    int index;
    const char* name;
    std::unique_ptr<IKR2DQuantizer> (*make)(int numOfIntervalsAlongX, int numOfIntervalsAlongY, double minX,
                                            double maxX, double minY, double maxY, bool clipValues);
};
std::span<const QuantizerKind> QuantizerKinds();

}  // namespace KRLibs
