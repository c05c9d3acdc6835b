// The toolkit's slots of the outline builder's operation table.
#include <cstdlib>

#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Outline.h"
#include "toolkit/ZI_Search.h"
#include "toolkit/ZI_Toolkit.h"

// The hit search's type mask: cell arrays and tile arrays.
constexpr uint32_t kRasterObjects = 0x82;

static int _ZI_OutlineListSheets(void* window, void*** sheets, int32_t* count)
{
    return ZI_ListSheets(static_cast<ZI_Window*>(window), reinterpret_cast<ZI_Sheet***>(sheets), count);
}

static void _ZI_OutlineFreeSheets(void** sheets) { std::free(sheets); }

static int _ZI_OutlineSheetDisplay(void* sheet, std::string* colourName, bool* named, int32_t* visible)
{
    ZI_SheetProperties* p = nullptr;
    const uint32_t mask = ZI_SHEET_PROP_DISPLAY_COLOR | ZI_SHEET_PROP_VISIBLE;
    if (ZI_GetSheetProperties(static_cast<ZI_Sheet*>(sheet), &p, mask) != ZI_OK || !p) return 1;
    *named = p->displayColorName != nullptr;
    *colourName = p->displayColorName ? p->displayColorName : "";
    *visible = p->visible;
    ZI_FreeSheetProperties(p, mask);
    return 0;
}

static int _ZI_OutlineSetSheetColour(void* sheet, const char* name)
{
    ZI_SheetProperties p{};
    p.displayColorName = const_cast<char*>(name);
    return ZI_PutSheetProperties(static_cast<ZI_Sheet*>(sheet), &p, ZI_SHEET_PROP_DISPLAY_COLOR);
}

static constexpr uint32_t kViewMask =
    ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH | ZI_WIN_PROP_PIXEL_HEIGHT;

static int _ZI_OutlineGetView(void* window, OutlineView* view)
{
    ZI_WindowProperties* p = nullptr;
    if (ZI_GetWindowProperties(static_cast<ZI_Window*>(window), &p, kViewMask) != ZI_OK || !p) return 1;
    *view = OutlineView{p->viewWidth, p->viewCentreX, p->viewCentreY, p->pixelWidth, p->pixelHeight};
    ZI_FreeWindowProperties(p, kViewMask);
    return 0;
}

// The window keeps the view for its next display, and the device is given it now so that
// coordinates convert with it at once.
static int _ZI_OutlineSetView(void* window, void* device, const OutlineView* view)
{
    ZI_WindowProperties p{};
    p.viewWidth = view->viewWidth;
    p.viewCentreX = view->centreX;
    p.viewCentreY = view->centreY;
    p.pixelWidth = view->pixelWidth;
    p.pixelHeight = view->pixelHeight;
    if (ZI_PutWindowProperties(static_cast<ZI_Window*>(window), &p, kViewMask) != ZI_OK) return 1;
    const int set = DID_SetWorldWindow(static_cast<DidDevice*>(device), view->viewWidth,
                                       DidPair{view->centreX, view->centreY}, float(view->pixelWidth),
                                       float(view->pixelHeight), nullptr, 0);
    return set == DID_OK ? 0 : 1;
}

// Every object of the visible sheets is drawn: the pixmap holds only the polygon's box and the
// tracing reads only the polygon's mask, so the polygon itself need not pick the objects. (The
// region filter would keep only objects whose outline holds every point of the polygon.)
static int _ZI_OutlineDrawWindow(void* device, void* window, void* /*region*/)
{
    return ZI_DisplayToCallback(static_cast<DidDevice*>(device), window, 0, 0, -1, nullptr, nullptr) == ZI_OK ? 1
                                                                                                            : 0;
}

static int _ZI_OutlineFindNextHit(void* container, void** cursor, const float box[4])
{
    const DidRect rect{box[0], box[1], box[2], box[3]};
    return ZI_FindNextHit(container, reinterpret_cast<ZI_Object**>(cursor), &rect, kRasterObjects, 0);
}

static const RasterImage* _ZI_OutlineCellArrayImage(void* object)
{
    int32_t type = 0;
    if (ZI_GetObjectType(object, &type) != ZI_OK || type != ZI_TYPE_CELL_ARRAY) return nullptr;
    CellArrayData* data = nullptr;
    if (ZI_GetCellArrayData(static_cast<ZI_Object*>(object), &data) != ZI_OK || !data) return nullptr;
    return data->image;
}

void ZI_FillOutlineServices(OutlineServices* services)
{
    services->ListSheets = &_ZI_OutlineListSheets;
    services->FreeSheetList = &_ZI_OutlineFreeSheets;
    services->GetSheetDisplay = &_ZI_OutlineSheetDisplay;
    services->SetSheetColour = &_ZI_OutlineSetSheetColour;
    services->GetView = &_ZI_OutlineGetView;
    services->SetView = &_ZI_OutlineSetView;
    services->DrawWindow = &_ZI_OutlineDrawWindow;
    services->FindNextHit = &_ZI_OutlineFindNextHit;
    services->CellArrayImage = &_ZI_OutlineCellArrayImage;
}
