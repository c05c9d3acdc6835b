// Deleting objects of a window as one undo step, with the repaint of the area they covered.
#include "zc/select/ZC_Select.h"

#include <unordered_set>
#include <vector>

#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Undo.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/views/ZC_Views.h"

static constexpr float _ZC_DELETE_MARGIN_PIXELS = 6.0f;  // lines drawn wide reach beyond the extent

// The objects once each, in their order: a second destruction of the same record would find
// it freed.
static std::vector<ZI_Object*> _ZC_Distinct(int count, ZI_Object** objects) {
    std::vector<ZI_Object*> distinct;
    std::unordered_set<ZI_Object*> seen;
    for (int i = 0; objects && i < count; ++i)
        if (objects[i] && seen.insert(objects[i]).second) distinct.push_back(objects[i]);
    return distinct;
}

// The ungrouping records of the objects' sheets forget the objects.
static void _ZC_ForgetUngrouped(const std::vector<ZI_Object*>& objects) {
    std::unordered_set<ZC_SheetRecord*> records;
    for (ZI_Object* object : objects) {
        ZI_Sheet* sheet = nullptr;
        if (ZI_GetObjectSheet(object, &sheet) != ZI_OK) continue;
        if (ZC_SheetRecord* record = ZC_GetSheetRecord(sheet)) records.insert(record);
    }
    if (records.empty()) return;
    const std::unordered_set<ZI_Object*> doomed(objects.begin(), objects.end());
    for (ZC_SheetRecord* record : records)
        for (ZI_Object*& entry : record->ungrouped)
            if (doomed.count(entry)) entry = nullptr;
}

int ZC_DeleteObjects(ZI_Window* window, int count, ZI_Object** objects) {
    const std::vector<ZI_Object*> doomed = _ZC_Distinct(count, objects);
    float margin = 0.0f;
    ZC_DeviceToUnitsLength(window, ZC_UNITS_WORLD, &margin, _ZC_DELETE_MARGIN_PIXELS);
    DidPair areaMinimum{}, areaMaximum{};
    bool hasArea = false;
    for (size_t i = 0; i < doomed.size(); ++i) {
        DidPair minimum{}, maximum{};
        if (ZI_GetObjectExtent(doomed[i], &minimum, &maximum) == ZI_OK) {
            minimum = DidPair{minimum.x - margin, minimum.y - margin};
            maximum = DidPair{maximum.x + margin, maximum.y + margin};
            if (hasArea) ZC_UnionRect(&areaMinimum, &areaMaximum, minimum, maximum);
            else areaMinimum = minimum, areaMaximum = maximum;
            hasArea = true;
        }
        ZC_RecordUndo(doomed[i], ZI_UNDO_DELETED, i == 0 ? ZC_UNDO_FIRST : ZC_UNDO_MORE);
        ZC_MarkSheetModified(doomed[i]);
    }
    _ZC_ForgetUngrouped(doomed);
    for (ZI_Object* object : doomed) ZI_DestroyObject(object);
    if (hasArea) ZC_InvalidateArea(window, 1, &areaMinimum, &areaMaximum);
    else ZC_UpdateScrollBars(window, 1, 1);
    return 1;
}
