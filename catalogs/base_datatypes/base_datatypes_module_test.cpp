// The module QevBaseDatatypes as the kernel meets it: its exports and
// signatures, and, in the kernel library, the image and its init info made by
// class id, the description cache of catalog "base", and a patch whose
// subpatch has an image input saved, loaded and run by QevConsole.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/core/counted_ref.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioClock.h"
#include "qev/IBlob2D.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IException.h"
#include "qev/IFftBuffer.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IKernel.h"
#include "qev/IKernelCatalogs.h"
#include "qev/ILabelledSet.h"
#include "qev/IMIDI.h"
#include "qev/IOperators.h"
#include "qev/IPatch.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRawData.h"
#include "qev/IRoi2D.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"
#include "qev/ISize2D.h"
#include "qev/ITemporalData.h"
#include "sdk/class_bitmaps.h"

namespace {

using ::testing::HasSubstr;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

template <class T>
using Held = Qev::counted_ref<T>;

using InterfaceSet = std::set<std::pair<std::string, std::string>>;

// The interfaces the image declares, as the catalog lists them.
const InterfaceSet kImageInterfaces = {
    {"kernel", "arith_op"},           {"kernel", "thresholdop_double"},      {"kernel", "thresholdop_int"},
    {"base", "image_conversion"},     {"base", "memory_buffer"},             {"base", "image_roi"},
    {"base", "image_mirror"},         {"kernel", "scalar_arith_op_double"},  {"kernel", "scalar_arith_op_int"},
    {"kernel", "monadic_arith_op"},   {"base", "image_filter"},              {"kernel", "monadic_logic_op"},
    {"base", "draw_filled_shapes"},   {"kernel", "image_exchange_format"},   {"base", "pixelwise_comparison_op"},
    {"kernel", "logic_op"},           {"base", "image_transpose"},           {"base", "rotate"},
    {"base", "image_optimized_filter"},
};

InterfaceSet Interfaces(const Qev::IObjectClassReferenceCollection* references)
{
    InterfaceSet set;
    for (std::int32_t i = 0; references && i < references->GetCount(); ++i)
        set.emplace(references->GetAt(i)->GetCatalogID(), references->GetAt(i)->GetClassID());
    return set;
}

std::string Failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Qev::IException& e) {
        return e.GetDescription();
    }
    return {};
}

// A value of the class made by (catalog id, class id), initialised: the blob
// with an origin of 320 x 240, the others without an init info.
Held<Qev::IDatatype> MakeValue(Qev::IKernelServices* services, const char* catalogID, const char* classID)
{
    Held<Qev::IDatatype> made(services->CreateDatatype(catalogID, classID));
    if (!made)
        return made;
    if (dynamic_cast<Qev::IBlob2D*>(made.get())) {
        Held<Qev::IDatatypeInitInfo> info(services->CreateDatatypeInitInfo(catalogID, classID));
        auto* blob = dynamic_cast<Qev::IBlob2DInitInfo*>(info.get());
        EXPECT_NE(blob, nullptr);
        blob->SetImageWidth(320);
        blob->SetImageHeight(240);
        made->Init(info.get());
    } else {
        made->Init(nullptr);
    }
    return made;
}

// Gives a value of the class a value of its own, by the face its kind offers.
void GiveAValue(Qev::IDatatype* value)
{
    if (auto* blob = dynamic_cast<Qev::IBlob2D*>(value)) {
        blob->SetSize(3, 2);
        const std::uint8_t row[] = {255, 0, 255};
        blob->SetRow(0, 1, 3, row);
        blob->SetPosition(7, 8);
    } else if (auto* roi = dynamic_cast<Qev::IRoi2DInt*>(value)) {
        roi->SetValue(1, 2, 3, 4);
    } else if (auto* doubleRoi = dynamic_cast<Qev::IRoi2DDouble*>(value)) {
        doubleRoi->SetWholeImage(true);
    } else if (auto* size = dynamic_cast<Qev::ISize2DInt*>(value)) {
        size->SetValue(5, 6);
    } else if (auto* doubleSize = dynamic_cast<Qev::ISize2DDouble*>(value)) {
        doubleSize->SetValue(0.5, 2.0);
    } else if (auto* set = dynamic_cast<Qev::ILabelledSet*>(value)) {
        // A 3D set holds 3D shapes, a 2D one 2D shapes.
        const bool is3D = dynamic_cast<Qev::I3DConversion2D*>(value) != nullptr;
        const bool isInt = dynamic_cast<Qev::I3DTranslate_T<std::int32_t>*>(value) != nullptr;
        Held<Qev::IDatatype> item(value->GetKernelServices()->CreateDatatype(
            "base", !is3D ? "point_2d_int" : isInt ? "base_geometric_ellipse_3d_int" : "base_geometric_ellipse_3d_double"));
        item->Init(nullptr);
        dynamic_cast<Qev::IScalarArithOpInt*>(item.get())->AddInt(4);
        Held<Qev::ILabelledSet::iterator_type>(set->AddItem("thumb", item.get()));
    } else if (auto* scalars = dynamic_cast<Qev::IScalarArithOpInt*>(value)) {
        if (auto* polyline = dynamic_cast<Qev::IPolyline2D_T<std::int32_t>*>(value))
            polyline->AddVertex(1, 1);
        if (auto* polyline = dynamic_cast<Qev::IPolyline2D_T<double>*>(value))
            polyline->AddVertex(1, 1);
        scalars->AddInt(3);
    } else {
        ADD_FAILURE() << "no face to give a value through";
    }
}

class ModuleTest : public ::testing::Test {
protected:
    ~ModuleTest() override { Close(); }
    // A module registers its classes in the first language asked for.
    void Open() { m_module = ::dlopen(QEV_BASE_DATATYPES_MODULE, RTLD_NOW | RTLD_LOCAL); }
    void Close()
    {
        if (m_module)
            ::dlclose(m_module);
        m_module = nullptr;
    }
    template <class F>
    F Export(const char* name) const
    {
        return reinterpret_cast<F>(::dlsym(m_module, name));
    }

    void* m_module = nullptr;
};

TEST_F(ModuleTest, TheModuleAnswersTheLoader)
{
    struct Case {
        std::int32_t language;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {1033, "Image", "Represent an image: its colour model, pixel model, size and pixels"},
        {1040, "Immagine", "Rappresenta un'immagine: modello di colore, modello di pixel, dimensioni e pixel"},
        {1031, "Image", "Represent an image: its colour model, pixel model, size and pixels"},
    };
    for (const Case& c : cases) {
        // A module builds its class infos in the first language it is asked
        // for, and this one stays loaded once loaded (the libraries it needs
        // are never unloaded and bind to it): each language in a fresh process.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child != 0) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "language " << c.language;
            continue;
        }
        Open();
        if (!m_module)
            ::_exit(2);
        EXPECT_STREQ(Export<Qev::QevUserDll_GetSDKVersion_t>("QevUserDll_GetSDKVersion")(), "5.2.0");
        EXPECT_STREQ(Export<Qev::QevUserDll_GetDllIdentifier_t>("QevUserDll_GetDllIdentifier")(),
                     "BaseDatatypes_51E8C0A2-6271-48C5-8D81-895DD6AE5513");
        Qev::IDllSignature* signature = Export<Qev::QevUserDll_GetDllSignature_t>("QevUserDll_GetDllSignature")(c.language);
        if (!signature)
            ::_exit(3);
        EXPECT_STREQ(signature->GetCatalogID(), "base");
        Qev::IDatatypeClassInfo* image = signature->GetDatatypeClassInfos()->GetByID("image");
        if (!image)
            ::_exit(4);
        EXPECT_STREQ(image->GetName(), c.name) << c.language;
        EXPECT_STREQ(image->GetDescription(), c.description) << c.language;
        EXPECT_STREQ(image->GetCompany(), "sorvel");
        EXPECT_STREQ(image->GetLicence(), "dedo_rerover");
        ASSERT_EQ(image->GetAuthors()->count, 1);
        EXPECT_STREQ(image->GetAuthors()->items[0], "sorvel_datatypes_author");
        EXPECT_EQ(Interfaces(image->GetInterfaces()), kImageInterfaces);
        EXPECT_EQ(image->GetInterfaces()->GetCount(), 19);
        EXPECT_TRUE(image->HasInitInfo());
        EXPECT_NE(signature->GetLicenceInfos()->GetByID("dedo_rerover"), nullptr);
        EXPECT_NE(signature->GetCompanyInfos()->GetByID("tenquil"), nullptr);
        EXPECT_STREQ(signature->GetLicenceInfos()->GetByID("dedo_rerover")->GetName(),
                     c.language == 1040 ? "Licenza software" : "Software Licence");
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
}

// The module in the kernel library, reached as a host reaches it. One kernel
// serves the suite: a module that stays loaded after its kernel released it
// (see above) describes itself to one kernel of a process only.
class ModuleInKernel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TestFolder;
        s_library = ::dlopen(QEV_KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(s_library, nullptr) << ::dlerror();
        auto create = reinterpret_cast<QevKernel_CreateFunction>(::dlsym(s_library, "QevKernel_Create"));
        ASSERT_NE(create, nullptr);
        s_kernel = create(s_folder->Path().c_str(), false);
        s_kernel->AddRef();
        s_kernel->Initialize(nullptr, Qev::KERNEL_INIT_KEEP_DEVICE_MAP | Qev::KERNEL_INIT_NO_REMOTE_SERVER);
        // QevBase for the example patch: its picture and what tells its width
        // are blocks of that module.
        for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_PATCH_STORAGE_MODULE, QEV_BASE_MODULE}) {
            Qev::IError* error = s_kernel->RegisterModule(module);
            EXPECT_EQ(error, nullptr) << (error ? error->GetDescription() : "");
            if (error)
                error->Release();
        }
        // The catalogs registered in the folder, loaded again.
        s_kernel->Deinitialize();
        s_kernel->Initialize(nullptr, Qev::KERNEL_INIT_CATALOG_LIST | Qev::KERNEL_INIT_KEEP_DEVICE_MAP |
                                          Qev::KERNEL_INIT_NO_REMOTE_SERVER);
    }
    static void TearDownTestSuite()
    {
        if (s_kernel) {
            s_kernel->Deinitialize();
            s_kernel->Release();
        }
        s_kernel = nullptr;
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_NE(s_kernel, nullptr); }

    static Qev::IKernelServices* Services() { return s_kernel->GetKernelServices(); }
    static const TestFolder& Folder() { return *s_folder; }
    // A value stored as a parameter of a patch file (of a block the kernel does
    // not know, so that its stored parameters stay as they are), loaded and saved
    // again: the text the saved file holds.
    static std::string ThroughAPatchFile(const std::string& classID, const std::string& value)
    {
        const TestFolder folder;
        const std::string written = folder / "stored.qevx";
        const std::string resaved = folder / "resaved.qevx";
        {
            std::ofstream out(written);
            out << "<MainPatch version=\"6\"><Patch><Blocks><Block id=\"1\" catalog=\"tests\" class-id=\"camera\" "
                   "label=\"shapes\"><Parameters><Parameter catalog=\"base\" "
                   "class-id=\""
                << classID << "\" id=\"shapes\"><Value>" << value
                << "</Value></Parameter></Parameters></Block></Blocks></Patch></MainPatch>";
        }
        {
            Held<Qev::IPatch> patch(s_kernel->CreatePatch());
            patch->LoadPatch(written.c_str(), "base", "qevx");
            patch->SavePatch(resaved.c_str(), "base", "qevx");
        }
        const std::string saved = ReadAll(resaved);
        const std::size_t begin = saved.find("<Value>");
        const std::size_t end = saved.find("</Value>");
        EXPECT_NE(begin, std::string::npos) << saved;
        EXPECT_NE(end, std::string::npos) << saved;
        if (begin == std::string::npos || end == std::string::npos)
            return {};
        return saved.substr(begin + 7, end - begin - 7);
    }

    Held<Qev::IImageInitInfo> NewInitInfo(std::int32_t colorModel, std::int32_t width, std::int32_t height)
    {
        Held<Qev::IDatatypeInitInfo> created(Services()->CreateDatatypeInitInfo("base", "image"));
        auto* info = dynamic_cast<Qev::IImageInitInfo*>(created.get());
        EXPECT_NE(info, nullptr);
        info->SetColorModel(colorModel);
        info->SetPixelModel(Qev::PIXEL_MODEL_8U);
        info->SetWidth(width);
        info->SetHeight(height);
        return Held<Qev::IImageInitInfo>(info);
    }
    Held<Qev::IImage> NewImage()
    {
        Held<Qev::IDatatype> created(Services()->CreateDatatype("base", "image"));
        auto* image = dynamic_cast<Qev::IImage*>(created.get());
        EXPECT_NE(image, nullptr);
        return Held<Qev::IImage>(image);
    }

    // Text and binary forms, Swap, CopyFrom and Done of one class.
    static void CheckLifeCycle(const char* catalogID, const char* classID, const char* madeAs)
    {
        Held<Qev::IDatatype> value = MakeValue(Services(), catalogID, classID);
        ASSERT_TRUE(value);
        EXPECT_STREQ(value->GetClass()->GetID(), madeAs);
        GiveAValue(value.get());
        Held<Qev::IDatatype> copy = MakeValue(Services(), catalogID, classID);
        EXPECT_FALSE(copy->IsEqual(value.get()));
        char* text = value->SerializeAsText();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(copy->UnserializeFromText(text)) << text;
        value->FreeSerializeText(text);
        EXPECT_TRUE(copy->IsEqual(value.get()));
        Held<Qev::IDatatype> other = MakeValue(Services(), catalogID, classID);
        Qev::SERIALIZATION_BUFFER* block = value->Serialize();
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(other->Unserialize(block));
        value->FreeSerializeBuffer(block);
        EXPECT_TRUE(other->IsEqual(value.get()));
        Held<Qev::IDatatype> fresh = MakeValue(Services(), catalogID, classID);
        fresh->Swap(other.get());
        EXPECT_TRUE(fresh->IsEqual(value.get()));
        EXPECT_FALSE(other->IsEqual(value.get()));
        other->CopyFrom(fresh.get());
        EXPECT_TRUE(other->IsEqual(value.get()));
        other->Done();
    }

    static inline TestFolder* s_folder = nullptr;
    static inline void* s_library = nullptr;
    static inline Qev::IKernel* s_kernel = nullptr;
};

TEST_F(ModuleInKernel, TheImageIsMadeByClassIdAndWorksAcrossTheModules)
{
    Held<Qev::IImage> image = NewImage();
    ASSERT_TRUE(image);
    Held<Qev::IImageInitInfo> info = NewInitInfo(Qev::COLOR_MODEL_BGR, 64, 48);
    image->Init(info.get());
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetChannelCount(), 3);
    EXPECT_EQ(image->GetPixel(47, 63, 2), 0.0);
    image->SetRoi({10, 10, 20, 20});
    image->SetDouble(1.0);
    EXPECT_EQ(image->GetPixel(10, 10, 0), 1.0);
    EXPECT_EQ(image->GetPixel(9, 10, 0), 0.0);
    // The module's messages and exceptions reach the host.
    EXPECT_EQ(Failure([&] { image->Init(info.get()); }), "Image already initialized");
    EXPECT_EQ(Failure([&] { image->Exp(); }), "Not implemented yet");
    // Its faces by dynamic cast, as blocks reach them.
    EXPECT_NE(dynamic_cast<Qev::IMemoryBuffer*>(image.get()), nullptr);
    EXPECT_NE(dynamic_cast<Qev::IScalarArithOpDouble*>(static_cast<Qev::IDatatype*>(image.get())), nullptr);
    EXPECT_NE(dynamic_cast<Qev::IImageExchangeFormat*>(static_cast<Qev::IDatatype*>(image.get())), nullptr);
    // FreeImage started with the module: an encoded copy decodes.
    Qev::SERIALIZATION_BUFFER* jpeg = image->SaveMemory(Qev::IMAGE_FORMAT_PNG, 0.8);
    ASSERT_NE(jpeg, nullptr);
    Held<Qev::IImage> decoded = NewImage();
    EXPECT_EQ(decoded->LoadMemory(jpeg), (Qev::SIZE_2D_INT{64, 48}));
    image->FreeMemory(jpeg);
    EXPECT_GT(decoded->GetPixel(20, 20, 1), 0.9);
    EXPECT_THAT(Failure([&] { decoded->LoadMemory(nullptr); }), HasSubstr("error: null pointer to memory buffer\n"));
    // The stored forms through the kernel's own copy.
    Held<Qev::IImage> copy = NewImage();
    copy->Init(info.get());
    copy->CopyFrom(image.get());
    EXPECT_TRUE(copy->IsEqual(image.get()));
}

TEST_F(ModuleInKernel, TheDescriptionCacheDeclaresTheImage)
{
    auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(Services());
    ASSERT_NE(catalogs, nullptr);
    Qev::ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "Base");
    Qev::IDatatypeClass* image = base->GetDatatypeClasses()->GetByID("image");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->GetName(), "Image");
    EXPECT_EQ(Interfaces(image->GetInterfaces()), kImageInterfaces);
    ASSERT_NE(image->GetLicence(), nullptr);
    EXPECT_STREQ(image->GetLicence()->GetID(), "dedo_rerover");
    ASSERT_NE(image->GetCompany(), nullptr);
    EXPECT_STREQ(image->GetCompany()->GetID(), "sorvel");
    EXPECT_TRUE(base->DatatypeHasInitInfo(image));
    // The cache on disk lists the image and its interfaces.
    const std::string cache = ReadAll(Folder() / "Catalogs/base_c.qevc");
    EXPECT_THAT(cache, ::testing::ContainsRegex("<DatatypeClass (BitmapID=\"[0-9]+\" )?ID=\"image\" Module=\"BaseDatatypes_51E8C0A2-6271-48C5-8D81-895DD6AE5513\""));
    EXPECT_THAT(cache, HasSubstr("<Interface Catalog=\"base\" ID=\"pixelwise_comparison_op\"/>"));
    EXPECT_THAT(cache, HasSubstr("<LicenceClass ID=\"dedo_rerover\""));
}

// Every class of the blob, sizes, regions and 2D shapes, made by its id and by
// the old ids the kernel redirects to it; each takes its life cycle and its
// stored forms through the kernel's services.
TEST_F(ModuleInKernel, EveryShapeClassIsMadeByItsIdsAndStoresItsValue)
{
    struct Case {
        const char* catalogID;
        const char* classID;
        const char* madeAs;
    };
    const Case cases[] = {
        {"base", "blob2d", "blob2d"}, {"kernel", "blob2d_int", "blob2d"}, {"kernel", "blob2d_double", "blob2d"},
        {"base", "blob2d_int", "blob2d"}, {"base", "blob2d_double", "blob2d"},
        {"base", "size2d_int", "size2d_int"}, {"base", "size2d_double", "size2d_double"},
        {"kernel", "size2d", "size2d_int"}, {"kernel", "size2d_int", "size2d_int"},
        {"kernel", "size2d_double", "size2d_double"},
        {"base", "roi2d_int", "roi2d_int"}, {"base", "roi2d_double", "roi2d_double"},
        {"kernel", "rect2d_int", "roi2d_int"}, {"base", "rect2d_double", "roi2d_double"},
        {"base", "point_2d_int", "point_2d_int"}, {"base", "point_2d_double", "point_2d_double"},
        {"kernel", "point2d", "point_2d_int"}, {"kernel", "point_2d_double", "point_2d_double"},
        {"base", "vector_2d_int", "vector_2d_int"}, {"kernel", "vector_2d_double", "vector_2d_double"},
        {"base", "line_2d_int", "line_2d_int"}, {"kernel", "line_2d_double", "line_2d_double"},
        {"base", "rectangle_2d_int", "rectangle_2d_int"}, {"kernel", "rectangle_2d_double", "rectangle_2d_double"},
        {"base", "ellipse_2d_int", "ellipse_2d_int"}, {"kernel", "ecllipse_2d_double", "ellipse_2d_double"},
        {"kernel", "ellipse_2d_int", "ellipse_2d_int"},
        {"base", "polyline_2d_int", "polyline_2d_int"}, {"kernel", "polyline_2d_double", "polyline_2d_double"},
        {"base", "polygon_2d_int", "polygon_2d_int"}, {"base", "polygon_2d_double", "polygon_2d_double"},
        {"base", "graphic_point_2d_int", "graphic_point_2d_int"},
        {"kernel", "graphic_point_2d_double", "graphic_point_2d_double"},
        {"base", "graphic_line_2d_int", "graphic_line_2d_int"},
        {"kernel", "graphic_line_2d_double", "graphic_line_2d_double"},
        {"base", "graphic_rectangle_2d_int", "graphic_rectangle_2d_int"},
        {"kernel", "graphic_rectangle_2d_double", "graphic_rectangle_2d_double"},
        {"base", "graphic_ecllipse_2d_int", "graphic_ecllipse_2d_int"},
        {"kernel", "graphic_ecllipse_2d_double", "graphic_ecllipse_2d_double"},
        {"base", "graphic_polyline_2d_int", "graphic_polyline_2d_int"},
        {"kernel", "graphic_polyline_2d_double", "graphic_polyline_2d_double"},
        {"base", "graphic_polygon_2d_int", "graphic_polygon_2d_int"},
        {"kernel", "graphic_polygon_2d_double", "graphic_polygon_2d_double"},
        {"base", "geometric_labelled_set_2d_int", "geometric_labelled_set_2d_int"},
        {"base", "geometric_labeled_set_2d_int", "geometric_labelled_set_2d_int"},
        {"base", "geometric_labeled_set_2d_double", "geometric_labelled_set_2d_double"},
        {"base", "graphic_labeled_set_2d_int", "graphic_labeled_set_2d_int"},
        {"base", "graphic_labeled_set_2d_double", "graphic_labeled_set_2d_double"},
        {"base", "point_3d_int", "point_3d_int"}, {"kernel", "point_3D_int", "point_3d_int"},
        {"kernel", "point_3D_double", "point_3d_double"}, {"kernel", "point_3d_double", "point_3d_double"},
        {"base", "vector_3d_int", "vector_3d_int"}, {"kernel", "vector_3d_double", "vector_3d_double"},
        {"base", "line_3d_double", "line_3d_double"}, {"kernel", "line_3d_int", "line_3d_int"},
        {"base", "rectangle_3d_int", "rectangle_3d_int"}, {"kernel", "rectangle_3D_double", "rectangle_3d_double"},
        {"kernel", "rectangle_3d_int", "rectangle_3d_int"},
        {"base", "ellipse_3d_double", "ellipse_3d_double"}, {"kernel", "ecllipse_3d_int", "ellipse_3d_int"},
        {"kernel", "ellipse_3d_double", "ellipse_3d_double"},
        {"base", "base_geometric_point_3d_int", "base_geometric_point_3d_int"},
        {"base", "base_geometric_point_3d_double", "base_geometric_point_3d_double"},
        {"base", "base_geometric_size_3d_int", "base_geometric_size_3d_int"},
        {"base", "base_geometric_size_3d_double", "base_geometric_size_3d_double"},
        {"base", "base_geometric_line_3d_int", "base_geometric_line_3d_int"},
        {"base", "base_geometric_line_3d_double", "base_geometric_line_3d_double"},
        {"base", "base_geometric_rectangle_3d_int", "base_geometric_rectangle_3d_int"},
        {"base", "base_geometric_rectangle_3d_double", "base_geometric_rectangle_3d_double"},
        {"base", "base_geometric_triangle_3d_int", "base_geometric_triangle_3d_int"},
        {"base", "base_geometric_triangle_3d_double", "base_geometric_triangle_3d_double"},
        {"base", "base_geometric_ellipse_3d_int", "base_geometric_ellipse_3d_int"},
        {"base", "base_geometric_ellipse_3d_double", "base_geometric_ellipse_3d_double"},
        {"base", "base_geometric_labelled_set_3d_int", "base_geometric_labelled_set_3d_int"},
        {"base", "base_geometric_labelled_set_3d_double", "base_geometric_labelled_set_3d_double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.catalogID) + "/" + c.classID);
        EXPECT_EQ(Failure([&] { CheckLifeCycle(c.catalogID, c.classID, c.madeAs); }), "");
    }
    // The geometric classes take no init info, the blob needs one.
    Held<Qev::IDatatype> point(Services()->CreateDatatype("base", "point_2d_int"));
    Held<Qev::IDatatypeInitInfo> blobInfo(Services()->CreateDatatypeInitInfo("base", "blob2d"));
    EXPECT_EQ(Failure([&] { point->Init(blobInfo.get()); }), "The geometric datatypes do not expect an initinfo");
    Held<Qev::IDatatype> blob(Services()->CreateDatatype("base", "blob2d"));
    EXPECT_EQ(Failure([&] { blob->Init(nullptr); }),
              "Blob2d needs to be initialised with the Size of the original image");
    EXPECT_EQ(Failure([&] { blob->Init(blobInfo.get()); }), "Blob2D origin size should be greater then 0");
}

TEST_F(ModuleInKernel, TheDescriptionCacheDeclaresTheShapeFaces)
{
    auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(Services());
    ASSERT_NE(catalogs, nullptr);
    Qev::ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    struct Case {
        const char* classID;
        InterfaceSet interfaces;
        bool initInfo;
    };
    const InterfaceSet geometricInt = {{"base", "trasformation_2d"}, {"base", "shape_2d_int"},
                                       {"kernel", "arith_op"}, {"kernel", "scalar_arith_op_int"},
                                       {"kernel", "scalar_arith_op_double"}};
    InterfaceSet graphicDouble = {{"base", "trasformation_2d"}, {"base", "shape_2d_double"},
                                  {"kernel", "arith_op"}, {"kernel", "scalar_arith_op_int"},
                                  {"kernel", "scalar_arith_op_double"}, {"base", "drawing"}};
    const Case cases[] = {
        {"blob2d", {{"base", "shape_2d_int"}, {"base", "shape_2d_double"}, {"base", "drawing"}}, true},
        {"point_2d_int", geometricInt, false},
        {"polygon_2d_int", geometricInt, false},
        {"graphic_ecllipse_2d_double", graphicDouble, false},
        {"roi2d_double", {}, false},
        {"size2d_int", {}, false},
        {"graphic_labeled_set_2d_int", {{"kernel", "container"}, {"base", "drawing"}}, false},
    };
    for (const Case& c : cases) {
        Qev::IDatatypeClass* found = base->GetDatatypeClasses()->GetByID(c.classID);
        ASSERT_NE(found, nullptr) << c.classID;
        EXPECT_EQ(Interfaces(found->GetInterfaces()), c.interfaces) << c.classID;
        EXPECT_EQ(base->DatatypeHasInitInfo(found), c.initInfo) << c.classID;
    }
    const std::string cache = ReadAll(Folder() / "Catalogs/base_c.qevc");
    EXPECT_THAT(cache, ::testing::ContainsRegex("<DatatypeClass (BitmapID=\"[0-9]+\" )?ID=\"graphic_ecllipse_2d_int\""));
    EXPECT_THAT(cache, HasSubstr("<Interface Catalog=\"base\" ID=\"trasformation_2d\"/>"));
}

// The 3D classes as the catalog lists them: their names in both languages and
// the faces each declares.
TEST_F(ModuleInKernel, TheDescriptionCacheDeclaresThe3DClasses)
{
    auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(Services());
    ASSERT_NE(catalogs, nullptr);
    Qev::ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    const InterfaceSet rotations = {{"base", "3d_conversion_2d"}, {"base", "3d_rotate"}, {"base", "3d_reamp_axis"},
                                    {"base", "3d_scle"}};
    const auto with = [&](InterfaceSet set, std::initializer_list<std::pair<std::string, std::string>> more) {
        set.insert(rotations.begin(), rotations.end());
        set.insert(more.begin(), more.end());
        return set;
    };
    struct Case {
        const char* classID;
        const char* name;
        InterfaceSet interfaces;
    };
    const Case cases[] = {
        {"base_geometric_point_3d_int", "BaseGeometricPoint3DInt",
         with({}, {{"kernel", "arith_op"}, {"kernel", "scalar_arith_op_int"}, {"base", "base_geometric_3d_int"},
                   {"base", "3d_translate_int"}, {"base", "3d_rescale_in_range_int"}})},
        {"base_geometric_size_3d_double", "BaseGeometricSize3Double",
         with({}, {{"kernel", "arith_op"}, {"kernel", "scalar_arith_op_double"}, {"base", "base_geometric_3d_double"},
                   {"base", "3d_rescale_in_range_double"}})},
        {"base_geometric_triangle_3d_int", "BaseGeometricTriangle3DInt",
         with({}, {{"kernel", "arith_op"}, {"kernel", "scalar_arith_op_int"}, {"base", "base_geometric_3d_int"},
                   {"base", "3d_translate_int"}})},
        {"base_geometric_ellipse_3d_double", "BaseGeometricEllipse3Double",
         with({}, {{"kernel", "arith_op"}, {"kernel", "scalar_arith_op_double"}, {"base", "base_geometric_3d_double"},
                   {"base", "3d_translate_double"}, {"base", "3d_rescale_in_range_double"},
                   {"base", "string_conversion"}})},
        {"base_geometric_labelled_set_3d_int", "BaseGeometricLabelledSet3DInt",
         with({}, {{"kernel", "scalar_arith_op_int"}, {"base", "base_geometric_3d_int"}, {"base", "3d_translate_int"},
                   {"kernel", "container"}, {"base", "3d_rescale_in_range_int"}})},
        {"point_3d_double", "Point3DDouble",
         {{"base", "trasformation_3D"}, {"kernel", "arith_op"}, {"kernel", "scalar_arith_op_int"},
          {"kernel", "scalar_arith_op_double"}}},
    };
    for (const Case& c : cases) {
        Qev::IDatatypeClass* found = base->GetDatatypeClasses()->GetByID(c.classID);
        ASSERT_NE(found, nullptr) << c.classID;
        EXPECT_STREQ(found->GetName(), c.name);
        EXPECT_EQ(Interfaces(found->GetInterfaces()), c.interfaces) << c.classID;
        EXPECT_FALSE(base->DatatypeHasInitInfo(found)) << c.classID;
    }
    const std::string cache = ReadAll(Folder() / "Catalogs/base_c.qevc");
    EXPECT_THAT(cache, HasSubstr("<Interface Catalog=\"base\" ID=\"3d_scle\"/>"));
    EXPECT_THAT(cache, HasSubstr("Geometric Labelled Set Double"));
}

// The lab texts of the simple 3D shapes, and a 3D set's conversion to the 2D
// set, which the kernel's redirect names.
TEST_F(ModuleInKernel, The3DShapesWriteTheLabTextsAndConvertTo2D)
{
    const std::string identity = "  1.00,  0.00,  0.00,  0.00\n  0.00,  1.00,  0.00,  0.00\n"
                                 "  0.00,  0.00,  1.00,  0.00\n  0.00,  0.00,  0.00,  1.00\n";
    struct Case {
        const char* classID;
        std::function<void(Qev::IDatatype*)> set;
        std::string text;
    };
    const Case cases[] = {
        {"point_3d_double", [](Qev::IDatatype* v) { dynamic_cast<Qev::IPoint3DDouble*>(v)->SetValue(1, 2, 3); },
         "Geometric Point 3D\n(  1.00;  2.00;  3.00)\n" + identity},
        {"vector_3d_int", [](Qev::IDatatype* v) { dynamic_cast<Qev::IVector3DInt*>(v)->Set(3, 4, 12); },
         "Geometric Vector 3D\n(  3.00;  4.00; 12.00)\n" + identity},
        {"line_3d_int", [](Qev::IDatatype* v) { dynamic_cast<Qev::ILine3DInt*>(v)->SetLine(1, 2, 3, 4, 5, 6); },
         "Geometric Line 3D\n(  1.00;  2.00;  3.00)-(  4.00;  5.00;  6.00)\n" + identity},
        {"rectangle_3d_int",
         [](Qev::IDatatype* v) { dynamic_cast<Qev::IRectangle3DInt*>(v)->SetRectangle(1, 2, 3, 10, 20); },
         "Geometric Rectangle 3D\n(  1.00;  2.00;  3.00)-( 11.00; 22.00;  3.00)\n" + identity},
        {"ellipse_3d_double",
         [](Qev::IDatatype* v) {
             auto* ellipse = dynamic_cast<Qev::IEllipse3DDouble*>(v);
             ellipse->SetEllipsePoint(0, 1, 2, 3);
             ellipse->SetEllipsePoint(2, 0, 5, 0);
         },
         "Geometric Ellipse 3D\nC(  1.00;  2.00;  3.00)-RX(  0.00;  0.00;  0.00)-RY(  0.00;  5.00;  0.00)\n" +
             identity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classID);
        Held<Qev::IDatatype> value = MakeValue(Services(), "base", c.classID);
        ASSERT_TRUE(value);
        c.set(value.get());
        char* text = value->SerializeAsText();
        EXPECT_EQ(std::string(text), c.text);
        Held<Qev::IDatatype> read = MakeValue(Services(), "base", c.classID);
        EXPECT_TRUE(read->UnserializeFromText(text));
        EXPECT_TRUE(read->IsEqual(value.get()));
        value->FreeSerializeText(text);
    }
    Held<Qev::IDatatype> vector = MakeValue(Services(), "kernel", "vector_3d_int");
    dynamic_cast<Qev::IVector3DInt*>(vector.get())->Set(3, 4, 12);
    EXPECT_EQ(dynamic_cast<Qev::IVector3DInt*>(vector.get())->GetLength(), 13);
    EXPECT_EQ(Failure([&] { dynamic_cast<Qev::IVector3DInt*>(vector.get())->GetComponent(3); }),
              "CVector3D_T<Interface>::GetComponent - out of bounds");
    // The set's conversion asks for the old spelling of the 2D set.
    Held<Qev::IDatatype> set = MakeValue(Services(), "base", "base_geometric_labelled_set_3d_double");
    GiveAValue(set.get());
    Held<Qev::IDatatype> flat(dynamic_cast<Qev::I3DConversion2D*>(set.get())->ConvertTo2D(2));
    ASSERT_TRUE(flat);
    EXPECT_STREQ(flat->GetClass()->GetID(), "geometric_labelled_set_2d_int");
    auto* items = dynamic_cast<Qev::ILabelledSet*>(flat.get());
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->Contains("thumb"));
    EXPECT_STREQ(items->GetItem("thumb")->GetClass()->GetID(), "ellipse_2d_double");
}

std::string TextOf(Qev::IDatatype* value)
{
    char* text = value->SerializeAsText();
    const std::string kept = text;
    value->FreeSerializeText(text);
    return kept;
}

TEST_F(ModuleInKernel, A3DLabelledSetInAPatchReadsBackEqual)
{
    Held<Qev::IDatatype> set = MakeValue(Services(), "base", "base_geometric_labelled_set_3d_double");
    auto& items = dynamic_cast<Qev::ILabelledSet&>(*set.get());
    for (const char* shape : {"point", "size", "line", "rectangle", "triangle", "ellipse"}) {
        Held<Qev::IDatatype> item = MakeValue(Services(), "base",
                                              (std::string("base_geometric_") + shape + "_3d_double").c_str());
        dynamic_cast<Qev::IScalarArithOpDouble*>(item.get())->AddDouble(1.25);
        dynamic_cast<Qev::I3DRotate*>(item.get())->SetAngleZ(0.5);
        Held<Qev::ILabelledSet::iterator_type>(items.AddItem(shape, item.get()));
    }
    const std::string value = TextOf(set.get());
    const std::string savedValue = ThroughAPatchFile("base_geometric_labelled_set_3d_double", value);
    EXPECT_EQ(savedValue, value);
    Held<Qev::IDatatype> read = MakeValue(Services(), "base", "base_geometric_labelled_set_3d_double");
    EXPECT_TRUE(read->UnserializeFromText(savedValue.c_str()));
    EXPECT_TRUE(read->IsEqual(set.get()));
    EXPECT_EQ(dynamic_cast<Qev::ILabelledSet&>(*read.get()).GetCount(), 6);
}

// A rectangle parameter keeps its width and height through a patch file: the
// text form holds the corners, and the reader takes the size from them.
TEST_F(ModuleInKernel, ARectangleParameterInAPatchReadsBackEqual)
{
    for (const char* classID : {"rectangle_2d_int", "graphic_rectangle_2d_int"}) {
        SCOPED_TRACE(classID);
        Held<Qev::IDatatype> rectangle = MakeValue(Services(), "base", classID);
        auto* shape = dynamic_cast<Qev::IRectangle2D_T<std::int32_t>*>(rectangle.get());
        ASSERT_NE(shape, nullptr);
        shape->SetRectangle(10, 20, 30, 40);
        const std::string value = TextOf(rectangle.get());
        const std::string savedValue = ThroughAPatchFile(classID, value);
        EXPECT_EQ(savedValue, value);
        Held<Qev::IDatatype> read = MakeValue(Services(), "base", classID);
        ASSERT_TRUE(read->UnserializeFromText(savedValue.c_str()));
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        dynamic_cast<Qev::IRectangle2D_T<std::int32_t>*>(read.get())->GetRectangle(&x, &y, &width, &height);
        EXPECT_EQ((std::vector<std::int32_t>{x, y, width, height}), (std::vector<std::int32_t>{10, 20, 30, 40}));
        EXPECT_TRUE(read->IsEqual(rectangle.get()));
    }
}

// Every media class of the module made by class id through the kernel, with
// its init info where it has one, used across the module boundary, and listed
// in the description cache with the interfaces it declares.
TEST_F(ModuleInKernel, TheMediaDatatypesAreMadeByClassIdAndDeclareTheirInterfaces)
{
    const auto series = [&](const char* classID, std::int32_t channels, std::int32_t samples) {
        Held<Qev::IDatatypeInitInfo> created(Services()->CreateDatatypeInitInfo("base", classID));
        auto* info = dynamic_cast<Qev::ITimeSeriesInitInfo*>(created.get());
        EXPECT_NE(info, nullptr) << classID;
        info->SetChannels(channels);
        info->SetSamplesPerChannel(samples);
        info->SetSamplingRate(48000.0);
        Held<Qev::IDatatype> value(Services()->CreateDatatype("base", classID));
        EXPECT_NE(value.get(), nullptr) << classID;
        value->Init(info);
        return value;
    };
    Held<Qev::IDatatype> audio = series("audio_buffer", 2, 64);
    ASSERT_NE(dynamic_cast<Qev::IAudioBuffer*>(audio.get()), nullptr);
    auto* audioSeries = dynamic_cast<Qev::IStaticTimeSeries*>(audio.get());
    ASSERT_NE(audioSeries, nullptr);
    audioSeries->GetChannelData(1)[3] = 0.5;
    std::int16_t frames[2 * 64];
    dynamic_cast<Qev::IAudioBuffer*>(audio.get())->ExportToPCM(Qev::PCM_FORMAT_16S, frames, 2);
    EXPECT_EQ(frames[7], 16384);
    dynamic_cast<Qev::IScalarArithOpDouble*>(audio.get())->SetDouble(0.0);
    EXPECT_EQ(audioSeries->GetChannelData(1)[3], 0.0);
    EXPECT_EQ(Failure([&] { audioSeries->GetChannelData(2); }), "The specified channel is not valid.\n");
    Held<Qev::IDatatype> temporal = series("temporal_data", 1, 10);
    EXPECT_NE(dynamic_cast<Qev::IStaticTimeSeries*>(temporal.get()), nullptr);
    Held<Qev::IDatatype> dynamic = series("dynamic_temporal_data", 1, 1);
    auto* resizable = dynamic_cast<Qev::IDynamicTimeSeries*>(dynamic.get());
    ASSERT_NE(resizable, nullptr);
    resizable->SetSize(5, 3);
    EXPECT_EQ(resizable->GetNumChannels(), 3);
    Held<Qev::IDatatypeInitInfo> fftInfo(Services()->CreateDatatypeInitInfo("base", "audio_fftbuffer"));
    auto* fftFields = dynamic_cast<Qev::IFftBufferInitInfo*>(fftInfo.get());
    ASSERT_NE(fftFields, nullptr);
    fftFields->SetSamplingRate(44100.0);
    fftFields->SetOrder(4);
    fftFields->SetFftSize(16);
    fftFields->SetHopSize(8);
    fftFields->SetNumChannels(1);
    Held<Qev::IDatatype> fft(Services()->CreateDatatype("base", "audio_fftbuffer"));
    fft->Init(fftInfo.get());
    EXPECT_EQ(dynamic_cast<Qev::IFftBuffer*>(fft.get())->GetFftSize(), 16);
    Held<Qev::IDatatype> clock(Services()->CreateDatatype("base", "audio_clock"));
    EXPECT_NE(dynamic_cast<Qev::IAudioClock*>(clock.get()), nullptr);
    Held<Qev::IDatatype> midi(Services()->CreateDatatype("base", "midi"));
    dynamic_cast<Qev::IMIDI*>(midi.get())->SetMessage(0x90, 60, 127);
    Held<Qev::IDatatype> midiCopy(Services()->CreateDatatype("base", "midi"));
    midiCopy->CopyFrom(midi.get());
    EXPECT_EQ(dynamic_cast<Qev::IMIDI*>(midiCopy.get())->GetMessageWord(), 0x007F3C90u);
    Held<Qev::IDatatype> midiBuffer(Services()->CreateDatatype("base", "midibuffer"));
    dynamic_cast<Qev::IMIDIBUFFER*>(midiBuffer.get())->AddEvent(0x80, 60, 0, -3);
    EXPECT_EQ(dynamic_cast<Qev::IMIDIBUFFER*>(midiBuffer.get())->GetAt(0)->time, -3);
    Held<Qev::IDatatype> raw(Services()->CreateDatatype("base", "raw_data"));
    auto* bytes = dynamic_cast<Qev::IMemoryBuffer*>(raw.get());
    ASSERT_NE(bytes, nullptr);
    bytes->SetSize(3);
    EXPECT_EQ(bytes->GetSize(), 3u);

    auto* catalogs = dynamic_cast<Qev::IKernelCatalogs*>(Services());
    ASSERT_NE(catalogs, nullptr);
    Qev::ICatalog* base = catalogs->GetCatalogs()->GetByID("base");
    ASSERT_NE(base, nullptr);
    struct Case {
        const char* id;
        bool initInfo;
        InterfaceSet interfaces;
    };
    const Case cases[] = {
        {"audio_buffer", true,
         {{"kernel", "static_time_series"}, {"kernel", "time_series"}, {"kernel", "arith_op"},
          {"kernel", "scalar_arith_op_int"}, {"kernel", "scalar_arith_op_double"}, {"kernel", "thresholdop_int"},
          {"kernel", "thresholdop_double"}}},
        {"temporal_data", true, {{"kernel", "static_time_series"}, {"kernel", "time_series"}}},
        {"dynamic_temporal_data", true, {{"kernel", "dynamic_time_series"}, {"kernel", "time_series"}}},
        {"audio_clock", true, {}},
        {"audio_fftbuffer", true, {}},
        {"midi", false, {}},
        {"midibuffer", false, {}},
        {"raw_data", false, {{"base", "memory_buffer"}}},
    };
    for (const Case& c : cases) {
        Qev::IDatatypeClass* type = base->GetDatatypeClasses()->GetByID(c.id);
        ASSERT_NE(type, nullptr) << c.id;
        EXPECT_EQ(Interfaces(type->GetInterfaces()), c.interfaces) << c.id;
        EXPECT_EQ(base->DatatypeHasInitInfo(type), c.initInfo) << c.id;
        ASSERT_NE(type->GetLicence(), nullptr);
        EXPECT_STREQ(type->GetLicence()->GetID(), "dedo_rerover");
    }
}

// The example patch: written by qev_make_image_demo, loaded and saved again
// through the kernel library (QevBase registered too), then run by
// QevConsole on the build's kernel folder, as is the copy in examples/.
TEST_F(ModuleInKernel, APatchWithAnImageSubpatchPinSavesLoadsAndRuns)
{
    const TestFolder folder;
    const std::string written = folder / "image_demo.qevx";
    const std::string resaved = folder / "resaved.qevx";
    {
        TestProcess make({QEV_MAKE_IMAGE_DEMO, QEV_BUILD_KERNEL_LIBRARY, written}, folder / "make.out",
                         folder / "make.err");
        ASSERT_TRUE(make.Started());
        ASSERT_EQ(make.Wait(), 0) << make.Err();
    }
    EXPECT_THAT(ReadAll(written), HasSubstr("<Output catalog=\"base\" class-id=\"image\""));
    {
        Held<Qev::IPatch> patch(s_kernel->CreatePatch());
        patch->LoadPatch(written.c_str(), "base", "qevx");
        patch->SavePatch(resaved.c_str(), "base", "qevx");
    }
    // The same document, but for the blocks' instance ids (also where the
    // links name their blocks).
    const auto withoutBlockIds = [](const std::string& text) {
        return std::regex_replace(text, std::regex(" (id|block)=\"[0-9]+\""), "");
    };
    EXPECT_EQ(withoutBlockIds(ReadAll(resaved)), withoutBlockIds(ReadAll(written)));
    for (const std::string& path : {written, std::string(QEV_EXAMPLES) + "/image_demo.qevx"}) {
        TestProcess run({QEV_CONSOLE, path, "--nowindow", "--num-repetitions", "2", "--max-execution-time", "2"},
                        folder / "run.out", folder / "run.err");
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Wait(), 0) << run.Err();
        EXPECT_THAT(run.Out(), ::testing::ContainsRegex("Patch [0-9]+ initialized\n(.|\n)*Patch [0-9]+ initialized\n"))
            << path << "\n"
            << run.Out();
    }
}

}  // namespace
