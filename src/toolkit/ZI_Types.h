// The records of the toolkit interface: windows, sheets, transforms, objects (hotspots and
// graphic primitives), links, groups and NGP entries, the toolkit state and its error codes.
// Every record begins with its type word, so any record can be told by its first word.
#pragma once

#include <cstdint>

#include "did/draw/DID_Records.h"
#include "foundation/NTAB_NameTable.h"
#include "foundation/POOL_Pool.h"
#include "foundation/REF_Handle.h"

struct FontCache;
struct NgpRecord;
struct PictureDescriptor;
struct ZI_Window;
struct ZI_Sheet;
struct ZI_Object;
struct ZI_Link;
struct ZI_Transform;
struct ZI_Group;
struct GroupNgpEntry;
struct UndoStep;

// ---- status and error codes ----
constexpr int ZI_OK = 0;    // success
constexpr int ZI_FAIL = 1;  // failure

// ZI_ErrorCode values.
enum ZI_ErrorValue : int32_t {
    ZI_ERR_NONE = 0,                // no error
    ZI_ERR_NO_MEMORY = 1,           // out of memory
    ZI_ERR_WRONG_KIND = 2,          // wrong object kind, or a container that cannot hold the object
    ZI_ERR_BAD_UNDO_KIND = 3,       // unknown undo action kind
    ZI_ERR_BAD_UNDO_LIST = 4,       // bad undo list
    ZI_ERR_BAD_OBJECT = 5,          // missing object, or an object of the wrong type
    ZI_ERR_MISSING_ARGUMENT = 6,    // a required argument or out-parameter is missing
    ZI_ERR_NO_DEFAULT_SHEET = 7,    // there is no default properties sheet
    ZI_ERR_NO_COLOR = 8,            // colour name not found
    ZI_ERR_CGM = 9,                 // a CGM file operation failed
    ZI_ERR_SECOND_BASE = 10,        // the window already has a base sheet
    ZI_ERR_SECOND_HOTSPOT = 11,     // the window already has a hotspot sheet
    ZI_ERR_NO_WINDOW = 16,          // no window has that name
    ZI_ERR_GROUP_NAME_USED = 17,    // the group name is in use in the sheet
    ZI_ERR_GROUP_INCOMPLETE = 18,   // group information without name or command
    ZI_ERR_VIEW_TRANSFORM = 19,     // the view transform cannot be computed or inverted
    ZI_ERR_NGP_NAME_USED = 20,      // the group already holds an NGP of that name
    ZI_ERR_LOAD_FAILED = 21,        // a sheet whose load from a file failed is not saved
    ZI_ERR_PICTURE_OF_SEVERAL = 22, // a sheet of one picture of a file of several is not saved to that file
};

// ---- record types (ZI_ObjectType) ----
enum ZI_ObjectType : int32_t {
    ZI_TYPE_WINDOW = 0,
    ZI_TYPE_SHEET = 1,
    ZI_TYPE_HOTSPOT = 2,
    ZI_TYPE_LINK = 3,
    ZI_TYPE_CALLOUT = 4,
    ZI_TYPE_CELL_ARRAY = 5,
    ZI_TYPE_ARC = 6,
    ZI_TYPE_POLYLINE = 7,
    ZI_TYPE_POLYMARKER = 8,
    ZI_TYPE_TEXT = 9,
    ZI_TYPE_TILE_ARRAY = 10,
    ZI_TYPE_TRANSFORM = 11,
    ZI_TYPE_GROUP = 12,
    ZI_TYPE_NGP = 13,
    ZI_TYPE_POLYGON = 14,
    ZI_TYPE_SYMBOL_INSTANCE = 15,
};

// 1 for the primitive types 4 to 10, 14 and 15.
constexpr bool ZI_IsPrimitiveType(int32_t type)
{
    return (type >= ZI_TYPE_CALLOUT && type <= ZI_TYPE_TILE_ARRAY) || type == ZI_TYPE_POLYGON ||
           type == ZI_TYPE_SYMBOL_INSTANCE;
}

// ---- flag bits ----
constexpr int32_t ZI_FLAG_MODIFIED = 1;        // sheet: modified
constexpr int32_t ZI_FLAG_SELECTED = 2;        // selected
constexpr int32_t ZI_FLAG_HOVER = 4;           // hover highlight (a hotspot shown in its hotspot colour)
constexpr int32_t ZI_FLAG_EXTENT_STALE = 8;    // sheet: the extent must be recomputed
constexpr int32_t ZI_FLAG_VIEW_CHANGED = 16;   // window: view or sheet stack changed since the last display
constexpr int32_t ZI_FLAG_NOT_DRAWN = 32;      // not drawn
constexpr int32_t ZI_FLAG_TOUCHED = 64;        // highlighted by the selection
constexpr int32_t ZI_FLAG_SELECTION_MARKS = 128;  // window: selected objects drawn with selection marks
constexpr int32_t ZI_FLAG_LOADED = 256;        // sheet: loaded from a file
constexpr int32_t ZI_FLAG_LOAD_FAILED = 512;   // sheet: a load into it failed part-way (it holds a part)
constexpr int32_t ZI_FLAG_PICTURE_OF_SEVERAL = 1024;  // sheet: one picture of a file that holds more than it
// Kept by the toolkit itself: an object's links are live in its container's list (the links
// stay after removal, so they alone cannot tell) and in its sheet's hotspot list.
constexpr int32_t ZI_FLAG_IN_CONTAINER = 0x1000;
constexpr int32_t ZI_FLAG_IN_HOTSPOT_LIST = 0x2000;
constexpr int32_t ZI_FLAG_MEMBERSHIP = ZI_FLAG_IN_CONTAINER | ZI_FLAG_IN_HOTSPOT_LIST;

// Window sheet-stacking flags.
constexpr int32_t ZI_STACK_ONE_BASE = 1;       // only one base sheet
constexpr int32_t ZI_STACK_ONE_HOTSPOT = 8;    // only one hotspot sheet

// Sheet types.
constexpr int32_t ZI_SHEET_BASE = 0;
constexpr int32_t ZI_SHEET_OVERLAY = 1;
constexpr int32_t ZI_SHEET_REDLINE = 2;
constexpr int32_t ZI_SHEET_HOTSPOT = 3;

// An intrusive list: first, last and count; the links live in the records.
template <typename T>
struct ZI_List {
    T* first;       // first record
    T* last;        // last record
    int32_t count;  // number of records
};

// ---- hotspot and link descriptions ----

// HotspotInfo masks.
constexpr uint32_t ZI_HOTSPOT_NAME = 0x1;
constexpr uint32_t ZI_HOTSPOT_BUTTON_TITLE = 0x2;
constexpr uint32_t ZI_HOTSPOT_DESCRIPTION = 0x4;
constexpr uint32_t ZI_HOTSPOT_COLOR_NAME = 0x8;
constexpr uint32_t ZI_HOTSPOT_BUTTON_X = 0x10;
constexpr uint32_t ZI_HOTSPOT_BUTTON_Y = 0x20;
constexpr uint32_t ZI_HOTSPOT_WORD = 0x40;
constexpr uint32_t ZI_HOTSPOT_DISPLAY_MODE = 0x80;
constexpr uint32_t ZI_HOTSPOT_TEXT = 0x100;
constexpr uint32_t ZI_HOTSPOT_ACTIVE = 0x200;

// The description of a hotspot: five texts and five words, the last the active flag.
struct HotspotInfo {
    char* name;          // 0x1
    char* buttonTitle;   // 0x2
    char* description;   // 0x4
    char* colorName;     // 0x8
    char* text;          // 0x100
    int32_t displayMode; // 0x80
    int32_t word;        // 0x40
    float buttonX;       // 0x10
    float buttonY;       // 0x20
    int32_t active;      // 0x200; 1 in every sheet's default
};

// The description of a link.
struct LinkInfo {
    char* name;     // mask 1
    char* actions;  // mask 2: the action text run when the link is activated
};

// A link of a hotspot.
struct ZI_Link {
    int32_t type;           // 3
    ZI_Link* next;          // in the hotspot's link list
    ZI_Link* previous;
    ZI_Object* hotspot;     // the hotspot that owns it
    ZI_Link* copyPartner;   // the link this one was copied from or to
    LinkInfo info;          // name and actions
    int32_t flags;          // 2 selected, 4 hover, 64 touched
};

// ---- objects ----

// What a hotspot keeps in its type data.
struct ZI_HotspotData {
    ZI_Link* currentLink;        // one of its links, or null
    HotspotInfo info;            // its description
    ZI_List<ZI_Object> members;  // primitives drawn and hit-tested as the hotspot
    ZI_List<ZI_Link> links;      // the actions it offers
    DidRect extent;              // union of the members' extents
};

// The type data of an object: records held inside, pointers to records held apart.
union ZI_PrimitiveData {
    ZI_PrimitiveData() {}
    ZI_HotspotData hotspot;                 // type 2
    CalloutData* callout;                   // type 4 (apart)
    CellArrayData* cellArray;               // type 5 (apart)
    ArcData arc;                            // type 6
    PolylineData polyline;                  // type 7
    PolymarkerData* polymarker;             // type 8 (apart)
    TextData text;                          // type 9
    TileArrayData* tileArray;               // type 10 (apart)
    PolygonData polygon;                    // type 14
    SymbolInstanceData symbolInstance;      // type 15
};

// A hotspot or graphic primitive, taken from the toolkit's object pool. The type data comes
// last, so that a record can be sized by its kind: the toolkit's own records hold only the
// bytes of their kind's type data (ZI_ObjectRecordSize), never the whole union.
struct ZI_Object {
    int32_t type;                 // 2 or a primitive type
    int32_t flags;                // ZI_FLAG_SELECTED, ZI_FLAG_HOVER, ZI_FLAG_NOT_DRAWN, ZI_FLAG_TOUCHED
    ZI_Object* next;              // container links (kept after removal for undo)
    ZI_Object* previous;
    ZI_Object* hotspotNext;       // hotspot-list links (hotspots only; kept after removal)
    ZI_Object* hotspotPrevious;
    RefHandle* handle;            // the object's handle in the toolkit's object table
    BlockPool* pool;              // the pool the record came from
    void* parent;                 // the sheet or hotspot that holds the object
    ZI_Object* copyPartner;       // the object this one was copied from or to
    void* region;                 // a region of the region layer, released with the object
    void* clientData;             // released through the toolkit's client-data release callback
    ZI_PrimitiveData data;        // type data: only its kind's bytes exist (see above)
};

// ---- transforms ----
struct ZI_Transform {
    int32_t type;           // 11
    ZI_Window* window;      // the window it belongs to
    char* name;             // own copy
    float scale;            // 1.0 at creation
    float xOffset;          // 0 at creation
    float yOffset;          // 0 at creation
    ZI_Transform* next;     // in the window's transform list
    ZI_Transform* previous;
};

// ---- sheets ----

// ZI_SheetProperties masks.
constexpr uint32_t ZI_SHEET_PROP_TYPE = 0x1;
constexpr uint32_t ZI_SHEET_PROP_NAME = 0x2;
constexpr uint32_t ZI_SHEET_PROP_FILE_NAME = 0x4;
constexpr uint32_t ZI_SHEET_PROP_DISPLAY_COLOR = 0x8;
constexpr uint32_t ZI_SHEET_PROP_VISIBLE = 0x10;
constexpr uint32_t ZI_SHEET_PROP_TEXT = 0x20;
constexpr uint32_t ZI_SHEET_PROP_PLACEMENT = 0x40;
constexpr uint32_t ZI_SHEET_PROP_CREATOR = 0x80;
constexpr uint32_t ZI_SHEET_PROP_DATE = 0x100;
constexpr uint32_t ZI_SHEET_PROP_DESCRIPTION = 0x200;
constexpr uint32_t ZI_SHEET_PROP_BOUNDARY = 0x400;
constexpr uint32_t ZI_SHEET_PROP_WORD = 0x1000;
constexpr uint32_t ZI_SHEET_PROP_TEXTS = 0x3AE;  // every text field

struct ZI_SheetProperties {
    int32_t sheetType;        // 0x1: 0 base, 1 overlay, 2 redline, 3 hotspot
    char* name;               // 0x2
    char* fileName;           // 0x4
    char* displayColorName;   // 0x8: when set and not "native", every object is drawn in it
    int32_t visible;          // 0x10
    int32_t shownAsBoundary;  // 0x400
    char* text;               // 0x20
    float xOffset;            // 0x40 (effective values: own composed with the transform's)
    float yOffset;            // 0x40
    float scale;              // 0x40; zero is refused
    char* creator;            // 0x80
    char* date;               // 0x100
    char* description;        // 0x200
    int32_t word;             // 0x1000; 1 when a sheet is made without properties
};

struct ZI_Sheet {
    int32_t type;                       // 1
    ZI_Sheet* next;                     // in the window's sheet list (bottom to top)
    ZI_Sheet* previous;
    ZI_Window* window;                  // null for the default properties sheet
    ZI_Sheet* copyPartner;              // the sheet this one was copied from or to
    ZI_SheetProperties properties;      // the sheet's properties
    ZI_Object* currentObject;           // an object the runtime may target instead of the sheet
    ZI_Object* highlightedHotspot;      // the sheet's highlighted hotspot, or null
    ZI_Object* imageObject;             // a cell array or tile array for the image zoom query
    ZI_List<ZI_Group> groups;           // groups
    ZI_List<ZI_Object> objects;         // hotspots and primitives in drawing order
    ZI_List<ZI_Object> hotspots;        // the hotspots alone (through their hotspot links)
    ZI_Transform* transform;            // the transform the sheet follows
    DidRect extent;                     // sheet coordinates; (-5, -5, 5, 5) at creation
    NameTable* colorTable;              // ColorEntry table with the standard colours
    NameTable* patternTable;            // PatternEntry table
    HotspotInfo defaultHotspotInfo;     // for new hotspots: empty, active 1
    LinkInfo defaultLinkInfo;           // for new links: empty
    TextAttributes textAttributes;      // default text bundle
    LineAttributes lineAttributes;      // default line bundle
    FillAttributes fillAttributes;      // default fill bundle
    CalloutAttributes calloutAttributes;  // default callout bundle
    int32_t flags;                      // ZI_FLAG_MODIFIED, _SELECTED, _EXTENT_STALE, _NOT_DRAWN, _TOUCHED, _LOADED, _LOAD_FAILED, _PICTURE_OF_SEVERAL; 4 hover
    PictureDescriptor* pictureDescriptor;  // descriptor of the CGM loaded into it
    void* clientData;                   // the caller's pointer
};

// ---- undo lists (the steps and actions belong to undo and redo) ----
struct UndoList {
    int32_t limit;          // most steps kept
    UndoStep* newest;       // newest step
    UndoStep* oldest;       // oldest step
    int32_t count;          // number of steps
    BlockPool* actionPool;  // action blocks, 1024 per chunk
};

// ---- windows ----

// ZI_WindowProperties masks.
constexpr uint32_t ZI_WIN_PROP_NAME = 0x1;
constexpr uint32_t ZI_WIN_PROP_REAL2 = 0x2;
constexpr uint32_t ZI_WIN_PROP_VIEW_WIDTH = 0x4;
constexpr uint32_t ZI_WIN_PROP_VIEW_CENTRE = 0x8;
constexpr uint32_t ZI_WIN_PROP_MAGNIFIER = 0x10;
constexpr uint32_t ZI_WIN_PROP_REAL32 = 0x20;
constexpr uint32_t ZI_WIN_PROP_PIXEL_HEIGHT = 0x40;
constexpr uint32_t ZI_WIN_PROP_PIXEL_WIDTH = 0x80;
constexpr uint32_t ZI_WIN_PROP_ACTIVE_COLOR = 0x100;
constexpr uint32_t ZI_WIN_PROP_TEXT_HALOS = 0x200;
constexpr uint32_t ZI_WIN_PROP_CALLOUT_ARROWS = 0x400;
constexpr uint32_t ZI_WIN_PROP_BACKGROUND = 0x800;
constexpr uint32_t ZI_WIN_PROP_GRID_COLOR = 0x1000;
constexpr uint32_t ZI_WIN_PROP_CENTRE_TEXT = 0x2000;

struct ZI_WindowProperties {
    char* name;                    // 0x1
    char* activeSheetColorName;    // 0x100
    char* gridColorName;           // 0x1000; setting it clears the cached grid colour
    ColorEntry* cachedGridColor;   // no mask
    float real2;                   // 0x2: 2.0 at creation
    float viewWidth;               // 0x4: world units
    float viewCentreX;             // 0x8
    float viewCentreY;             // 0x8
    int32_t pixelWidth;            // 0x80: 400
    int32_t pixelHeight;           // 0x40: 400
    DidMatrix windowToDevice;      // computed: world to device pixels
    DidMatrix deviceToWorld;       // computed: its inverse
    void* magnifier;               // 0x10: non-null while the magnifier is open
    float real32;                  // 0x20
    ColorEntry* background;        // 0x800
    int32_t textHalos;             // 0x200
    int32_t calloutArrows;         // 0x400: 1
    int32_t centreText;            // 0x2000
};

// Called between objects of a redraw; answering 1 stops the drawing of the window.
typedef int (*ZI_RedrawCallback)(void* argument);

struct ZI_Window {
    int32_t type;                       // 0
    ZI_Window* next;                    // in the toolkit's window list
    ZI_Window* previous;
    ZI_Sheet* activeSheet;              // the sheet new objects go to, or null
    ZI_Window* copyPartner;             // the window this one was copied from or to
    ZI_List<ZI_Sheet> sheets;           // stacking order, bottom first
    ZI_List<ZI_Transform> transforms;   // the first, "default", made with the window
    NameTable* colorTable;              // ColorEntry table with the standard colours
    ZI_WindowProperties properties;     // settable state
    int32_t stackingFlags;              // 31 at creation
    int32_t displayFlags;               // 16 at creation
    UndoList undoList;                  // limit 10
    UndoList redoList;                  // limit 1
    ZI_RedrawCallback redrawCallback;   // redraw interrupt
    void* redrawArgument;
    int32_t redrawInterval;
    void* clientData;                   // the runtime's WindowState
};

// ---- groups ----

// GroupInfo masks.
constexpr uint32_t ZI_GROUP_NAME = 0x1;
constexpr uint32_t ZI_GROUP_COMMAND = 0x2;
constexpr uint32_t ZI_GROUP_VALUE = 0x4;

struct GroupInfo {
    char* name;      // 0x1
    char* command;   // 0x2
    int32_t value;   // 0x4
};

struct ZI_Group {
    int32_t type;                     // 12
    ZI_Sheet* sheet;                  // the sheet it belongs to
    GroupInfo info;                   // name, command, value
    ZI_Group* next;                   // in the sheet's group list
    ZI_Group* previous;
    ZI_List<GroupNgpEntry> ngps;      // its NGP entries
    int32_t word;                     // the non-zero word a member's group field holds
};

struct GroupNgpEntry {
    int32_t type;            // 13
    ZI_Group* group;         // the owning group
    NgpRecord* record;       // its record (own)
    GroupNgpEntry* next;     // in the group's NGP list
    GroupNgpEntry* previous;
};

// ---- the toolkit state ----

// A pending-release node: an object to destroy or a callback with two values.
struct ZI_PendingNode {
    ZI_PendingNode* next;
    ZI_PendingNode* previous;
    void* object;                                   // destroyed when no callback is set
    void (*callback)(void* first, void* second, int flag);
    void* first;
    void* second;
};

// Called with an object's client data when the object is freed.
typedef void (*ZI_ClientDataRelease)(void* clientData);

struct ToolkitState {
    ZI_List<ZI_PendingNode> pending;    // pending-release list
    NameTable* colorTable;              // toolkit colour table
    NameTable* patternTable;            // toolkit pattern table
    BlockPool* smallBlockPool;          // pending-release nodes, 1024 per chunk
    FontCache* fontRegistry;            // the stroke fonts
    ZI_List<ZI_Window> windows;         // every window, in creation order
    ZI_Sheet* defaultSheet;             // the default properties sheet
    RefHandlePool* objectTable;         // one handle per object, 1024 per chunk
    BlockPool* objectPool;              // ZI_Object records, 1024 per chunk
    // Records taken from the object pool come from these instead, one pool per type, each
    // block sized for its kind (ZI_ObjectRecordSize); null for types that are no objects.
    BlockPool* kindPools[16];
    int32_t errorCode;                  // ZI_ErrorCode of the last public operation
    ZI_ClientDataRelease clientRelease; // null unless installed
};
