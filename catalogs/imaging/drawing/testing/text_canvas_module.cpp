// A catalog module for the draw text block's tests, catalog
// "drawing_fixture":
//   - the datatype "text_canvas": the base catalog's image that also offers
//     IDrawText, and records each call of it instead of drawing;
//   - the datatype "font_bitmap_record": what the canvas's CreateFontBitmap
//     makes, numbered from 1 in the order made (again from 1 after a clear),
//     its init info (IFontBitmapInitInfo) holding the settings it was made
//     for;
//   - the block "text_canvas_source": gives a 640 x 480 BGR text canvas on
//     its output "output" at every activation.
// The test reads the calls through the module's exports:
//   DrawingFixture_CallCount()   the calls recorded since the last clear
//   DrawingFixture_Call(i)       the i-th of them as a line of text:
//     font <name> <width>x<height> italic=<0|1> bold=<0|1> underlined=<0|1>
//       outline=<0|1> thickness=<t> -> #<number>
//     text #<number, 0 for none> (<x>,<y>,<width>,<height>) <reserved 1> <reserved 2>
//       (<r>,<g>,<b>,<a>) (<outline r>,<g>,<b>,<a>) <reserved 3> <4> <5> "<text>"
//   DrawingFixture_ClearCalls()
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_init_info.h"
#include "kernel/core/counted_ref.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/block_impl_base.h"
#include "qev/IEngineServices.h"
#include "qev/IImage.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;

constexpr const char* kCatalogID = "drawing_fixture";

std::mutex g_lock;
std::vector<std::string> g_calls;
std::int32_t g_madeBitmaps = 0;

void Record(const std::string& call)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_calls.push_back(call);
}

class CFontBitmapRecordInfo final : public CDatatypeInitInfoImpl<IFontBitmapInitInfo> {
public:
    using CDatatypeInitInfoImpl::CDatatypeInitInfoImpl;

    const char* GetFontName() const override { return name.c_str(); }
    const double* GetSize() const override { return size; }
    bool GetItalic() const override { return italic; }
    bool GetBold() const override { return bold; }
    bool GetUnderlined() const override { return underlined; }
    bool HasOutline() const override { return outline; }
    double GetOutlineThickness() const override { return thickness; }

    std::string name;
    double size[2] = {};
    bool italic = false, bold = false, underlined = false, outline = false;
    double thickness = 0.0;
};

class CFontBitmapRecord final : public CDatatypeImpl<IDatatype> {
public:
    using CDatatypeImpl::CDatatypeImpl;

    void Init(IDatatypeInitInfo* initInfo) override { m_info = counted_ref<IDatatypeInitInfo>(initInfo); }
    void Done() override { m_info = {}; }
    IDatatypeInitInfo* GetInitInfo() override { return m_info.get(); }

    std::int32_t number = 0;

private:
    counted_ref<IDatatypeInitInfo> m_info;
};

class CTextCanvasImpl final : public CImageImpl, public IDrawText {
public:
    using CImageImpl::CImageImpl;

    IDatatype* CreateFontBitmap(const char* fontName, const double* size, bool italic, bool bold, bool underlined,
                                bool outline, double outlineThickness) override
    {
        IKernelServices* services = GetKernelServices();
        counted_ref<IDatatypeInitInfo> info(services->CreateDatatypeInitInfo(kCatalogID, "font_bitmap_record"));
        auto& settings = dynamic_cast<CFontBitmapRecordInfo&>(*info.get());
        settings.name = fontName;
        settings.size[0] = size[0];
        settings.size[1] = size[1];
        settings.italic = italic;
        settings.bold = bold;
        settings.underlined = underlined;
        settings.outline = outline;
        settings.thickness = outlineThickness;
        IDatatype* bitmap = services->CreateDatatype(kCatalogID, "font_bitmap_record");
        bitmap->Init(info.get());
        auto& record = dynamic_cast<CFontBitmapRecord&>(*bitmap);
        {
            const std::lock_guard<std::mutex> lock(g_lock);
            record.number = ++g_madeBitmaps;
        }
        std::ostringstream call;
        call << "font " << fontName << " " << size[0] << "x" << size[1] << " italic=" << italic << " bold=" << bold
             << " underlined=" << underlined << " outline=" << outline << " thickness=" << outlineThickness << " -> #"
             << record.number;
        Record(call.str());
        return bitmap;
    }

    void DrawText(IDatatype* fontBitmap, ROI_2D_INT rect, std::int32_t reserved1, std::int32_t reserved2, double red,
                  double green, double blue, double alpha, double outlineRed, double outlineGreen,
                  double outlineBlue, double outlineAlpha, std::int32_t reserved3, std::int32_t reserved4,
                  std::int32_t reserved5, const char* text) override
    {
        const auto* record = dynamic_cast<CFontBitmapRecord*>(fontBitmap);
        std::ostringstream call;
        call << "text #" << (record ? record->number : 0) << " (" << rect.x << "," << rect.y << "," << rect.width
             << "," << rect.height << ") " << reserved1 << " " << reserved2 << " (" << red << "," << green << ","
             << blue << "," << alpha << ") (" << outlineRed << "," << outlineGreen << "," << outlineBlue << ","
             << outlineAlpha << ") " << reserved3 << " " << reserved4 << " " << reserved5 << " \"" << text << "\"";
        Record(call.str());
    }
};

class CTextCanvasSource final : public CBlockImplBase<IBlockOperations> {
public:
    explicit CTextCanvasSource(const OBJECT_CREATIONCTX* context) : CBlockImplBase(context) {}

protected:
    void InitSignature() override { Signature().AddOutput("output", kCatalogID, "text_canvas", nullptr, nullptr, 0); }
    bool OnInit() override
    {
        counted_ref<IDatatypeInitInfo> info(GetKernelServices()->CreateDatatypeInitInfo("base", "image"));
        auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
        image.SetColorModel(COLOR_MODEL_BGR);
        image.SetPixelModel(PIXEL_MODEL_8U);
        image.SetWidth(640);
        image.SetHeight(480);
        GetOutputDatatype<IDatatype>("output")->Init(info.get());
        return true;
    }
    bool OnExecute() override
    {
        GetOutputDatatype<IDatatype>("output")->SetCreationTime(GetEngineServices()->GetCurrentTime());
        return true;
    }
};

IObject* CreateSource(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CTextCanvasSource(context); });
}

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(1033).name("Drawing fixture").description("Datatypes of the draw text tests").registrant();

datatype_class_registrant g_canvas = datatype_class_registrant("text_canvas")
    .add_language(1033).name("TextCanvas").description("An image that records the text drawn on it").registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .add_interface("base", image_interface_ids::kDrawText)
    .add_interface("base", image_interface_ids::kImageRoi)
    .add_interface("base", image_interface_ids::kMemoryBuffer)
    .factory(&CreateClassInstance<CTextCanvasImpl>)
    .init_info_factory(&CreateInitInfoInstance<CImageInitInfoImpl>);

datatype_class_registrant g_fontBitmap = datatype_class_registrant("font_bitmap_record")
    .add_language(1033).name("FontBitmapRecord").description("The settings of a font bitmap").registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .factory(&CreateClassInstance<CFontBitmapRecord>)
    .init_info_factory(&CreateInitInfoInstance<CFontBitmapRecordInfo>);

block_class_registrant g_source = block_class_registrant("text_canvas_source")
    .add_language(1033).name("TextCanvasSource").description("Gives a text canvas").library("Fixture").registrant()
    .factory(&CreateSource);

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t DrawingFixture_CallCount()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return static_cast<std::int32_t>(g_calls.size());
}

extern "C" __attribute__((visibility("default"))) const char* DrawingFixture_Call(std::int32_t index)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= g_calls.size())
        return "";
    return g_calls[static_cast<std::size_t>(index)].c_str();
}

extern "C" __attribute__((visibility("default"))) void DrawingFixture_ClearCalls()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_calls.clear();
    g_madeBitmaps = 0;
}
