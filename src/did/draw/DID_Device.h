// The drawing device: the device-independent state of one window's drawing (transforms, clip
// rectangles, colours, pattern cache, current target) and the table of driver operations through
// which it reaches the real output. Also the layer's start-up, its allocator and its trig table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "did/draw/DID_Types.h"
#include "did/draw/DID_ImageTypes.h"

struct DidDevice;
struct DidPatternCache;
struct DidPixmap;  // a pixmap of the driver; only the driver knows its insides
struct ArcData;
struct PolylineData;
struct PolymarkerData;
struct TextData;
struct LineAttributes;
struct FillAttributes;
struct ColorEntry;

// The driver operations, in slot order 0 to 43. Every slot takes the device first and answers
// 1 for success, 0 for failure. An empty slot (null) makes the calling operation do nothing.
struct DidDriverSlots {
    int (*CreatePixmap)(DidDevice*, float x1, float y1, float x2, float y2, DidPixmap** out);  // 0
    int (*CompositePixmaps)(DidDevice*, DidPixmap* background, DidPixmap* object, DidPixmap* objectMask,
                            DidPixmap* second, DidPixmap* secondMask, int word, float dx, float dy);  // 1
    int (*DrawArc)(DidDevice*, const ArcData* arc, int flag);                        // 2 (world)
    int (*DrawExtentBox)(DidDevice*, const DidRect* extent);                         // 3 (world)
    int (*DrawPointMarks)(DidDevice*, const float* points, int count);               // 4 (world pairs)
    int (*FreeCellData)(DidDevice*, void* cellData);                                 // 5 stored in tiles
    int (*CopyCellData)(DidDevice*, void* cellData, void** copyOut);                 // 6 stored in tiles
    int (*Erase)(DidDevice*);                                                        // 7
    int (*ReleaseObjects)(DidDevice*);                                               // 8
    int (*EndOffscreen)(DidDevice*);                                                 // 9
    int (*BeginOffscreen)(DidDevice*, DidPair corner1, DidPair corner2, float resolution,
                          float width, float height);                                // 10
    int (*FreePixmap)(DidDevice*, DidPixmap* pixmap);                                // 11
    int (*Close)(DidDevice*);                                                        // 12
    int (*ReleaseDCs)(DidDevice*);                                                   // 13
    int (*ClearRect)(DidDevice*, DidPair corner1, DidPair corner2);                  // 14 (device)
    int (*Flush)(DidDevice*);                                                        // 15
    int (*Slot16)(DidDevice*);                                                       // 16 unused
    int (*GetPalette)(DidDevice*, void** paletteOut);                                // 17
    int (*RealizePalette)(DidDevice*);                                               // 18 driver-internal
    int (*FillCells)(DidDevice*, RasterImage* image, float originX, float originY, const float* xs1,
                     const float* ys1, const float* xs2, const float* ys2, int red, int green, int blue,
                     int colourGiven);                                               // 19 (device)
    int (*DrawPolygonSet)(DidDevice*, const PolylineData* polyline, int flag);       // 20 (world)
    int (*FillPolygon)(DidDevice*, const DidPoint* points, int count, int kind, int interiorStyle,
                       int edgeVisible, int flag);                                   // 21 (world)
    int (*DrawMarkers)(DidDevice*, const PolymarkerData* markers, float sizeFactor, int flag);  // 22
    int (*CanDrawImageClass)(DidDevice*, int imageClass);                            // 23 (1 bitonal)
    int (*DrawTileArray)(DidDevice*, RasterImage* tileImage, float x1, float y1, float x2, float y2,
                         void** cellDataSlot, RasterImage** imageSlot, ColorEntry* foreground,
                         int drawingMode, int displayMode, int flag);                // 24 (device)
    int (*Slot25)(DidDevice*);                                                       // 25 unused
    int (*SetBackground)(DidDevice*, int red, int green, int blue, int flag);        // 26
    int (*ClipRect)(DidDevice*, float x1, float y1, float x2, float y2);             // 27 (device)
    int (*ClipRects)(DidDevice*, const DidRect* rects, int count);                   // 28 (device)
    int (*AttachDC)(DidDevice*, void* dc, int mode);                                 // 29
    int (*SelectTarget)(DidDevice*, void* handle, int kind);                         // 30
    int (*SetWindow)(DidDevice*, void* window, void* dc, int makeCurrent);           // 31
    int (*SetPenRGB)(DidDevice*, const ColorEntry* colour, int zero);                // 32
    int (*SetPenColor)(DidDevice*, const ColorEntry* colour);                        // 33
    int (*SetFillAttributes)(DidDevice*, const LineAttributes* line, const FillAttributes* fill,
                             int drawingMode, DidPixmap* pattern);                   // 34
    int (*CreateMemoryDC)(DidDevice*);                                               // 35
    int (*DrawStrokeText)(DidDevice*, const TextData* text, void* font, const DidMatrix* textMatrix,
                          DidPair origin, int flag);                                 // 36 (world)
    int (*DeletePalette)(DidDevice*);                                                // 37 not called here
    int (*CopyOffscreen)(DidDevice*, DidDevice* target, DidPair point, float width, float height);  // 38
    int (*Slot39)(DidDevice*);                                                       // 39 unused
    int (*DeviceColorMap)(DidDevice*);                                               // 40
    int (*DrawImage)(DidDevice*, RasterImage* image, void* options, int srcX, int srcY, int width,
                     int height, int destX, int destY);                              // 41
    int (*ReadPixels)(DidDevice*, const DidRect* worldRect, int word, RasterImage** imageOut);  // 42
    int (*GetTransform)(DidDevice*, DidMatrix* matrixOut);                           // 43
};

// Number of clip rectangles a drawing state holds.
constexpr int DID_MAX_CLIPS = 10;

// Which current matrix is in force.
enum DidMatrixSelector : int32_t { DID_MATRIX_WINDOW = 0, DID_MATRIX_OFFSCREEN = 1 };

// Which clip list the visibility test uses.
enum DidClipSelector : int32_t {
    DID_CLIPS_WINDOW_WORLD = 0,
    DID_CLIPS_WINDOW_SEGMENT = 1,
    DID_CLIPS_OFFSCREEN_WORLD = 2,
    DID_CLIPS_OFFSCREEN_SEGMENT = 3,
};

// One drawing device per window.
struct DidDevice {
    uint32_t imageFlags;               // bit 0: enhance cell-array images and tiles
    DidDriverSlots slots;              // the 44 driver operations; empty at creation
    int32_t targetKind;                // DidTargetKind; 1 also marks off-screen drawing under way
    int32_t targetWidth, targetHeight; // pixel size of the current target
    void* targetHandle;                // the pixmap or bitmap that is the current target
    int32_t currentMatrix;             // DidMatrixSelector
    DidMatrix windowMatrix;            // world (or segment) to window pixels
    DidMatrix offscreenMatrix;         // the same for off-screen drawing
    DidMatrix inverseMatrix;           // inverse of the window matrix
    DidMatrix windowBaseMatrix;        // window matrix of the world window alone
    DidMatrix offscreenBaseMatrix;     // the same for off-screen drawing
    DidRect windowWorldClips[DID_MAX_CLIPS];      // window clips, world coordinates
    DidRect windowSegmentClips[DID_MAX_CLIPS];    // window clips in the segment's coordinates
    DidRect offscreenWorldClips[DID_MAX_CLIPS];   // off-screen clips, world coordinates
    DidRect offscreenSegmentClips[DID_MAX_CLIPS]; // off-screen clips in segment coordinates
    int32_t activeClips;               // DidClipSelector
    int32_t activeClipCount;           // 1 to 10
    int32_t showExtents;               // draw each primitive's extent box too
    void* driverRecord;                // the driver's own record, owned by the driver
    int32_t colorOverride;             // 1: pens, brushes, cells and bitonal images take the override colour
    int32_t overrideColor[3];          // red, green, blue 0 to 255
    int32_t backgroundColor[3];        // red, green, blue of the background
    int32_t thinLines;                 // read by the driver's pen selection
    float worldWindowWidth;            // width in world units of what the window shows
    float worldWindowCentre[2];        // world point shown in the middle of the window
    float deviceWidth, deviceHeight;   // window size in pixels
    DidPatternCache* patternCache;     // rendered fill patterns
    int32_t depth;                     // bits per pixel of the device's images (1 or 8)
    int32_t bitonalOption;             // conversion option for images on a 1-bit device
    ColorMap* deviceColorMap;          // the device's colour map for 8-bit images
    int32_t colorMapOwnedByDriver;     // 1: the driver made the colour map and destroys it
};

// One entry of the layer's single-precision cosine/sine table.
struct DidCosSin {
    float cos;  // cosine of k degrees
    float sin;  // sine of k degrees
};

// {cos k°, sin k°} for k = 0..359, built by DID_InitTables; read by the driver's arc drawing.
extern DidCosSin DidCosSinTable[360];

// Allocation hook: a size in, memory or null out.
using DidAllocHook = void* (*)(size_t size);
// Release hook: memory in.
using DidReleaseHook = void (*)(void* memory);

// Builds the trig table and keeps the two allocation hooks (null: the standard allocator). Answers 1.
int DID_InitTables(DidAllocHook allocHook, DidReleaseHook releaseHook);
// Run at shut-down; nothing to release. Answers 1.
int DID_Shutdown();
// Makes a device with its values at creation and a pattern cache of 50 entries; 1, or 0 (4000).
int DID_CreateDevice(DidDevice** deviceOut);
// Frees the pattern cache, the colour map unless the driver owns it, closes the driver, frees the record.
int DID_DestroyDevice(DidDevice* device);
// Zero-filled memory (hook or standard allocator); null with 4000. File and line are not used.
void* DID_Alloc(size_t size, const char* sourceFile, int line);
// Releases memory from DID_Alloc; null is ignored.
void DID_Free(void* memory, const char* sourceFile, int line);
// Duplicates a text with DID_Alloc; null in gives null out; null with 4000 on failure.
char* DID_StrDup(const char* text);
