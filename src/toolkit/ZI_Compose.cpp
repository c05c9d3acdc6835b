// Single-sheet composition: the visible sheets of a window copied into one sheet, each sheet's
// objects after a layer marker text that tells the sheet writer to begin the next picture.
#include <cstring>

#include "did/draw/DID_Transform.h"
#include "toolkit/kernel/ZLK_Kept.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "toolkit/ZI_Compose.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Transform.h"
#include "toolkit/kernel/ZLK_Picture.h"


static constexpr float kMarkerHeight = 0.0001f;  // a marker is never meant to be seen

static bool _ZI_IsComposed(const ZI_Sheet* sheet)
{
    return sheet->properties.visible == 1 && sheet->properties.shownAsBoundary != 1;
}

// The background of the device; white without one.
static void _ZI_BackgroundRgb(DidDevice* device, int32_t rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 255;
    if (device) DID_GetBackground(device, rgb);
}

// The composed sheet's entry of an RGB background: found by value, else set as "BACKGROUND".
static ColorEntry* _ZI_BackgroundEntry(ZI_Sheet* sheet, const int32_t rgb[3])
{
    ColorEntry* entry = nullptr;
    if (DID_FindColorByRGB(sheet->colorTable, rgb[0], rgb[1], rgb[2], &entry)) return entry;
    if (DID_FindColorByName(sheet->colorTable, "BACKGROUND", &entry))
        DID_SetColorRGB(sheet->colorTable, entry, rgb[0], rgb[1], rgb[2]);
    else
        DID_AddColor(sheet->colorTable, rgb[0], rgb[1], rgb[2], "BACKGROUND", &entry);
    if (DID_FindColorByRGB(sheet->colorTable, rgb[0], rgb[1], rgb[2], &entry)) return entry;
    return DID_FindColorByName(sheet->colorTable, "white", &entry) ? entry : nullptr;
}

// Frees a marker template's font name.
struct _ZI_TextTemplate {
    TextAttributes attributes{};
    ~_ZI_TextTemplate() { DID_FreeTextAttributes(&attributes, 0x1, 0); }
};

// Clears the group word of a primitive and of every member of a hotspot: the composed sheet
// holds no groups.
static void _ZI_ClearGroups(ZI_Object* object)
{
    if (object->type == ZI_TYPE_HOTSPOT) {
        for (ZI_Object* member = object->data.hotspot.members.first; member; member = member->next)
            _ZI_ClearGroups(member);
        return;
    }
    if (int32_t* word = _ZI_GroupWord(object)) *word = 0;
}

static bool _ZI_AddMarker(ZI_Sheet* composed, const ZI_Sheet* sheet, const TextAttributes& templ)
{
    ToolkitState* state = ZI_GetState();
    const std::string name = CGMOUT_PictureName(sheet->properties.name, sheet->properties.sheetType);
    TextData text{};
    text.string = const_cast<char*>(name.c_str());
    text.attributes = templ;  // the record is copied by the creation
    ZI_Object* marker = nullptr;
    if (ZI_CreateObject(&marker, 0, state->objectTable, state->objectPool, composed, ZI_TYPE_TEXT,
                        composed->objects.last, nullptr, &text, 1, 1) != ZI_OK)
        return false;
    // The creation measured the marker; it must stay where the writer recognises it.
    marker->data.text.position = DidPoint{};
    _ZI_ClearGroups(marker);
    return true;
}

// False when an object cannot be copied: the composition then fails as a whole, since saving
// the part built so far would replace the window's file by a drawing that silently lacks the rest
// and call that a success.
static bool _ZI_AddCopies(ZI_Sheet* composed, ZI_Sheet* sheet, ZI_Window* window)
{
    ToolkitState* state = ZI_GetState();
    ColorEntry* remap = nullptr;
    ZI_SheetRemapColor(composed, sheet, window, &remap);
    const float scale = sheet->properties.scale;
    const float ox = sheet->properties.xOffset, oy = sheet->properties.yOffset;
    const bool transform = scale != 1.0f || ox != 0.0f || oy != 0.0f;
    // What the sheet's load kept goes with its objects, placed among their copies.
    if (!ZLK_AppendKept(composed->pictureDescriptor, sheet->pictureDescriptor, composed->objects.count, scale, ox, oy))
        return false;
    for (ZI_Object* object = sheet->objects.first; object; object = object->next) {
        ZI_Object* copy = ZI_CopyObject(state->objectTable, state->objectPool, object, composed);
        if (!copy) return false;
        if (remap) ZI_SetObjectColor(copy, remap);
        _ZI_ClearGroups(copy);
        if (transform) {
            DidMatrix m{};
            m.a = m.d = scale;
            m.e = ox;
            m.f = oy;
            ZI_TransformObject(copy, &m, scale, scale, 0.0f, 0);
        }
        if (ZI_InsertObject(composed, copy, composed->objects.last, composed->hotspots.last, 1, 1) != ZI_OK) {
            ZI_FreeObject(copy);
            return false;
        }
    }
    return true;
}


ColorEntry* ZI_ComposedBackground(DidDevice* device, ZI_Sheet* sheet)
{
    if (!sheet || !sheet->colorTable) return nullptr;
    int32_t rgb[3];
    _ZI_BackgroundRgb(device, rgb);
    return _ZI_BackgroundEntry(sheet, rgb);
}

int ZI_SheetRemapColor(ZI_Sheet* composedSheet, ZI_Sheet* sheet, ZI_Window* window, ColorEntry** entry)
{
    if (!entry) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    if (!composedSheet || !sheet || !window) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const char* name = window->activeSheet == sheet ? window->properties.activeSheetColorName
                                                    : sheet->properties.displayColorName;
    if (!name || !name[0] || std::strcmp(name, "native") == 0) return ZI_OK;
    if (DID_FindColorByName(composedSheet->colorTable, name, entry)) return ZI_OK;
    ColorEntry* own = nullptr;
    if (!window->colorTable || !DID_FindColorByName(window->colorTable, name, &own)) return ZI_OK;
    if (!DID_AddColor(composedSheet->colorTable, own->red, own->green, own->blue, name, entry)) *entry = nullptr;
    return ZI_OK;
}

ZI_Sheet* ZI_ComposeWindowSheet(DidDevice* device, ZI_Window* window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return nullptr;
    }
    ZI_Sheet* base = nullptr;
    for (ZI_Sheet* sheet = window->sheets.first; sheet && !base; sheet = sheet->next)
        if (_ZI_IsComposed(sheet)) base = sheet;
    if (!base || !ZI_GetState()) return nullptr;

    ZI_Sheet* composed = ZI_MakeSheet(&base->properties, 1);
    if (!composed || !ZLK_NewPictureDescriptor(composed)) {
        if (composed) ZI_FreeSheet(composed);
        ZI_SetError(ZI_ERR_NO_MEMORY);
        return nullptr;
    }
    // Its objects are in world coordinates, so the sheet itself neither scales nor moves them.
    composed->properties.scale = 1.0f;
    composed->properties.xOffset = composed->properties.yOffset = 0.0f;

    _ZI_TextTemplate marker;
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    const TextAttributes* source = defaults ? &defaults->textAttributes : &composed->textAttributes;
    if (!DID_CopyTextAttributes(&marker.attributes, source, DID_TEXT_ALL)) {
        ZI_FreeSheet(composed);
        ZI_SetError(ZI_ERR_NO_MEMORY);
        return nullptr;
    }
    marker.attributes.characterHeight = kMarkerHeight;
    marker.attributes.textPath = 0;
    marker.attributes.alignmentCode = 4;
    DID_SplitTextAlignment(4, &marker.attributes.horizontalAlignment, &marker.attributes.verticalAlignment);
    ColorEntry* black = nullptr;
    if (DID_FindColorByName(composed->colorTable, "black", &black)) marker.attributes.textColor = black;

    // Saved without a device (the runtime's save has none at hand), the window's own background
    // colour stands for what the device would show.
    const ColorEntry* windowBackground = window->properties.background;
    if (!device && windowBackground) {
        const int32_t rgb[3] = {windowBackground->red, windowBackground->green, windowBackground->blue};
        composed->pictureDescriptor->backgroundColor = _ZI_BackgroundEntry(composed, rgb);
    } else {
        composed->pictureDescriptor->backgroundColor = ZI_ComposedBackground(device, composed);
    }

    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next) {
        if (!_ZI_IsComposed(sheet)) continue;
        if ((sheet != base && !_ZI_AddMarker(composed, sheet, marker.attributes)) ||
            !_ZI_AddCopies(composed, sheet, window)) {
            ZI_DestroyObject(composed);
            return nullptr;
        }
    }
    ZI_RecomputeSheetExtent(composed);
    return composed;
}
