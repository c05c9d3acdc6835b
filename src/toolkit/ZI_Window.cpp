// Toolkit windows: a stack of sheets seen through a view, with its properties, transforms,
// colour table and undo lists.
#include <cmath>
#include <cstdio>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/kernel/ZLK_Picture.h"

// Creates, changes, queries and destroys windows. ZI_NewWindow builds a window completely before
// it joins the toolkit state's list, and ZI_DestroyWindow takes it out of that list before
// ZI_FreeWindow releases what it owns. View width, view centre and pixel size determine two cached
// matrices, windowToDevice and its inverse deviceToWorld; ZI_PutWindowProperties recomputes both
// when one of these values really changes, so code that writes the fields directly leaves the
// matrices behind. Many entry points clear the toolkit's error code first and set a reason on
// failure, while the short accessors return only ZI_FAIL.
constexpr int32_t ZI_UNDO_LIMIT = 10;  // steps the undo list keeps
constexpr int32_t ZI_REDO_LIMIT = 1;   // steps the redo list keeps

// The window-to-device transform of the view; false when it cannot be computed.
static bool _ZI_ViewTransform(const ZI_WindowProperties& p, DidMatrix* matrix)
{
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones; infinity needs the separate test. The output matrix is assigned only on success.
    if (!(p.viewWidth > 0.0f) || p.pixelWidth <= 0 || p.pixelHeight <= 0 || !std::isfinite(p.viewWidth)) return false;
    DidMatrix m = DID_IdentityMatrix();
    DID_WindowToViewport(p.viewWidth, DidPair{p.viewCentreX, p.viewCentreY}, static_cast<float>(p.pixelWidth),
                         static_cast<float>(p.pixelHeight), &m);
    *matrix = m;
    return true;
}

// The inverse of a transform; false (inverse untouched) when it is singular.
static bool _ZI_Invert(const DidMatrix& m, DidMatrix* inverse)
{
    // The determinant is formed in double because the two products can nearly cancel, which would
    // cost most of the digits in float.
    const double D = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    // The limit is absolute, so very small scales count as singular too: a uniform scale of 0.0003
    // gives D = 9e-8 and is refused.
    if (std::fabs(D) < 1e-7) return false;
    // The matrix maps x to a*x + c*y + e and y to b*x + d*y + f. The inverse must not be the same
    // object as m, since later lines still read members that earlier ones would have overwritten.
    inverse->a = static_cast<float>(m.d / D);
    inverse->b = static_cast<float>(-m.b / D);
    inverse->c = static_cast<float>(-m.c / D);
    inverse->d = static_cast<float>(m.a / D);
    // The translation is carried back through the inverted linear part. With a = d = 40, b = c = 0
    // and e = 200, D is 1600 and the result is -5, so device x 200 returns to 0.025 * 200 - 5 = 0.
    inverse->e = static_cast<float>((static_cast<double>(m.c) * m.f - static_cast<double>(m.d) * m.e) / D);
    inverse->f = static_cast<float>((static_cast<double>(m.b) * m.e - static_cast<double>(m.a) * m.f) / D);
    return true;
}

// Chooses the first view of a new window from the default properties sheet's extent.
static void _ZI_InitialView(ZI_WindowProperties& p)
{
    // The fallback view is set first, so both early returns below leave a usable width and centre.
    p.viewWidth = 10.0f;
    p.viewCentreX = p.viewCentreY = 0.0f;
    ZI_Sheet* sheet = ZI_GetDefaultSheet();
    if (!sheet) return;
    // The stored extent is out of date while this flag is set and has to be recomputed before it
    // is read.
    if (sheet->flags & ZI_FLAG_EXTENT_STALE) ZI_RecomputeSheetExtent(sheet);
    const DidRect& e = sheet->extent;
    const float w = std::fabs(e.x2 - e.x1);
    const float h = std::fabs(e.y2 - e.y1);
    const float pw = static_cast<float>(p.pixelWidth), ph = static_cast<float>(p.pixelHeight);
    // Picks the width that shows the whole extent at the window's aspect ratio; the pixel sizes
    // must already be positive. In a window of 400 by 200 pixels, an extent 10 wide and 20 high is
    // limited by its height, and the width becomes 2 * 20 = 40.
    const float width = (w / pw > h / ph) ? w : (pw / ph) * h;
    if (!(width > 0.0f)) return;  // a degenerate extent keeps the fixed view
    p.viewWidth = width;
    p.viewCentreX = (e.x1 + e.x2) / 2;
    p.viewCentreY = (e.y1 + e.y2) / 2;
}

// Releases the window and what it owns, but does not take it out of the toolkit state's list: a
// listed window has to go through ZI_DestroyWindow. ZI_NewWindow also calls this for a window that
// is only partly built.
int ZI_FreeWindow(ZI_Window* window)
{
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_FAIL;
    DID_FreeColorTable(window->colorTable);
    window->colorTable = nullptr;
    ZI_WindowProperties& p = window->properties;
    std::free(p.name);
    std::free(p.activeSheetColorName);
    std::free(p.gridColorName);
    p.name = p.activeSheetColorName = p.gridColorName = nullptr;
    // The undo lists go before the sheets, so that actions recorded against objects are dropped
    // while the sheets still exist.
    _ZI_EmptyUndoList(&window->undoList, 1);
    _ZI_EmptyUndoList(&window->redoList, 1);
    // Takes the head of the list anew on each pass and unlinks it before freeing, so no link is
    // read from a freed sheet.
    while (ZI_Sheet* sheet = window->sheets.first) {
        _ZI_Unlink(window->sheets, sheet, &ZI_Sheet::next, &ZI_Sheet::previous);
        ZI_FreeSheet(sheet);
    }
    // The partner's pointer is cleared only if it still leads back here; a partner since paired
    // with another window keeps that pairing.
    if (window->copyPartner && window->copyPartner->copyPartner == window) window->copyPartner->copyPartner = nullptr;
    while (ZI_Transform* transform = window->transforms.first) {
        _ZI_Unlink(window->transforms, transform, &ZI_Transform::next, &ZI_Transform::previous);
        _ZI_FreeTransform(transform);
    }
    window->type = -1;
    delete window;
    return ZI_OK;
}

int ZI_NewWindow(ZI_Window** window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!window) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *window = nullptr;
    ToolkitState* state = ZI_GetState();
    ZI_Window* w = new (std::nothrow) ZI_Window();
    if (!w || !state) {
        // Either half of the condition may have failed, so w can be null here, which delete
        // accepts.
        delete w;
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    // The type has to be set before anything can fail, because ZI_FreeWindow refuses an object
    // that is not marked as a window.
    w->type = ZI_TYPE_WINDOW;
    ZI_Transform* first = nullptr;
    // The chain stops at the first failure, so the cleanup below can meet undo lists and a colour
    // table that were never set up.
    const bool made = ZI_CreateTransform(w, "default", &first) == ZI_OK &&
                      _ZI_InitUndoList(&w->undoList, ZI_UNDO_LIMIT) == ZI_OK &&
                      _ZI_InitUndoList(&w->redoList, ZI_REDO_LIMIT) == ZI_OK &&
                      (w->colorTable = ZI_NewColorTable()) != nullptr;
    if (!made) {
        ZI_FreeWindow(w);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    ZI_WindowProperties& p = w->properties;
    p.real2 = 2.0f;
    // _ZI_InitialView divides by the pixel sizes, so they need their values before it is called.
    p.pixelWidth = p.pixelHeight = 400;
    p.calloutArrows = 1;
    _ZI_InitialView(p);
    if (!_ZI_ViewTransform(p, &p.windowToDevice)) p.windowToDevice = DID_IdentityMatrix();
    p.deviceToWorld = DID_IdentityMatrix();
    if (!_ZI_Invert(p.windowToDevice, &p.deviceToWorld)) p.deviceToWorld = DID_IdentityMatrix();
    w->stackingFlags = 31;
    w->displayFlags = ZI_FLAG_VIEW_CHANGED;
    // Linked only once nothing more can fail; the failure paths above therefore have no list entry
    // to undo.
    _ZI_Append(state->windows, w, &ZI_Window::next, &ZI_Window::previous);
    *window = w;
    ZI_SetError(ZI_ERR_NONE);
    return ZI_OK;
}

// Hands out a separate structure that the caller releases with ZI_FreeWindowProperties. Fields
// outside the mask stay zero, and the two transforms are not copied under any mask. Texts are
// duplicated, but the background and the cached grid colour are the window's own pointers and must
// not be freed or used after the window is gone.
int ZI_GetWindowProperties(ZI_Window* window, ZI_WindowProperties** properties, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!properties) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *properties = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_WindowProperties* out = static_cast<ZI_WindowProperties*>(std::calloc(1, sizeof(ZI_WindowProperties)));
    if (!out) return ZI_Fail(ZI_ERR_NO_MEMORY);
    const ZI_WindowProperties& p = window->properties;
    // Failed text copies are gathered in this one flag, so that a single check at the end can
    // release the whole structure.
    bool ok = true;
    if (mask & ZI_WIN_PROP_NAME) out->name = _ZI_DupText(p.name, &ok);
    if (mask & ZI_WIN_PROP_ACTIVE_COLOR) out->activeSheetColorName = _ZI_DupText(p.activeSheetColorName, &ok);
    if (mask & ZI_WIN_PROP_GRID_COLOR) {
        out->gridColorName = _ZI_DupText(p.gridColorName, &ok);
        out->cachedGridColor = p.cachedGridColor;
    }
    if (mask & ZI_WIN_PROP_REAL2) out->real2 = p.real2;
    if (mask & ZI_WIN_PROP_VIEW_WIDTH) out->viewWidth = p.viewWidth;
    if (mask & ZI_WIN_PROP_VIEW_CENTRE) {
        out->viewCentreX = p.viewCentreX;
        out->viewCentreY = p.viewCentreY;
    }
    if (mask & ZI_WIN_PROP_PIXEL_WIDTH) out->pixelWidth = p.pixelWidth;
    if (mask & ZI_WIN_PROP_PIXEL_HEIGHT) out->pixelHeight = p.pixelHeight;
    if (mask & ZI_WIN_PROP_MAGNIFIER) out->magnifier = p.magnifier;
    if (mask & ZI_WIN_PROP_REAL32) out->real32 = p.real32;
    if (mask & ZI_WIN_PROP_BACKGROUND) out->background = p.background;
    if (mask & ZI_WIN_PROP_TEXT_HALOS) out->textHalos = p.textHalos;
    if (mask & ZI_WIN_PROP_CALLOUT_ARROWS) out->calloutArrows = p.calloutArrows;
    if (mask & ZI_WIN_PROP_CENTRE_TEXT) out->centreText = p.centreText;
    if (!ok) {
        ZI_FreeWindowProperties(out, mask);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *properties = out;
    return ZI_OK;
}

// Frees the three texts whatever the mask says; those not asked for are null from calloc, which
// free ignores. Meant for structures from ZI_GetWindowProperties, not for the properties held
// inside a window.
void ZI_FreeWindowProperties(ZI_WindowProperties* properties, uint32_t /*mask*/)
{
    if (!properties) {
        ZI_SetError(ZI_ERR_MISSING_ARGUMENT);
        return;
    }
    std::free(properties->name);
    std::free(properties->activeSheetColorName);
    std::free(properties->gridColorName);
    std::free(properties);
}

// Applies the fields named in the mask and ignores the rest of the input. Only a real change of a
// view value marks the view as changed and recomputes the transforms, so putting the same size
// again costs no new matrices.
int ZI_PutWindowProperties(ZI_Window* window, const ZI_WindowProperties* properties, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!properties) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_WindowProperties& p = window->properties;
    const ZI_WindowProperties& in = *properties;
    bool changed = false;
    // The texts, whose copying can run out of memory, come before the view values, so such a
    // failure leaves the view and its transforms as they were.
    if ((mask & ZI_WIN_PROP_NAME) && !_ZI_ReplaceText(&p.name, in.name)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    if ((mask & ZI_WIN_PROP_ACTIVE_COLOR) && !_ZI_ReplaceText(&p.activeSheetColorName, in.activeSheetColorName))
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    if (mask & ZI_WIN_PROP_GRID_COLOR) {
        if (!_ZI_ReplaceText(&p.gridColorName, in.gridColorName)) return ZI_Fail(ZI_ERR_NO_MEMORY);
        // The cached entry belonged to the old name; it is looked up again at the end of the
        // function.
        p.cachedGridColor = nullptr;
    }
    if (mask & ZI_WIN_PROP_REAL2) p.real2 = in.real2;
    if (mask & ZI_WIN_PROP_VIEW_WIDTH) {
        // The comparison has to come before the assignment, or the change would go unnoticed.
        changed |= p.viewWidth != in.viewWidth;
        p.viewWidth = in.viewWidth;
    }
    if (mask & ZI_WIN_PROP_VIEW_CENTRE) {
        changed |= p.viewCentreX != in.viewCentreX || p.viewCentreY != in.viewCentreY;
        p.viewCentreX = in.viewCentreX;
        p.viewCentreY = in.viewCentreY;
    }
    if (mask & ZI_WIN_PROP_PIXEL_WIDTH) {
        changed |= p.pixelWidth != in.pixelWidth;
        p.pixelWidth = in.pixelWidth;
    }
    if (mask & ZI_WIN_PROP_PIXEL_HEIGHT) {
        changed |= p.pixelHeight != in.pixelHeight;
        p.pixelHeight = in.pixelHeight;
    }
    if (mask & ZI_WIN_PROP_MAGNIFIER) p.magnifier = in.magnifier;
    if (mask & ZI_WIN_PROP_REAL32) p.real32 = in.real32;
    if (mask & ZI_WIN_PROP_TEXT_HALOS) p.textHalos = in.textHalos;
    if (mask & ZI_WIN_PROP_CALLOUT_ARROWS) p.calloutArrows = in.calloutArrows;
    if (mask & ZI_WIN_PROP_CENTRE_TEXT) p.centreText = in.centreText;
    if ((mask & ZI_WIN_PROP_BACKGROUND) && in.background) {
        ColorEntry* entry = nullptr;
        // The colour is registered in this window's own table and the entry handed back is kept,
        // rather than the caller's pointer, which may belong to another window's table.
        if (ZI_RegisterColor(window->colorTable, &entry, in.background) != ZI_OK) return ZI_FAIL;
        p.background = entry;
    } else if (mask & ZI_WIN_PROP_BACKGROUND) {
        p.background = nullptr;
    }
    ZI_SetError(ZI_ERR_NONE);
    // Stays ZI_OK even when the transform cannot be computed: the new values are stored, and the
    // caller learns of the trouble from ZI_ERR_VIEW_TRANSFORM in the error code.
    int result = ZI_OK;
    const uint32_t viewMask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_HEIGHT |
                              ZI_WIN_PROP_PIXEL_WIDTH;
    if (changed && (mask & viewMask)) {
        window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
        // Both matrices are worked out in locals and stored together only when both succeed. After
        // a failure the window keeps its previous pair, which still match each other.
        DidMatrix matrix, inverse = p.deviceToWorld;
        if (!_ZI_ViewTransform(p, &matrix)) {
            std::fputs("[ZI_PutWindowProperties] Can't calculate transform!\n", stderr);
            ZI_SetError(ZI_ERR_VIEW_TRANSFORM);
        } else if (!_ZI_Invert(matrix, &inverse)) {
            std::fputs("[ZI_PutWindowProperties] Can't invert transform!\n", stderr);
            ZI_SetError(ZI_ERR_VIEW_TRANSFORM);
        } else {
            p.windowToDevice = matrix;
            p.deviceToWorld = inverse;
        }
    }
    if (mask & ZI_WIN_PROP_GRID_COLOR) {
        p.cachedGridColor = nullptr;
        // The name "native" is not looked up and leaves the cached entry null, as does having no
        // name at all.
        if (p.gridColorName && std::strcmp(p.gridColorName, "native") != 0)
            DID_FindColorByName(window->colorTable, p.gridColorName, &p.cachedGridColor);
    }
    return result;
}

// A size of 0 by 0 is stored and returns ZI_OK with the view transform error set, while the
// transforms of the last usable size remain.
int ZI_SetWindowPixelSize(ZI_Window* window, int32_t width, int32_t height)
{
    ZI_WindowProperties p{};
    p.pixelWidth = width;
    p.pixelHeight = height;
    return ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_PIXEL_WIDTH | ZI_WIN_PROP_PIXEL_HEIGHT);
}

int ZI_GetWindowSize(ZI_Window* window, int32_t* width, int32_t* height)
{
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW || !width || !height) return ZI_FAIL;
    *width = window->properties.pixelWidth;
    *height = window->properties.pixelHeight;
    return ZI_OK;
}

int ZI_GetDeviceToWorldTransform(ZI_Window* window, float transform[6])
{
    ZI_SetError(ZI_ERR_NONE);
    if (!transform) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const DidMatrix& m = window->properties.deviceToWorld;
    // The members are picked by name, so the order a, b, c, d, e, f given to the caller does not
    // depend on how DidMatrix is laid out.
    const float values[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    std::memcpy(transform, values, sizeof values);
    return ZI_OK;
}

// Joins the extents of the visible sheets that hold objects. Without such a sheet the answer is
// the default sheet's extent, and without that a square from -5 to 5.
int ZI_GetWindowExtent(ZI_Window* window, DidPair* minimum, DidPair* maximum)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!minimum || !maximum) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    DidRect extent{-5, -5, 5, 5};
    if (ZI_Sheet* defaults = ZI_GetDefaultSheet()) {
        if (defaults->flags & ZI_FLAG_EXTENT_STALE) ZI_RecomputeSheetExtent(defaults);
        extent = defaults->extent;
    }
    auto answer = [&](const DidRect& e) {
        *minimum = {e.x1, e.y1};
        *maximum = {e.x2, e.y2};
    };
    // A bad window still gets the default extent as its answer, along with the failure, so the
    // outputs are filled whenever both pointers are given.
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) {
        answer(extent);
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    }
    bool first = true;
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next) {
        if (!sheet->properties.visible || sheet->objects.count == 0) continue;
        DidPair a, b;
        if (ZI_GetExtent(sheet, &a, &b, 1) != ZI_OK) continue;
        // Puts the corners in order, smaller values first, whichever way round the sheet reports
        // them.
        const DidRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        // The first usable sheet replaces the default extent instead of joining it. Sheets
        // covering (0, 0) to (2, 2) and (5, 1) to (9, 4) give (0, 0) to (9, 4), with nothing of
        // the default mixed in.
        extent = first ? r : _ZI_UnionExtent(extent, r);
        first = false;
    }
    const float tiny = 1e-7f;
    // Only an extent collapsed onto the origin is replaced; a single point elsewhere, such as (3,
    // 3), is returned as it is.
    if (std::fabs(extent.x1) < tiny && std::fabs(extent.y1) < tiny && std::fabs(extent.x2) < tiny &&
        std::fabs(extent.y2) < tiny)
        extent = DidRect{-5, -5, 5, 5};
    answer(extent);
    return ZI_OK;
}

int ZI_ListWindows(ZI_Window*** array, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    *count = 0;
    ToolkitState* state = ZI_GetState();
    if (!state) return ZI_FAIL;
    const int n = ZI_ListToArray(&state->windows, reinterpret_cast<void***>(array), ZI_LIST_WINDOWS);
    if (n < 0) return ZI_Fail(ZI_ERR_NO_MEMORY);
    *count = n;
    return ZI_OK;
}

// Compares names exactly, including case, and passes over windows without one. When several share
// a name, the first in list order is returned.
int ZI_GetWindowByName(const char* name, ZI_Window** window)
{
    if (!window) return ZI_FAIL;
    *window = nullptr;
    ToolkitState* state = ZI_GetState();
    if (!name || !state) return ZI_FAIL;
    for (ZI_Window* w = state->windows.first; w; w = w->next)
        if (w->properties.name && std::strcmp(w->properties.name, name) == 0) {
            *window = w;
            return ZI_OK;
        }
    return ZI_FAIL;
}

// Success means the object's type is known, not that a window was found: the result can be ZI_OK
// with a null window, so callers have to check both.
int ZI_GetObjectWindow(const void* object, ZI_Window** window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!window) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *window = nullptr;
    const int32_t type = _ZI_TypeOf(object);
    switch (type) {
    case ZI_TYPE_WINDOW: *window = static_cast<ZI_Window*>(const_cast<void*>(object)); return ZI_OK;
    case ZI_TYPE_SHEET: *window = static_cast<const ZI_Sheet*>(object)->window; return ZI_OK;
    case ZI_TYPE_TRANSFORM: *window = static_cast<const ZI_Transform*>(object)->window; return ZI_OK;
    case ZI_TYPE_GROUP:
    case ZI_TYPE_NGP: return ZI_OK;
    case ZI_TYPE_LINK: {
        // A link has no window of its own and is placed through its hotspot's sheet; without a
        // hotspot or a sheet the window stays null.
        const ZI_Object* hotspot = static_cast<const ZI_Link*>(object)->hotspot;
        ZI_Sheet* sheet = hotspot ? _ZI_SheetOfObject(hotspot) : nullptr;
        *window = sheet ? sheet->window : nullptr;
        return ZI_OK;
    }
    default:
        // Primitive types are recognised by a test function rather than by case labels, which is
        // why they are handled under default together with hotspots.
        if (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) {
            ZI_Sheet* sheet = _ZI_SheetOfObject(static_cast<const ZI_Object*>(object));
            *window = sheet ? sheet->window : nullptr;
            return ZI_OK;
        }
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    }
}

int ZI_GetShowSelection(ZI_Window* window, int32_t* flag)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!flag) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *flag = (window->displayFlags & ZI_FLAG_SELECTION_MARKS) ? 1 : 0;
    return ZI_OK;
}

int ZI_GetWindowClientData(ZI_Window* window, void** data)
{
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW || !data) return ZI_FAIL;
    *data = window->clientData;
    return ZI_OK;
}

// The pointer is stored as given and ZI_FreeWindow does not release it, so the data stays the
// caller's to free.
int ZI_SetWindowClientData(ZI_Window* window, void* data)
{
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_FAIL;
    window->clientData = data;
    return ZI_OK;
}

int ZI_SetRedrawInterrupt(ZI_Window* window, ZI_RedrawCallback callback, void* argument, int32_t interval)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    window->redrawCallback = callback;
    // A null callback switches the interrupt off and clears its argument and interval too. With a
    // callback the interval is at least 1, so 0 or -5 becomes 1.
    window->redrawArgument = callback ? argument : nullptr;
    window->redrawInterval = callback ? std::max(1, interval) : 0;
    return ZI_OK;
}

int ZI_DestroyWindow(ZI_Window* window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // Unlinking comes before freeing, so the list never holds a dead window. The membership test
    // keeps a window that was never listed from disturbing the list's ends, and such a window is
    // still freed.
    if (ToolkitState* state = ZI_GetState())
        if (_ZI_InList(state->windows, window, &ZI_Window::next))
            _ZI_Unlink(state->windows, window, &ZI_Window::next, &ZI_Window::previous);
    return ZI_FreeWindow(window);
}
