// The handle table of the raster core: every GDI object and DC lives in one slot; a handle
// encodes slot, kind and the slot's generation, so a handle to a deleted object (whose slot
// was reused or is empty) or of the wrong kind is refused instead of being followed.
#include "platform/gdi/GDI_Internal.h"

#include <array>

// Objects are owned from GDIX_AddObject until GDIX_RemoveObject, and every lookup in between
// decodes the handle again and compares it with the slot. The stock objects go through the same
// table but are built on the first request for one, and DeleteObject leaves them in place. A
// handle packs 20 index bits, 4 kind bits and 32 generation bits, 56 in all, so a 32-bit pointer
// could not carry it.
static_assert(sizeof(uintptr_t) >= 8, "handle values need 64 bits");

namespace {

constexpr uintptr_t kIndexBits = 20;
// Four bits leave room for GdiKind values up to 15; a larger one would spill into the generation
// bits.
constexpr uintptr_t kKindBits = 4;
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;
constexpr size_t kMaxSlots = kIndexMask;  // index 0 is never used, so no handle is 0

struct Slot {
    // Outlives the object: it stays when the slot is emptied, so the next occupant gets a
    // different number.
    uint32_t generation = 0;
    std::unique_ptr<GdiObject> object;
};

struct HandleTable {
    // Starts with one empty slot that is never handed out, which makes 1 the first usable index.
    std::vector<Slot> slots = std::vector<Slot>(1);
    std::vector<size_t> freeSlots;
    // Indexes 9 to 14 are never filled and stay null, so asking for them answers NULL.
    std::array<HGDIOBJ, 16> stock{};
    // Assigned last in _GDI_MakeStock, so a non-null value also tells that the whole stock set
    // exists.
    HBITMAP stockBitmap = nullptr;
};

HandleTable& _GDI_Table() {
    // Never destroyed: a module stopped at the process's end still deletes its objects, after
    // the static objects made later than its start have gone.
    static HandleTable* const table = new HandleTable();
    return *table;
}

}  // namespace

static uintptr_t _GDI_Encode(size_t index, GdiKind kind, uint32_t generation) {
    return (uintptr_t(generation) << (kIndexBits + kKindBits)) | (uintptr_t(kind) << kIndexBits) | index;
}

// Takes ownership; the caller must have set the object's kind, because it is encoded in the
// handle. When the table is full the answer is null and the object is destroyed with the
// parameter. Growing the vector may move the slots, so a Slot pointer must not be kept across this
// call, while GdiObject pointers stay valid because each object has its own allocation.
void* GDIX_AddObject(std::unique_ptr<GdiObject> object) {
    HandleTable& table = _GDI_Table();
    size_t index;
    if (!table.freeSlots.empty()) {
        // The slot freed last is reused first, so stale handles soon meet a new occupant. If slot
        // 5 held generation 1, the next object there gets generation 2 and the old handle no
        // longer matches.
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        if (table.slots.size() >= kMaxSlots) return nullptr;
        index = table.slots.size();
        table.slots.emplace_back();
    }
    Slot& slot = table.slots[index];
    slot.generation = (slot.generation + 1) & 0xFFFFFFFFu;
    // After the counter wraps, 0 is skipped, as it marks a slot that has never been filled.
    if (slot.generation == 0) slot.generation = 1;
    // Read before the move below, which leaves object null.
    const GdiKind kind = object->kind;
    slot.object = std::move(object);
    return reinterpret_cast<void*>(_GDI_Encode(index, kind, slot.generation));
}

// Checks the handle only against itself: its index must be in range, its slot occupied, and its
// generation and kind equal to the slot's. Whether the kind is the one a caller wants is left to
// GDIX_Find.
static Slot* _GDI_Slot(const void* handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    const size_t index = value & kIndexMask;
    HandleTable& table = _GDI_Table();
    if (index == 0 || index >= table.slots.size()) return nullptr;
    Slot& slot = table.slots[index];
    if (!slot.object) return nullptr;
    const uint32_t generation = uint32_t(value >> (kIndexBits + kKindBits));
    const GdiKind kind = GdiKind((value >> kIndexBits) & ((1u << kKindBits) - 1));
    if (slot.generation != generation || slot.object->kind != kind) return nullptr;
    return &slot;
}

GdiObject* GDIX_Find(const void* handle, GdiKind kind) {
    Slot* slot = _GDI_Slot(handle);
    if (!slot || slot->object->kind != kind) return nullptr;
    return slot->object.get();
}

GdiKind GDIX_KindOf(const void* handle) {
    Slot* slot = _GDI_Slot(handle);
    return slot ? slot->object->kind : GdiKind::None;
}

// Does not look at stock or selectCount; DeleteObject tests those first. A stale handle returns
// early, which keeps an index from entering freeSlots twice and two objects from sharing one slot.
void GDIX_RemoveObject(const void* handle) {
    Slot* slot = _GDI_Slot(handle);
    if (!slot) return;
    slot->object.reset();
    _GDI_Table().freeSlots.push_back(reinterpret_cast<uintptr_t>(handle) & kIndexMask);
}

// ---- stock objects -----------------------------------------------------------------------------

// The 20 static colours of the default palette (the usual VGA colours and four extras).
static const PALETTEENTRY kDefaultPalette[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// The flag has to be set before the move hands the object to the table.
static HGDIOBJ _GDI_AddStock(std::unique_ptr<GdiObject> object) {
    object->stock = true;
    return static_cast<HGDIOBJ>(GDIX_AddObject(std::move(object)));
}

static HGDIOBJ _GDI_StockBrush(UINT style, COLORREF colour) {
    auto brush = std::make_unique<GdiBrush>();
    brush->kind = GdiKind::Brush;
    brush->style = style;
    brush->colour = colour;
    return _GDI_AddStock(std::move(brush));
}

static HGDIOBJ _GDI_StockPen(bool isNull, COLORREF colour) {
    auto pen = std::make_unique<GdiPen>();
    pen->kind = GdiKind::Pen;
    pen->isNull = isNull;
    pen->style = isNull ? PS_NULL : PS_SOLID;
    pen->colour = colour;
    return _GDI_AddStock(std::move(pen));
}

static void _GDI_MakeStock(HandleTable& table) {
    table.stock[WHITE_BRUSH] = _GDI_StockBrush(BS_SOLID, RGB(255, 255, 255));
    table.stock[LTGRAY_BRUSH] = _GDI_StockBrush(BS_SOLID, RGB(0xC0, 0xC0, 0xC0));
    table.stock[GRAY_BRUSH] = _GDI_StockBrush(BS_SOLID, RGB(0x80, 0x80, 0x80));
    table.stock[DKGRAY_BRUSH] = _GDI_StockBrush(BS_SOLID, RGB(0x40, 0x40, 0x40));
    table.stock[BLACK_BRUSH] = _GDI_StockBrush(BS_SOLID, RGB(0, 0, 0));
    table.stock[NULL_BRUSH] = _GDI_StockBrush(BS_NULL, 0);
    table.stock[WHITE_PEN] = _GDI_StockPen(false, RGB(255, 255, 255));
    table.stock[BLACK_PEN] = _GDI_StockPen(false, RGB(0, 0, 0));
    table.stock[NULL_PEN] = _GDI_StockPen(true, 0);
    auto palette = std::make_unique<GdiPalette>();
    palette->kind = GdiKind::Palette;
    palette->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    table.stock[DEFAULT_PALETTE] = _GDI_AddStock(std::move(palette));
    auto bitmap = std::make_unique<GdiBitmap>();
    bitmap->kind = GdiKind::Bitmap;
    GDI_InitSurface(bitmap->surface, 1, 1, GDI_DEVICE_TRUECOLOUR, 0);
    // Makes GetObjectA report this bitmap as monochrome, although its surface is set up as true
    // colour.
    bitmap->surface.bitsPixel = 1;
    table.stockBitmap = static_cast<HBITMAP>(_GDI_AddStock(std::move(bitmap)));
}

HGDIOBJ GDIX_Stock(int index) {
    HandleTable& table = _GDI_Table();
    // Runs before the index check, so even a call with a bad index builds the set.
    if (!table.stockBitmap) _GDI_MakeStock(table);
    if (index < 0 || index >= int(table.stock.size())) return nullptr;
    return table.stock[size_t(index)];
}

HBITMAP GDIX_StockBitmap() {
    // Called only for its side effect of building the stock set; the brush it answers is ignored.
    GDIX_Stock(0);
    return _GDI_Table().stockBitmap;
}

HGDIOBJ GetStockObject(int index) { return GDIX_Stock(index); }

BOOL DeleteObject(HGDIOBJ obj) {
    const GdiKind kind = GDIX_KindOf(obj);
    // DCs are refused here; DeleteDC and ReleaseDC are the calls that end them.
    if (kind == GdiKind::None || kind == GdiKind::Dc) return FALSE;
    // Cannot be null, since the kind was just read through the same handle.
    GdiObject* object = GDIX_Find(obj, kind);
    // Stock objects are shared by every DC: deleting one is allowed and does nothing.
    if (object->stock) return TRUE;
    // A selected palette may go: DCs holding its stale handle fall back to the default palette.
    if (object->selectCount > 0 && kind != GdiKind::Palette) return FALSE;
    GDIX_RemoveObject(obj);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
    switch (GDIX_KindOf(obj)) {
    case GdiKind::Pen: return GDIX_Pen(obj)->isExt ? OBJ_EXTPEN : OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Palette: return OBJ_PAL;
    case GdiKind::Dc: return GDIX_Dc(obj)->dcKind == GdiDcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

// With out NULL the answer is the size needed; a buffer that is too small gets 0 and is left
// untouched. Pens, brushes, regions and DCs also answer 0.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
    if (GdiPalette* palette = GDIX_Palette(obj)) {
        if (!out) return int(sizeof(WORD));
        if (size < int(sizeof(WORD))) return 0;
        *static_cast<WORD*>(out) = WORD(palette->entries.size());
        return int(sizeof(WORD));
    }
    GdiBitmap* bitmap = GDIX_Bitmap(obj);
    if (!bitmap) return 0;
    if (!out) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    // Zeroing leaves bmType 0 and bmBits NULL, so callers get no pointer to the pixels.
    BITMAP info{};
    info.bmWidth = bitmap->surface.width;
    info.bmHeight = bitmap->surface.height;
    info.bmBitsPixel = WORD(bitmap->surface.bitsPixel);
    info.bmPlanes = 1;
    // Rounds the row's bits up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2
    // words, 4 bytes, and 3 pixels at 32 bits give 111 / 16 = 6 words, 12 bytes.
    info.bmWidthBytes = ((bitmap->surface.width * bitmap->surface.bitsPixel + 15) / 16) * 2;
    *static_cast<BITMAP*>(out) = info;
    return int(sizeof(BITMAP));
}
