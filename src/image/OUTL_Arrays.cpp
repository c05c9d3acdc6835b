// The growable point arrays of the outline tracer and their list.
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "image/OUTL_Outline.h"

// The next capacity of a full buffer: 50 more while it is small, half again once it is large,
// so that a long boundary is not copied once every 50 points.
static int32_t _OUTL_GrownCapacity(int32_t capacity)
{
    return capacity + std::max(OUTL_GROW_POINTS, capacity / 2);
}

// Grows buffer to hold one more point; false when no memory is left (buffer unchanged).
template <typename Point>
static bool _OUTL_MakeRoom(Point*& buffer, int32_t count, int32_t& capacity)
{
    if (count < capacity) return true;
    const int32_t grown = _OUTL_GrownCapacity(capacity);
    Point* larger = new (std::nothrow) Point[grown];
    if (!larger) return false;
    if (count > 0) std::memcpy(larger, buffer, sizeof(Point) * size_t(count));
    delete[] buffer;
    buffer = larger;
    capacity = grown;
    return true;
}

// A new empty array of either kind with a buffer of capacity points; null when memory fails.
template <typename Array>
static Array* _OUTL_NewArray(int32_t capacity)
{
    auto* array = new (std::nothrow) Array{};
    if (!array) return nullptr;
    array->points = new (std::nothrow) std::remove_pointer_t<decltype(array->points)>[size_t(capacity)];
    if (!array->points) {
        delete array;
        return nullptr;
    }
    array->capacity = capacity;
    return array;
}

int32_t OUTL_CreatePointArray(int32_t capacity, PointPairArray** out)
{
    *out = _OUTL_NewArray<PointPairArray>(capacity > 0 ? capacity : OUTL_GROW_POINTS);
    return *out ? IMG_OK : IMG_ERR_MEMORY;
}

int32_t OUTL_AppendPoint(PointPairArray* array, float x, float y)
{
    if (!_OUTL_MakeRoom(array->points, array->count, array->capacity)) return IMG_ERR_MEMORY;
    array->points[array->count++] = PointPair{x, y};
    return IMG_OK;
}

void OUTL_FreePointArray(PointPairArray* array)
{
    if (!array) return;
    delete[] array->points;
    delete array;
}

void OUTL_AppendPointArray(PointPairArrayList* list, PointPairArray* array)
{
    array->next = nullptr;
    array->previous = list->last;
    if (list->last)
        list->last->next = array;
    else
        list->first = array;
    list->last = array;
    ++list->count;
}

void OUTL_EmptyPointArrayList(PointPairArrayList* list)
{
    for (PointPairArray* array = list->first; array;) {
        PointPairArray* next = array->next;
        OUTL_FreePointArray(array);
        array = next;
    }
    *list = PointPairArrayList{};
}

int32_t OUTL_CreateContour(ContourPointArray** out)
{
    *out = _OUTL_NewArray<ContourPointArray>(OUTL_GROW_POINTS);
    return *out ? IMG_OK : IMG_ERR_MEMORY;
}

int32_t OUTL_AppendContourPoint(ContourPointArray* contour, int32_t x, int32_t y)
{
    if (!_OUTL_MakeRoom(contour->points, contour->count, contour->capacity)) return IMG_ERR_MEMORY;
    contour->points[contour->count++] = GeoIntPoint{x, y};
    return IMG_OK;
}

void OUTL_FreeContour(ContourPointArray* contour)
{
    if (!contour) return;
    delete[] contour->points;
    delete contour;
}

void OUTL_FreeContourChain(ContourPointArray* first)
{
    while (first) {
        ContourPointArray* next = first->next;
        OUTL_FreeContour(first);
        first = next;
    }
}
