// The one logical palette that every device of the program shares, the colour entries it hands
// out, and the device colour map that the image engine uses for images on a device.
//
// On a palette device the palette holds at most 16 colours: the first colours of the first colour
// map get their own entries and every later colour shares the nearest one. A true-colour device
// has no palette at all: every colour-map index keeps its own colour (direct colour).
#include "did/didw/DIDW_Driver.h"

#include <algorithm>
#include <new>

#include "did/didw/DIDW_State.h"
#include "foundation/ERR_Error.h"

// Keeps one set of palette entries for all devices and turns a device's colour map into colours
// and indexes that GDI and the image engine can use. DIDW_LoadColorMap makes the device's map, has
// DIDW_BuildPalette take entries through DIDW_AllocColor, then hands the resulting colours and
// index remap back to the map. The entry block, the record pool and the per-index arrays live in
// the one state returned here, so what one device adds the others see. The GDI palette is made
// from the block on request, and the last DIDW_UncountDevice frees it with the rest.
DidwState& _DIDW_State()
{
    static DidwState state;
    return state;
}

// Refills the pool with blank records and chains them into the free list. The lists link records
// by their address inside the vector, so the pool must not be resized or refilled while a device
// still holds an entry. False means the memory ran out.
static bool _DIDW_MakePool(size_t records)
{
    DidwPaletteState& s = _DIDW_State().palette;
    try {
        s.pool.assign(std::max<size_t>(records, DIDW_PALETTE_CAPACITY), DidwColorEntry{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The free list hands out the last record first.
    s.freeList = nullptr;
    s.inUse = nullptr;
    for (auto& record : s.pool) {
        record.next = s.freeList;
        record.releasable = 1;
        s.freeList = &record;
    }
    s.poolExists = true;
    return true;
}

static bool _DIDW_HasHardwarePalette(HDC dc)
{
    return dc && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
}

// A new GDI palette of the block's entries, or null (no entries, no memory).
static HPALETTE _DIDW_MakeGdiPalette()
{
    DidwPaletteState& s = _DIDW_State().palette;
    if (!s.blockExists || s.entries.empty()) return nullptr;
    // LOGPALETTE already contains one PALETTEENTRY, so the buffer has one entry to spare: 16
    // entries take 8 + 16 * 4 = 72 bytes.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + s.entries.size() * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(s.entries.size());
    std::copy(s.entries.begin(), s.entries.end(), palette->palPalEntry);
    return CreatePalette(palette);
}

// The palette handle, made from the block when there is none.
static HPALETTE _DIDW_Handle()
{
    DidwPaletteState& s = _DIDW_State().palette;
    // The type check catches a handle whose palette has been deleted elsewhere, so that a dead
    // handle is not passed on to GDI.
    if (!s.handle || GetObjectType(s.handle) != OBJ_PAL) s.handle = _DIDW_MakeGdiPalette();
    return s.handle;
}

void DIDW_CountDevice() { ++_DIDW_State().palette.openDevices; }

// Pairs with DIDW_CountDevice. The count stops at zero, where the shared palette is freed, so a
// device must be finished with its entries before this call.
void DIDW_UncountDevice()
{
    DidwPaletteState& s = _DIDW_State().palette;
    if (s.openDevices > 0) --s.openDevices;
    if (s.openDevices == 0) DIDW_FreePalette();
}

// Empties all that the devices share, which invalidates each DidwColorEntry pointer handed out.
// The initialised flag stays set, so for a later device DIDW_SetupPaletteArrays, not
// DIDW_InitPalette, makes the pool again.
void DIDW_FreePalette()
{
    DidwPaletteState& s = _DIDW_State().palette;
    s.blockExists = false;
    s.entries.clear();
    s.arraysExist = false;
    s.mapColors.clear();
    s.mapIndexes.clear();
    s.pool.clear();
    s.poolExists = false;
    s.inUse = s.freeList = nullptr;
    // The handle itself is deleted only by DIDW_DeletePalette; a handle left behind is forgotten
    // here and deleted so that it does not outlive every device.
    if (s.handle) DeleteObject(s.handle);
    s.handle = nullptr;
}

int DIDW_InitPalette(DidwDriverRecord* record)
{
    DidwPaletteState& s = _DIDW_State().palette;
    if (s.initialised) return DID_OK;
    if (!_DIDW_MakePool(record ? static_cast<size_t>(record->paletteSize) : 0)) return DID_Fail(DID_ERR_NO_MEMORY);
    s.initialised = true;
    return DID_OK;
}

// Searches the shared block, not the GDI palette, for an exact match of the three channels. Gives
// 0 when found, else 9006 with the output untouched.
int DIDW_PaletteIndexOfRGB(COLORREF rgb, int* indexOut)
{
    const DidwPaletteState& s = _DIDW_State().palette;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        const PALETTEENTRY& e = s.entries[i];
        if (e.peRed == GetRValue(rgb) && e.peGreen == GetGValue(rgb) && e.peBlue == GetBValue(rgb)) {
            if (indexOut) *indexOut = static_cast<int>(i);
            return 0;
        }
    }
    return 9006;
}

COLORREF DIDW_PaletteRGB(int paletteIndex)
{
    const HPALETTE handle = _DIDW_State().palette.handle;
    if (!handle || paletteIndex < 0) return 0;
    PALETTEENTRY entry{};
    if (GetPaletteEntries(handle, static_cast<UINT>(paletteIndex), 1, &entry) != 1) return 0;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

static DidwColorEntry* _DIDW_EntryOfIndex(int paletteIndex)
{
    for (DidwColorEntry* e = _DIDW_State().palette.inUse; e; e = e->next)
        if (e->paletteIndex == paletteIndex) return e;
    return nullptr;
}

// Tries an entry that has exactly this colour, then a new entry while a palette device has room,
// then the nearest existing one. With 16 entries taken, a 17th colour gets an entry of another
// colour, so callers must read the entry's own colour. Each success adds one use for
// DIDW_ReleaseColor to take back; null means no entry could be given.
DidwColorEntry* DIDW_AllocColor(DidDevice* device, COLORREF rgb)
{
    DidwDriverRecord* record = DIDW_Record(device);
    DidwPaletteState& s = _DIDW_State().palette;
    if (!record || !record->baseDC || !s.poolExists) return nullptr;
    // Drops the flag byte that PALETTERGB sets, so that the stored colour equals the plain RGB
    // value it is compared with later.
    rgb &= 0x00FFFFFFu;
    int index = 0;
    if (DIDW_PaletteIndexOfRGB(rgb, &index) == 0) {
        const PALETTEENTRY& p = s.entries[static_cast<size_t>(index)];
        for (DidwColorEntry* e = s.inUse; e; e = e->next) {
            if (e->color == RGB(p.peRed, p.peGreen, p.peBlue)) {
                ++e->useCount;
                return e;
            }
        }
        return nullptr;
    }
    // A device without a hardware palette adds no entries. It goes straight to the nearest match,
    // which fails while the block is empty.
    if (_DIDW_HasHardwarePalette(record->baseDC) &&
        static_cast<int>(s.entries.size()) < DIDW_PALETTE_CAPACITY) {
        if (!s.freeList) return nullptr;
        s.entries.push_back(PALETTEENTRY{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 0});
        DidwColorEntry* e = s.freeList;
        s.freeList = e->next;
        e->next = s.inUse;
        s.inUse = e;
        e->useCount = 1;
        e->paletteIndex = static_cast<int32_t>(s.entries.size()) - 1;
        e->color = rgb;
        e->releasable = 1;
        return e;
    }
    // The palette is full: the colour shares the nearest entry. The nearest index is read from
    // a temporary palette of the current entries; it is never selected, so no DC is left
    // holding a deleted palette.
    const HPALETTE temporary = _DIDW_MakeGdiPalette();
    if (!temporary) return nullptr;
    const UINT nearest = GetNearestPaletteIndex(temporary, rgb);
    DeleteObject(temporary);
    if (nearest == CLR_INVALID) return nullptr;
    // The temporary palette was built in block order, so GDI's index is also the record's palette
    // index.
    DidwColorEntry* e = _DIDW_EntryOfIndex(static_cast<int>(nearest));
    if (e) ++e->useCount;
    return e;
}

// Takes back one use and frees the record with its last use. Entries below DIDW_PERMANENT_COLORS
// return before their count is touched, so they last as long as the pool.
void DIDW_ReleaseColor(DidwColorEntry* entry)
{
    DidwPaletteState& s = _DIDW_State().palette;
    if (!entry || !s.poolExists || entry->paletteIndex < DIDW_PERMANENT_COLORS) return;
    const int before = entry->useCount;
    if (entry->useCount > 0) --entry->useCount;
    // Only the step from 1 to 0 frees the record; one whose count is already 0 must not enter the
    // free list twice.
    if (before != 1 || !entry->releasable) return;
    for (DidwColorEntry** link = &s.inUse; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            entry->next = s.freeList;
            s.freeList = entry;
            return;
        }
    }
}

// Gives the device its own map unless it has one: a grey ramp of 256 levels for a palette size of
// 2, an RGB map otherwise. DIDW_ReleaseColorMap destroys it.
int DIDW_CreateColorMap(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (record->colorMap) return DID_OK;
    ColorMap* map = nullptr;
    if (record->paletteSize == 2) {
        const uint32_t levels[4] = {256, 0, 0, 0};
        const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_GREY},
                                  {CMAP_ATTR_CHANNELS, 1},
                                  {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
        CMAP_Create(&map, pairs, 3);
    } else {
        const uint32_t levels[4] = {6, 6, 6, 30};
        const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_RGB},
                                  {CMAP_ATTR_CHANNELS, 3},
                                  {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
        CMAP_Create(&map, pairs, 3);
    }
    if (!map) return DID_FAIL;
    record->colorMap = map;
    return DID_OK;
}

int DIDW_GetColorCube(DidDevice* device, ColorMap** out)
{
    if (out) *out = nullptr;
    if (DIDW_CreateColorMap(device) != DID_OK) return DID_FAIL;
    if (out) *out = DIDW_Record(device)->colorMap;
    return DID_OK;
}

// Creates whatever is missing of the block, the pool, the map and the per-index arrays, so it can
// be called repeatedly. The map comes before the arrays because they need its entry count.
int DIDW_SetupPaletteArrays(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_Record(device);
    DidwPaletteState& s = _DIDW_State().palette;
    if (!record) return DID_FAIL;
    if (!s.blockExists) {
        s.entries.clear();
        s.entries.reserve(DIDW_PALETTE_CAPACITY);
        s.blockExists = true;
    }
    if (!s.poolExists && !_DIDW_MakePool(DIDW_PALETTE_CAPACITY)) return DID_FAIL;
    if (!record->colorMap && DIDW_CreateColorMap(device) != DID_OK) return DID_FAIL;
    const size_t n = CMAP_GetEntryCount(record->colorMap);
    // Sized by the first colour map; a later, larger map widens them rather than being written
    // past their end.
    try {
        if (!s.arraysExist || s.mapColors.size() < n) {
            s.mapColors.resize(n, 0);
            s.mapIndexes.resize(n, 0);
        }
    } catch (const std::bad_alloc&) {
        return DID_FAIL;
    }
    s.arraysExist = true;
    return DID_OK;
}

// The colour-map indexes in the order their colours get palette entries: a grey ramp gives its
// even levels first, so that a short palette spans the whole ramp.
static std::vector<uint32_t> _DIDW_VisitOrder(const ColorMap* map)
{
    const uint32_t n = CMAP_GetEntryCount(map);
    std::vector<uint32_t> order;
    order.reserve(n);
    if (map->model == CMAP_MODEL_GREY) {
        for (uint32_t i = 0; i < n; i += 2) order.push_back(i);
        for (uint32_t i = 1; i < n; i += 2) order.push_back(i);
    } else {
        for (uint32_t i = 0; i < n; ++i) order.push_back(i);
    }
    return order;
}

// Fills the device's colour list and the shared per-index arrays from its colour map. The arrays
// then describe this device, so they must be read before another device builds. Without a record
// or base DC nothing is done and the answer is still DID_OK.
int DIDW_BuildPalette(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record || !record->baseDC) return DID_OK;
    if (DIDW_SetupPaletteArrays(device) != DID_OK) return DID_FAIL;
    DidwPaletteState& s = _DIDW_State().palette;
    const ColorMap* map = record->colorMap;
    const uint32_t n = CMAP_GetEntryCount(map);
    const size_t entriesBefore = s.entries.size();
    record->deviceColors.clear();
    record->deviceColors.reserve(std::max<size_t>(n, static_cast<size_t>(record->paletteSize)));
    for (const uint32_t index : _DIDW_VisitOrder(map)) {
        uint8_t rgb[3] = {0, 0, 0};
        CMAP_EntryColor(map, index, false, rgb);
        const COLORREF color = RGB(rgb[0], rgb[1], rgb[2]);
        if (record->directColor) {
            // Direct colour: the index keeps its own colour and is its own "palette index".
            record->deviceColors.push_back(DidwDeviceColor{1, nullptr, color});
            s.mapColors[index] = color;
            s.mapIndexes[index] = static_cast<int32_t>(index);
            continue;
        }
        DidwColorEntry* entry = DIDW_AllocColor(device, color);
        // The visit ends at the first colour without an entry; array slots not reached keep their
        // earlier values, 0 in a fresh array.
        if (!entry) break;
        record->deviceColors.push_back(DidwDeviceColor{1, entry, entry->color});
        // Stores the entry's colour, not the requested one, so that a shared entry is recorded
        // with the colour it really holds.
        s.mapColors[index] = entry->color;
        s.mapIndexes[index] = entry->paletteIndex;
    }
    // A GDI palette made earlier lacks the entries added since, so it is widened and rewritten
    // under the same handle. Without a handle, _DIDW_Handle later builds one from the full block.
    if (s.handle && s.entries.size() != entriesBefore) {
        if (!ResizePalette(s.handle, static_cast<UINT>(s.entries.size()))) return DID_OK;
        SetPaletteEntries(s.handle, 0, static_cast<UINT>(s.entries.size()), s.entries.data());
    }
    return DID_OK;
}

// Installs the device's map for the image engine. Once the palette is built, the shared arrays are
// split into one byte array per channel for the map's device colours, and the palette indexes
// follow as its remap table.
int DIDW_LoadColorMap(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (DIDW_CreateColorMap(device) != DID_OK) return DID_FAIL;
    const uint32_t n = CMAP_GetEntryCount(record->colorMap);
    if (DIDW_BuildPalette(device) != DID_OK) return DID_FAIL;
    DidwPaletteState& s = _DIDW_State().palette;
    std::vector<uint8_t> red(n), green(n), blue(n), remap(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Without a base DC DIDW_BuildPalette succeeds but makes no arrays, so indexes past their
        // end read as 0.
        const COLORREF c = i < s.mapColors.size() ? s.mapColors[i] : 0;
        red[i] = GetRValue(c);
        green[i] = GetGValue(c);
        blue[i] = GetBValue(c);
        remap[i] = static_cast<uint8_t>(i < s.mapIndexes.size() ? s.mapIndexes[i] : 0);
    }
    const uint8_t* arrays[3] = {red.data(), green.data(), blue.data()};
    const AttrPair device11[] = {{CMAP_ATTR_DEVICE, reinterpret_cast<uintptr_t>(arrays)}};
    CMAP_SetAttributes(record->colorMap, device11, 1);
    // Loading the same map again must not count twice, since DIDW_ReleaseColorMap gives back one
    // use.
    if (!record->colorMapLoaded) ++s.colorMapUses;
    record->colorMapLoaded = 1;
    device->deviceColorMap = record->colorMap;
    device->colorMapOwnedByDriver = 1;
    const AttrPair remap7[] = {{CMAP_ATTR_REMAP, reinterpret_cast<uintptr_t>(remap.data())}};
    return CMAP_SetAttributes(record->colorMap, remap7, 1) == 0 ? DID_OK : DID_FAIL;
}

void DIDW_ReleaseColorMap(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_Record(device);
    DidwPaletteState& s = _DIDW_State().palette;
    if (!record || !record->colorMap) return;
    if (record->colorMapLoaded && s.colorMapUses > 0) --s.colorMapUses;
    // Each device owns its colour map, so it goes with the device whatever other devices hold.
    CMAP_Destroy(record->colorMap);
    if (device->deviceColorMap == record->colorMap) device->deviceColorMap = nullptr;
    record->colorMap = nullptr;
    record->colorMapLoaded = 0;
}

int DIDW_DeviceColorMap(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (record->colorMapLoaded && record->colorMap) {
        device->deviceColorMap = record->colorMap;
        device->colorMapOwnedByDriver = 1;
        return DID_OK;
    }
    return DIDW_LoadColorMap(device);
}

// Lends out the shared GDI palette, making it if necessary; the caller must not delete it. A
// direct-colour device has none and gets DID_FAIL.
int DIDW_GetPalette(DidDevice* device, void** paletteOut)
{
    if (paletteOut) *paletteOut = nullptr;
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (record->directColor || !_DIDW_State().palette.blockExists) return DID_FAIL;
    const HPALETTE handle = _DIDW_Handle();
    if (!handle) return DID_FAIL;
    if (paletteOut) *paletteOut = handle;
    return DID_OK;
}

int DIDW_RealizePalette(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!record->currentDC || record->directColor || !_DIDW_State().palette.blockExists) return DID_FAIL;
    const HPALETTE handle = _DIDW_Handle();
    if (!handle) return DID_FAIL;
    if (!SelectPalette(record->currentDC, handle, FALSE)) return DID_FAIL;
    // RealizePalette returns the number of entries it remapped, so 0 is a success.
    return RealizePalette(record->currentDC) == GDI_ERROR ? DID_FAIL : DID_OK;
}

int DIDW_DeletePalette(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    DidwPaletteState& s = _DIDW_State().palette;
    if (!s.handle) return DID_FAIL;
    UnrealizeObject(s.handle);
    DeleteObject(s.handle);
    s.handle = nullptr;  // cleared at once; the next request makes it again
    return DID_OK;
}

// Turns a colour entry into this device's COLORREF and remembers it as the current colour. Once a
// palette handle exists the value is palette-relative, so GDI matches it against the selected
// palette: pure red becomes 0x020000FF instead of 0x000000FF. A direct-colour device gets plain
// RGB.
int DIDW_ColorRef(DidDevice* device, const ColorEntry* colour, COLORREF* out)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record || !colour) {
        if (!record) DID_SetError(DID_ERR_NO_DRIVER_RECORD);
        return DID_FAIL;
    }
    const BYTE r = static_cast<BYTE>(colour->red), g = static_cast<BYTE>(colour->green),
               b = static_cast<BYTE>(colour->blue);
    const bool paletteRelative = !record->directColor && _DIDW_State().palette.handle != nullptr;
    const COLORREF value = paletteRelative ? PALETTERGB(r, g, b) : RGB(r, g, b);
    record->currentColor = value;
    if (out) *out = value;
    return value == CLR_INVALID ? DID_FAIL : DID_OK;
}
