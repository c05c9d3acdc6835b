// State and small helpers shared by the metafile kernel's sources. Not part of the interface.
#pragma once

#include <string>
#include <vector>

#include "did/bridge/ARC_Geometry.h"
#include "did/draw/DID_TextLayout.h"
#include "toolkit/kernel/ZLK_Kept.h"
#include "toolkit/kernel/ZLK_Handlers.h"
#include "toolkit/kernel/ZLK_Kernel.h"

// One ESCAPE 500 declaration.
struct ZLK_Tint {
    int32_t patternIndex;  // greater than 0
    float tint;            // 0..1
};

// One PATTERN TABLE entry registered for its index.
struct ZLK_PatternIndex {
    int32_t patternIndex;
    PatternEntry* entry;  // the sheet's pattern table owns it
};

// The lines of a text block collected so far: joined here, and made the block's text and
// measured once, when its structure ends (or an attribute is about to change it), so that a
// block of n lines loads in time linear in its size rather than joining and measuring n times.
struct ZLK_PendingText {
    ZI_Object* block;
    std::string text;
    bool hasText;          // the block has a text (perhaps empty)
};

// Everything a load keeps between elements. The reader calls back into plain functions, and the
// composite operations span several calls, so this lives in static storage (one load at a time).
struct ZLK_KernelState {
    PictureDescriptor defaults{};      // the metafile defaults
    bool defaultsMode = false;         // inside BEGIN/END METAFILE DEFAULTS REPLACEMENT
    DidMatrix orientation{};           // VDC orientation: only a and d differ from the identity
    std::vector<uint32_t> skipped;     // elements of each number the load's parses passed over
    std::vector<void*> stack;          // structure stack, bottom first
    std::vector<void*> known;          // slot i: the innermost entry of stack[0..i] not of unknown kind, or NULL
    bool stackReady = false;           // ZLK_StackInit ran
    ZLK_StructureMarker markers[4]{};  // the markers of kinds 1 to 4
    std::vector<std::string> metafileFonts;  // font list of the last FONT LIST
    bool haveMetafileFonts = false;
    std::vector<ColorEntry*> colorCache;     // slot i: the entry that colour index i gave
    std::vector<ZLK_Tint> tints;
    std::vector<ZLK_PatternIndex> patternIndexes;
    int32_t tileIndex = 0;             // next tile of the tile array on top of the stack
    int64_t tilePixels = 0;            // pixels of every tile decoded by this load so far
    int64_t cellBytes = 0;             // bytes of every cell array's cells taken by this load so far
    bool parsing = false;              // a parse runs: the poll hook must not start another load
    std::vector<ZLK_PendingText> pendingText;  // text blocks with lines not yet made their text
    ZLK_KeptPlace place = ZLK_KEPT_OUTSIDE_PICTURE;  // where in the metafile the parse is
    std::vector<uint32_t> keptNotDrawn;  // elements of each number kept for the save but not drawn

    // composite load
    bool compositeOpen = false;
    std::string compositePath;         // the file the open composite load reads
    bool readerInitialised = false;
    int32_t file = -1;
    bool firstPicture = false;
    ZI_Sheet* descriptorSheet = nullptr;  // the sheet whose descriptor the first BEGIN PICTURE set
    ZLK_LoadContext composite{};
    int32_t* nextLayer = nullptr;      // outputs of the ZLK_LoadNextPicture in progress
    std::string* nextName = nullptr;
    PictureDescriptor metafilePart{};  // the metafile descriptor values (no font list) for later pictures
    // The colours of the metafile defaults by value: the entries themselves belong to the first
    // picture's sheet, and each later sheet finds or adds its own.
    struct Colour {
        bool set = false;
        std::string name;
        int red = 0, green = 0, blue = 0;
    };
    std::vector<Colour> defaultColours;
};

extern constinit ZLK_KernelState _ZLK_KernelStateStorage;
inline ZLK_KernelState& _ZLK_State() { return _ZLK_KernelStateStorage; }

// The conversion parameters of the current element, from the sheet's descriptor.
struct _ZLK_Conv {
    int vdcType;       // 0 integer, 1 real
    int scaleFlag;     // 1 in metric scale mode
    float scale;       // the metric factor
    DidMatrix matrix;  // the orientation matrix
};

// The cell array and tile array rows of the primitive builder.
int _ZLK_BuildCellArray(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, const void* params, const _ZLK_Conv& c);
int _ZLK_BuildTileArray(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, const void* params, const _ZLK_Conv& c);

// The load context of a callback, or null.
static inline ZLK_LoadContext* _ZLK_Context(const CgmCallbackHeader* header)
{
    return header ? static_cast<ZLK_LoadContext*>(header->userData) : nullptr;
}

// The context's sheet when it is there and is a sheet, else null.
static inline ZI_Sheet* _ZLK_Sheet(const ZLK_LoadContext* context)
{
    if (!context || !context->sheet || context->sheet->type != ZI_TYPE_SHEET) return nullptr;
    return context->sheet;
}

// The sheet's own descriptor, or null.
static inline PictureDescriptor* _ZLK_SheetDescriptor(const ZLK_LoadContext* context)
{
    ZI_Sheet* sheet = _ZLK_Sheet(context);
    return sheet ? sheet->pictureDescriptor : nullptr;
}

// The descriptor attribute handlers write: the metafile defaults while inside them, else the sheet's.
PictureDescriptor* _ZLK_Target(const ZLK_LoadContext* context);

// A VDC value as a float by the descriptor's VDC type.
static inline float _ZLK_Vdc(const PictureDescriptor* d, const CgmVdcValue& v)
{
    return d && d->vdcType == 1 ? static_cast<float>(v.real) : static_cast<float>(v.integer);
}

// The metric factor of a descriptor in metric scale mode, else 1.
static inline float _ZLK_Metric(const PictureDescriptor* d)
{
    return d && d->scaleMode == 1 ? d->metricScaleFactor : 1.0f;
}

// The picture's colour table as the conversions take it.
static inline CgmColourTable _ZLK_CgmTable(const PictureDescriptor* d)
{
    CgmColourTable t{};
    if (d && d->colorTable && d->colorTableCapacity > 0) {
        t.count = d->colorTableCapacity;
        t.colours = &d->colorTable[0].red;
    }
    return t;
}

// The colour-table capacity that a maximum colour index asks for, bounded by what the colour
// index precision can address and by 65,536 entries.
int32_t _ZLK_ColorCapacity(const PictureDescriptor* d);
// Copies the picture part of the metafile defaults into the sheet's descriptor (BEGIN PICTURE).
void _ZLK_BeginPicture(ZI_Sheet* sheet);
// Completes the picture part at BEGIN PICTURE BODY.
void _ZLK_PictureBodyFixup(PictureDescriptor* d);
// Direct colour components through the colour value extent, truncated and kept in 0..255.
int _ZLK_Component(const PictureDescriptor* d, int32_t value);
// The sheet's entry of these components, added without a name when missing; null on failure.
ColorEntry* _ZLK_FindOrAddRGB(NameTable* table, int red, int green, int blue);
// The primitive handlers (registered by ZLK_RegisterHandlers).
void _ZLK_RegisterPrimitiveHandlers(int32_t file);
// The descriptor and attribute handlers.
void _ZLK_RegisterAttributeHandlers(int32_t file);
// The container that primitives and finished structures go to: the top of the stack, passing
// over structures the kernel does not know, whose contents belong to what holds them.
void* _ZLK_Container();
// The group word new objects take: the current group's, else 0.
int32_t _ZLK_GroupWord(const ZLK_LoadContext* context);
// Keeps a polymarker put in the sheet, or a hotspot just put there (when it holds one), for the
// pass that settles marker extents at the end; 0 when memory runs out.
int _ZLK_NoteMarkerHolder(ZLK_LoadContext* context, ZI_Object* object);
int _ZLK_NoteHotspotMarkers(ZLK_LoadContext* context, ZI_Object* hotspot);
// Creates the object in a sheet or hotspot container at the end of its drawing order; 1, or 0.
int _ZLK_Insert(ZLK_LoadContext* context, void* container, int32_t type, void* record, ZI_Object** made);
// Frees a structure left on the stack when a load ends inside it.
void _ZLK_DiscardUnfinished(void* container);
// Makes the lines collected for a text block its text and measures it; false when memory runs
// out. Nothing to do for a block without collected lines.
bool _ZLK_SettleTextBlock(ZI_Object* block);
// Parses a number the way C's "C" locale does, whatever the process locale; false when no number.
bool _ZLK_ParseFloat(const char*& text, double* value);
bool _ZLK_ParseLong(const char*& text, long* value);

// Keeps an element of an application structure of a type the kernel does not know, where the
// parse stands (ZLK_Kept.h).
void ZLK_KeepStructureElement(ZLK_LoadContext* context, ZLK_KeptElement&& element);

