#pragma once
// VectorGenerator ("VectorGenerator"): a row or column vector of int or
// double items, set by an output function. The one function is Progressive:
// start, start + step, start + 2 step, ... Each function declares its own
// parameters; the block keeps, per function, the text of its parameter
// values (" %f %f" of Start and Step for Progressive) and stores these texts
// as its private data, joined with ";" (escaped with "\"), so that switching
// functions and saving and loading a patch bring each function's settings back.
// It runs at the patch start, and again after a change of Start or Step.
//
// Output:     VectorOutput (double-matrix, or int-matrix for Integer items)
// Parameters: OutputType (combo Real, Integer), Size (10), RowVector (false),
//             OutputFunction (combo Progressive), all four design time only;
//             Start (0), Step (1) (int or double, like the items)
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base_math/generators/vector_generators.h"
#include "catalogs/base_math/matrix/matrix_block.h"
#include "kernel/patch/counted.h"
#include "sdk/block_text_private_data.h"

namespace Qev {

class CVectorGenerator;
using CVectorGeneratorPrivateData = CBlockTextPrivateData<CVectorGenerator>;

// An output function of the vector generator, over items of T.
template <class T>
class CVectorGeneratorBase_T {
public:
    explicit CVectorGeneratorBase_T(CVectorGenerator* block);
    virtual ~CVectorGeneratorBase_T() = default;
    CVectorGeneratorBase_T(const CVectorGeneratorBase_T&) = delete;
    CVectorGeneratorBase_T& operator=(const CVectorGeneratorBase_T&) = delete;

    virtual void InitSignature() {}
    virtual void CheckSignature() {}
    virtual void DoneSignature() {}
    // Sizes the output and computes the vector.
    virtual bool Init();
    // Computes the vector again (after a parameter change).
    virtual void Update();
    // Copies the vector to the output.
    virtual bool Execute();
    virtual void Done() {}
    virtual void OnChangedParameter(const std::string&) {}
    virtual std::string GetParametersAsText() { return "NotAvailable"; }
    virtual bool SetParametersFromText(const std::string&) { return false; }

protected:
    CVectorGenerator& m_block;
    std::unique_ptr<KRLibs::IKRVectorGenerators_T<T>> m_generator;

private:
    IMatrix<T>* m_output = nullptr;
    IDatatype* m_outputDatatype = nullptr;
};

template <class T, class I>
class CVectorGeneratorProgressive_T final : public CVectorGeneratorBase_T<T> {
public:
    explicit CVectorGeneratorProgressive_T(CVectorGenerator* block);
    ~CVectorGeneratorProgressive_T() override;

    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    std::string GetParametersAsText() override;
    bool SetParametersFromText(const std::string& text) override;

private:
    KRLibs::CKRVectorGeneratorProgressiveImpl_T<T>& Generator();

    I* m_start = nullptr;
    I* m_step = nullptr;
};

// The table of output functions.
template <class T>
class CVectorGeneratorsFactory_T {
public:
    explicit CVectorGeneratorsFactory_T(CVectorGenerator* block) : m_block(block) {}
    std::unique_ptr<CVectorGeneratorBase_T<T>> CreateInstance(std::int32_t index) const;
    static const char* GetOutputFunctionName(std::int32_t index);
    static std::int32_t GetOutputFunctionCount() { return 1; }
    static std::int32_t GetDefaultOutputFunction() { return 0; }

private:
    CVectorGenerator* m_block;
};

class CVectorGenerator final : public CCatalogBlock {
public:
    explicit CVectorGenerator(const OBJECT_CREATIONCTX* context);
    ~CVectorGenerator() override;

    static constexpr std::int32_t kDefaultSize = 10;
    static constexpr const char* kNotAvailable = "NotAvailable";

    ISerialize* GetPrivateData() override;
    const ISerialize* GetPrivateData() const override;
    // The private data's text form, and its reading (false, the texts kept,
    // for a text of another number of parts than output functions).
    std::string SavedTexts();
    bool LoadTexts(const std::string& text);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    ISerialize* CreatePrivateData() override;
    void DestroyPrivateData() override;

private:
    template <class T>
    friend class CVectorGeneratorBase_T;
    template <class T, class I>
    friend class CVectorGeneratorProgressive_T;

    bool IntegerItems() const { return m_outputType->GetValue() != 0; }
    void DeclareOutput(bool integer);
    // Creates the function of the index for the item type; `loaded`: its
    // CheckSignature, else its InitSignature; then its stored text.
    void CreateFunction(bool integer, std::int32_t index, bool loaded);
    // Done, DoneSignature and delete, its text kept first when asked.
    void DestroyFunction(bool keepText);
    std::string CurrentParametersAsText();

    OBJECT_CREATIONCTX m_context;  // what the private data is made with
    IInt* m_outputType = nullptr;
    IInt* m_size = nullptr;
    IBool* m_rowVector = nullptr;
    IInt* m_outputFunction = nullptr;
    bool m_integerAtInit = false;
    bool m_initialised = false;  // between Init and Done
    std::mutex m_mutex;          // a new Start or Step recomputes while the engine copies
    std::unique_ptr<CVectorGeneratorBase_T<int>> m_intFunction;
    std::unique_ptr<CVectorGeneratorBase_T<double>> m_doubleFunction;
    CVectorGeneratorsFactory_T<int> m_intFactory{this};
    CVectorGeneratorsFactory_T<double> m_doubleFactory{this};
    std::vector<std::string> m_texts;
    std::int32_t m_index = 0;
    counted<CVectorGeneratorPrivateData> m_privateData;
};

}  // namespace Qev
