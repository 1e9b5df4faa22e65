#pragma once
// The lab library's signal generators: one cycle of a repeating waveform held
// as a table, computed from a sampling frequency, a signal frequency, a phase
// (in samples), an offset and an amplitude, and handed out sample after
// sample so that successive reads continue the waveform without a jump.
//
//   CKRSignalGeneratorSine sine;
//   sine.SetSamplingFrequency(44100);      // setters first,
//   sine.SetSignalFrequency(440);
//   sine.SetAmplitude(1.0);
//   sine.InitTable();                      // then the table (100 samples),
//   sine.Compute();                        // its values,
//   sine.GetSamples(buffer, 4096);         // and any number of reads.
//
// The classes check nothing: the owner keeps 1 <= signal frequency <= sampling
// frequency, so that a cycle has at least one sample.
#include <cstdint>
#include <vector>

namespace KRLibs {

class IKRSignalGenerators {
public:
    virtual ~IKRSignalGenerators() = default;
    // A new zero-filled cycle table for the current frequencies; the read
    // position returns to 0.
    virtual void InitTable() = 0;
    // Copies count samples into destination and advances the read position.
    virtual void GetSamples(double* destination, int count) = 0;
};

class CKRSignalGeneratorBase : public IKRSignalGenerators {
public:
    void InitTable() override;
    void GetSamples(double* destination, int count) override;
    // Frees the table; InitTable must run again before reading.
    void FreeTable();

    void SetSamplingFrequency(int value) { m_samplingFrequency = value; }
    void SetSignalFrequency(int value) { m_signalFrequency = value; }
    void SetPhase(double value) { m_phase = value; }
    void SetOffset(double value) { m_offset = value; }
    void SetAmplitude(double value) { m_amplitude = value; }
    void SetOutputType(int value) { m_outputType = value; }
    void SetWaveformType(int value) { m_waveform = value; }
    void SetBufferSize(int value) { m_bufferSize = value; }
    int GetBufferSize() const { return m_bufferSize; }

    // The table and where the next read starts (the owner resets it before a run).
    const std::vector<double>& Table() const { return m_table; }
    int readPosition = 0;
    double* outputBuffer = nullptr;  // attached and freed by the owner

protected:
    // The sine-like waveforms: f(((i - P) / n) * 2 * 3.1415926535) * A + O.
    template <class F>
    void ComputePeriodic(F&& f);

    std::vector<double> m_table;
    int m_samplingFrequency = 0;
    int m_signalFrequency = 0;
    double m_phase = 0.0;
    double m_offset = 0.0;
    double m_amplitude = 0.0;
    int m_outputType = 0;
    int m_waveform = 0;
    int m_bufferSize = 0;
};

class CKRSignalGeneratorZero : public CKRSignalGeneratorBase {
public:
    void Compute();
};
class CKRSignalGeneratorConstant : public CKRSignalGeneratorBase {
public:
    void Compute();
};
class CKRSignalGeneratorSine : public CKRSignalGeneratorBase {
public:
    void Compute();
};
class CKRSignalGeneratorCosine : public CKRSignalGeneratorBase {
public:
    void Compute();
};
class CKRSignalGeneratorSquare : public CKRSignalGeneratorBase {
public:
    void Compute();
};
class CKRSignalGeneratorTriangle : public CKRSignalGeneratorBase {
public:
    void Compute();
};
class CKRSignalGeneratorSawtooth : public CKRSignalGeneratorBase {
public:
    void Compute();
};

}  // namespace KRLibs
