// The toolkit interface: open and close, objects, windows, sheets and transforms, attribute
// bundles, groups and their NGP entries, names and hotspot and link information, colour tables
// and the font lookup. Results are 0 for success and 1 for failure; the reason of a failure is
// left in the toolkit's own error code (ZI_GetError), which every operation clears first unless
// its comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/ZI_Types.h"

// ---- state, open and close ----
int ZI_ToolkitOpen(const char* folderName, int loadStartup);  // 0 opened; 1 on failure or when open (then closed)
int ZI_ToolkitClose();                                       // frees everything; 0
void ZI_SetError(int32_t code);                              // stores the toolkit's error code
int ZI_Fail(int32_t code);                                   // stores the code and answers ZI_FAIL: every failing return
int32_t ZI_GetError();                                       // the code of the last public operation
ToolkitState* ZI_GetState();                                 // the open toolkit's state, null while closed
ZI_Sheet* ZI_GetDefaultSheet();                              // the default properties sheet, or null
// Told the address of every hotspot and sheet just before its record is freed, so that a client
// holding one (the pointer's hotspot of a window) can forget it. One watcher; null removes it.
typedef void (*ZI_FreeWatcher)(const void* record);
void ZI_SetFreeWatcher(ZI_FreeWatcher watcher);
void ZI_NotifyFreed(const void* record);
// Loads a start-up file into the default properties sheet and tells how many pictures it held
// (0 loaded). The CGM loading lives above this layer and installs itself here.
typedef int (*ZI_StartupLoader)(const char* path, ZI_Sheet* sheet, int* pictureCount);
void ZI_SetStartupLoader(ZI_StartupLoader loader);           // null: start-up files are found but not loaded
int ZI_PendingListEmpty();                                   // 1 when the pending-release list is empty
int ZI_FlushPendingList(void (*progress)());                 // runs and empties the pending-release list; 0

// ---- objects ----
// Makes a hotspot or primitive and inserts it into a sheet or hotspot after the given positions.
// data: the primitive record (PolylineData*, CalloutData*, ...) or, for a hotspot, a HotspotInfo*;
// copyData 0 takes the caller's record over (records held inside are moved word for word).
int ZI_CreateObject(ZI_Object** object, int registerColors, RefHandlePool* table, BlockPool* pool, void* container,
                    int32_t type, ZI_Object* after, ZI_Object* hotspotAfter, void* data, int copyData,
                    int updateExtent);
int ZI_NewObjectRecord(ZI_Object** object, RefHandlePool* table, BlockPool* pool, int32_t type);  // zeroed, count 0
// A zeroed record of the type from the pool (the toolkit's own pool gives the kind's), without a
// handle yet: a builder fills the type data in place instead of copying a finished record in, and
// then either places the object (ZI_PlaceObject) or drops it with ZI_FreeObject.
int ZI_TakeObjectRecord(ZI_Object** object, BlockPool* pool, int32_t type);
// Gives a primitive from ZI_TakeObjectRecord, its type data built, a handle from the table,
// computes its extent and inserts it as ZI_InsertObject does. The object is taken over: when
// anything fails it is freed with its type data.
int ZI_PlaceObject(ZI_Object* object, RefHandlePool* table, void* container, ZI_Object* after,
                   ZI_Object* hotspotAfter, int registerColors, int updateExtent);
// Bytes of an object record of a type: the common fields and that kind's type data; the whole
// record for a type that is neither a hotspot nor a primitive.
size_t ZI_ObjectRecordSize(int32_t type);
// Bytes of a type's type data: a record held inside, a pointer to one held apart, a hotspot's data.
size_t ZI_TypeDataSize(int32_t type);
int ZI_AttachObjectData(ZI_Sheet* sheet, ZI_Object* object, void* data, int copy);  // stores the record, computes its extent
// Links the object into its container after the positions (null: at the front) and sets its parent.
int ZI_InsertObject(void* container, ZI_Object* object, ZI_Object* after, ZI_Object* hotspotAfter,
                    int registerColors, int updateExtent);
int ZI_CreateArc(void* container, const ArcData* data, ZI_Object** arc);              // an arc at the end
int ZI_CreateCallout(void* container, const CalloutData* data, ZI_Object** callout);  // a callout at the end
int ZI_GetArcData(ZI_Object* arc, ArcData* data);                                    // a full copy of the arc's record
ZI_Object* ZI_CopyObject(RefHandlePool* table, BlockPool* pool, ZI_Object* object, void* container);  // not inserted
int ZI_CopyObjectData(ZI_PrimitiveData* target, const ZI_PrimitiveData* source, int32_t type);  // full record copy
// Empties the target lists and appends a copy of every source object, in order. Into the
// container's own lists the copies are inserted; a list pair of the caller's own holds one
// reference per copy, released by ZI_DestroyObjectList on the object list.
int ZI_CopyObjectList(RefHandlePool* table, BlockPool* pool, ZI_List<ZI_Object>* target,
                      const ZI_List<ZI_Object>* source, ZI_List<ZI_Object>* targetHotspots, void* container);
int ZI_RemoveObject(ZI_Object* object, int recomputeHotspotExtent);  // unlinks and releases the lists' references
int ZI_DestroyObjectList(ZI_List<ZI_Object>* list);                  // ZI_RemoveObject for every object
int ZI_FreeObject(ZI_Object* object);                                // frees the object now
int32_t ZI_ObjectReleased(uintptr_t object, uintptr_t unused);       // the handle's release callback; 1
int ZI_FreeObjectData(ZI_Object* object);                            // frees the primitive record by type
int ZI_FreePrimitiveData(int32_t type, ZI_PrimitiveData* data);      // the same on type data outside an object
int ZI_FreeHotspot(ZI_Object* hotspot);                              // info, members, links, handle, record
// Stored extent of a sheet, hotspot, primitive or transform, in sheet or (toWorld) world units.
int ZI_GetExtent(void* object, DidPair* minimum, DidPair* maximum, int toWorld);
int ZI_GetObjectExtent(void* object, DidPair* minimum, DidPair* maximum);  // ZI_GetExtent in world units
int ZI_ComputeObjectExtent(ZI_Object* object, DidRect* extent, int drawn);  // stored or drawn extent
int ZI_RecomputeHotspotExtent(ZI_Object* hotspot);                   // union of the members' extents
int ZI_GrowHotspotExtent(ZI_Object* hotspot, const DidRect* extent); // widens by one member's extent
ZI_List<ZI_Object>* ZI_GetObjectList(void* container);               // a sheet's objects, a hotspot's members
// The records of a list as a new array (not terminated); kinds below; -1 for a bad kind.
constexpr int ZI_LIST_HOTSPOTS = 0;    // a sheet's hotspot list
constexpr int ZI_LIST_WINDOWS = 1;     // the toolkit's window list
constexpr int ZI_LIST_SHEETS = 2;      // a window's sheet list
constexpr int ZI_LIST_RECORDS = 3;     // an object list or a link list
constexpr int ZI_LIST_TRANSFORMS = 4;  // a window's transform list
int ZI_ListToArray(const void* list, void*** array, int kind);
int ZI_GetObjectType(const void* object, int32_t* type);  // no error code
int ZI_GetCount(const void* object, int32_t* count);      // sheets of a window, objects of a sheet, links of a hotspot
int ZI_GetParent(const void* object, void** parent);      // no error code
// Callouts: the last leader point onto the text's box (attach) or the text beyond the leader's end.
int ZI_FitCalloutLeader(CalloutData* callout, int attach);
int ZI_SetCalloutCentred(CalloutData* callout, int on);   // centre alignment on or off

// ---- windows ----
int ZI_NewWindow(ZI_Window** window);
int ZI_GetWindowProperties(ZI_Window* window, ZI_WindowProperties** properties, uint32_t mask);
int ZI_PutWindowProperties(ZI_Window* window, const ZI_WindowProperties* properties, uint32_t mask);
void ZI_FreeWindowProperties(ZI_WindowProperties* properties, uint32_t mask);  // every text and the block
int ZI_SetWindowPixelSize(ZI_Window* window, int32_t width, int32_t height);
int ZI_GetWindowSize(ZI_Window* window, int32_t* width, int32_t* height);  // no error code
int ZI_GetDeviceToWorldTransform(ZI_Window* window, float transform[6]);
int ZI_GetWindowExtent(ZI_Window* window, DidPair* minimum, DidPair* maximum);
int ZI_ListWindows(ZI_Window*** array, int32_t* count);
int ZI_GetWindowByName(const char* name, ZI_Window** window);  // no error code
int ZI_GetObjectWindow(const void* object, ZI_Window** window);
int ZI_GetShowSelection(ZI_Window* window, int32_t* flag);
int ZI_GetWindowClientData(ZI_Window* window, void** data);  // no error code
int ZI_SetWindowClientData(ZI_Window* window, void* data);   // no error code
int ZI_SetRedrawInterrupt(ZI_Window* window, ZI_RedrawCallback callback, void* argument, int32_t interval);
int ZI_DestroyWindow(ZI_Window* window);                     // unlinks and frees
int ZI_FreeWindow(ZI_Window* window);                        // frees a window that is in no list
int ZI_IsUndoEmpty(ZI_Window* window);                       // 1 when the undo list has no step
int ZI_IsRedoEmpty(ZI_Window* window);                       // 1 when the redo list has no step

// ---- sheets and transforms ----
int ZI_CreateSheet(ZI_Window* window, ZI_Transform* transform, const ZI_SheetProperties* properties, ZI_Sheet** sheet);
ZI_Sheet* ZI_MakeSheet(const ZI_SheetProperties* properties, int withTables);  // the record alone, or null
int ZI_FreeSheet(ZI_Sheet* sheet);                                             // frees a sheet (unlinked)
int ZI_GetSheetProperties(ZI_Sheet* sheet, ZI_SheetProperties** properties, uint32_t mask);
int ZI_PutSheetProperties(ZI_Sheet* sheet, const ZI_SheetProperties* properties, uint32_t mask);
int ZI_FreeSheetProperties(ZI_SheetProperties* properties, uint32_t mask);
int ZI_GetDefaultAttributes(LineAttributes** line, FillAttributes** fill, TextAttributes** text);
int ZI_GetSheetCount(ZI_Window* window, int32_t* count);
int ZI_ListSheets(ZI_Window* window, ZI_Sheet*** array, int32_t* count);
int ZI_GetActiveSheet(ZI_Window* window, ZI_Sheet** sheet);
int ZI_SetActiveSheet(ZI_Sheet* sheet);
int ZI_ClearActiveSheet(ZI_Window* window);
int ZI_GetObjectSheet(const void* object, ZI_Sheet** sheet);
int ZI_GetSheetModified(ZI_Sheet* sheet, int32_t* flag);
int ZI_SetSheetModified(void* object, int on);
int ZI_GetSheetType(const void* sheet, int32_t* type);  // 4 and error 5 for a record that is no sheet
int ZI_GetSheetClientData(ZI_Sheet* sheet, void** data);
int ZI_SetSheetClientData(ZI_Sheet* sheet, void* data);
int ZI_GetSheetCurrentObject(ZI_Sheet* sheet, ZI_Object** object);  // no error code
int ZI_SetSheetCurrentObject(ZI_Sheet* sheet, ZI_Object* object);   // no error code
int ZI_GetHighlightedHotspot(ZI_Window* window, ZI_Object** hotspot);  // no error code
int ZI_RecomputeSheetExtent(ZI_Sheet* sheet);   // 0
int ZI_HasDrawableContent(ZI_Sheet* sheet);     // 1 when the sheet has something to draw
int ZI_CreateTransform(ZI_Window* window, const char* name, ZI_Transform** transform);
int ZI_GetTransform(ZI_Transform* transform, float* scale, float* xOffset, float* yOffset);
int ZI_ListTransforms(ZI_Window* window, ZI_Transform*** array, int32_t* count);
int ZI_GetSheetTransform(ZI_Sheet* sheet, ZI_Transform** transform);
int ZI_SetTransform(ZI_Transform* transform, float scale, float xOffset, float yOffset);
int ZI_DestroyObject(void* object);  // destroys any record by type; 1 for null

// ---- attribute bundles (null object: the default properties sheet) ----
int ZI_GetLineAttributes(void* object, LineAttributes** bundle);
int ZI_GetFillAttributes(void* object, FillAttributes** bundle);
int ZI_GetTextAttributes(void* object, TextAttributes** bundle, uint32_t mask);
int ZI_GetCalloutAttributes(void* object, CalloutAttributes** bundle);
int ZI_SetLineAttributes(void* object, const LineAttributes* bundle, uint32_t mask);
int ZI_SetTextAttributes(void* object, const TextAttributes* bundle, uint32_t mask);
int ZI_SetObjectColor(void* object, ColorEntry* color);

// ---- groups and their NGP entries ----
int ZI_CreateGroup(ZI_Sheet* sheet, const GroupInfo* information, ZI_Group** group);
int ZI_GetGroupInfo(ZI_Group* group, GroupInfo** information, uint32_t mask);
int ZI_PutGroupInfo(ZI_Group* group, const GroupInfo* information, uint32_t mask);
int ZI_FreeGroupInfo(GroupInfo* information, uint32_t mask);  // 1 for null, no error code
int ZI_ListGroups(ZI_Sheet* sheet, ZI_Group*** array, int32_t* count);  // null-terminated
int ZI_GetObjectGroup(ZI_Object* primitive, ZI_Group** group);
int ZI_SetObjectGroup(ZI_Object* primitive, ZI_Group* group);
int ZI_FindGroup(ZI_Sheet* sheet, const char* name, ZI_Group** group);  // 1 without error code when none
ZI_Group* ZI_FindGroupByName(ZI_Sheet* sheet, const char* name);
int ZI_IsGroupNameFree(ZI_Group* group);                // 1 when no group of its sheet has its name
ZI_Group* ZI_NewGroup(ZI_Sheet* sheet);                 // an empty group record of the sheet, not listed
int ZI_AppendGroup(ZI_Sheet* sheet, ZI_Group* group);   // at the end of the sheet's group list
int ZI_FreeGroup(ZI_Group* group);                      // texts, NGP entries, record
int ZI_FreeGroups(ZI_Sheet* sheet);                     // every group of a sheet
int ZI_RemoveGroup(ZI_Group* group);                    // refused (error 5) while members remain; else unlinked and freed
int ZI_AddGroupNgp(ZI_Group* group, const NgpRecord* record, GroupNgpEntry** entry);
int ZI_FindGroupNgp(ZI_Group* group, const char* name, GroupNgpEntry** entry);  // none found: 0, entry null
int ZI_ListGroupNgps(ZI_Group* group, GroupNgpEntry*** array, int32_t* count);  // null-terminated
int ZI_GetNgpRecord(GroupNgpEntry* entry, NgpRecord** record, uint32_t mask);
int ZI_PutNgpRecord(GroupNgpEntry* entry, const NgpRecord* record, uint32_t mask);
int ZI_FreeNgpRecord(NgpRecord* record, uint32_t mask, int freeBlock);
int ZI_DeleteGroupNgp(GroupNgpEntry* entry);

// ---- names, strings, hotspot and link information ----
int ZI_GetString(int category, int code, const char** text);  // no error code
int ZI_GetObjectName(const void* object, char** name);        // a new copy (free())
int ZI_SetObjectName(void* object, const char* name);         // a trimmed copy; the caller's text stays
int ZI_FindWindow(const char* name, ZI_Window** window);
int ZI_FindSheet(ZI_Window* window, const char* name, ZI_Sheet** sheet);
int ZI_FindHotspot(ZI_Sheet* sheet, const char* name, ZI_Object** hotspot);
int ZI_FindLink(ZI_Object* hotspot, const char* name, ZI_Link** link);
int ZI_GetHotspotInfo(ZI_Object* hotspot, HotspotInfo** information);
int ZI_PutHotspotInfo(ZI_Object* hotspot, const HotspotInfo* information);
int ZI_FreeHotspotInfo(HotspotInfo* information);
int ZI_CopyHotspotInfo(HotspotInfo* destination, const HotspotInfo* source);  // texts duplicated; 1 out of memory
void ZI_ClearHotspotInfo(HotspotInfo* information);                          // frees the texts of a record
int ZI_ListHotspots(ZI_Sheet* sheet, ZI_Object*** array, int32_t* count);
int ZI_GetLinkInfo(ZI_Link* link, LinkInfo** information);
int ZI_FreeLinkInfo(LinkInfo* information);
int ZI_ListLinks(ZI_Object* hotspot, ZI_Link*** array, int32_t* count);
ZI_Link* ZI_NewLink(const LinkInfo* information);         // not yet in a hotspot
int ZI_AddLink(ZI_Object* hotspot, ZI_Link* link);        // at the end of the hotspot's link list
ZI_Link* ZI_CopyLink(ZI_Link* link, ZI_Object* hotspot);
int ZI_CopyLinks(ZI_List<ZI_Link>* target, const ZI_List<ZI_Link>* source, ZI_Object* hotspot);
int ZI_DestroyLink(ZI_Link* link);
int ZI_FreeLink(ZI_Link* link);
int ZI_FreeLinks(ZI_List<ZI_Link>* list);

// ---- colour tables and font lookup ----
NameTable* ZI_NewColorTable();                                           // the eight standard colours
NameTable* ZI_GetColorTable(const void* object);
int ZI_LookupColor(const void* object, const char* name, ColorEntry** entry);
int ZI_RegisterColor(NameTable* table, ColorEntry** entry, const ColorEntry* color);
int ZI_DefineColor(const void* object, const char* name, const int32_t rgb[3]);
int ZI_ListColorNames(const void* object, char*** names, int32_t* count);
int ZI_CompareColorNames(const char* a, const char* b);                  // the sort order: <0, 0, >0
int ZI_FreeNameArray(char** names);
int ZI_GetGridColor(ZI_Window* window, ColorEntry** entry);
int ZI_GetFontIndex(const char* fontName, FontEntry** entry);            // no error code
// Takes every colour and pattern the object uses over into the tables (adding missing names).
int ZI_AdoptObjectColors(void* object, NameTable* colorTable, NameTable* patternTable);
int ZI_FindOrAddPattern(NameTable* table, PatternEntry** entry, const char* name, const PatternImage* pattern);
NameTable* ZI_BuildNamedPatterns();                                      // the 19 named fill patterns

// ---- object helpers ----
int ZI_SetObjectHighlight(void* object, int on, int notify);  // no error code
int ZI_CreatePolyline(void* container, const PolylineData* data, ZI_Object** polyline);
int ZI_CreateText(void* container, const TextData* data, ZI_Object** text);
int ZI_GetCellArrayData(ZI_Object* object, CellArrayData** data);
int ZI_GetTileArrayData(ZI_Object* object, TileArrayData** data);
