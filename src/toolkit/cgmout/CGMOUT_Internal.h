// The state of one save and the steps that the metafile part and the object part of the sheet
// writer share. Not part of the interface.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "toolkit/kernel/ZLK_Picture.h"

// The last value of an attribute element written in the current picture.
struct CgmAttributeCache {
    int32_t lineType = 0;
    CgmWidthParams lineWidth{};
    bool lineWidthSet = false;
    CgmColour lineColour{};
    bool lineColourSet = false;
    int32_t edgeType = 0;
    CgmWidthParams edgeWidth{};
    bool edgeWidthSet = false;
    CgmColour edgeColour{};
    bool edgeColourSet = false;
    int32_t edgeVisibility = 2;
    int32_t interiorStyle = -1;
    CgmColour fillColour{};
    bool fillColourSet = false;
    int32_t hatchIndex = -1;
    const PatternEntry* pattern = nullptr;
    CgmPoint referencePoint{};
    bool referenceSet = false;
    CgmPoint patternSize[2]{};
    bool patternSizeSet = false;
    int32_t markerType = 0;
    CgmWidthParams markerSize{};
    bool markerSizeSet = false;
    CgmColour markerColour{};
    bool markerColourSet = false;
    CgmColour textColour{};
    bool textColourSet = false;
    int32_t fontIndex = 0;
    CgmPoint orientation[2]{};
    bool orientationSet = false;
    int32_t horizontalAlignment = -1;
    int32_t verticalAlignment = -1;
    double continuousHorizontal = 0.0;
    double continuousVertical = 0.0;
    int32_t textPath = 4;
    int32_t textPrecision = 0;
    double expansion = 0.0;
    bool expansionSet = false;
    CgmVdcValue height{};
    bool heightSet = false;
    int32_t transparency = -1;
};

// One save: options, scale, the index maps and the counters of generated identifiers.
struct CgmWriterState {
    CgmSaveOptions options{};
    bool structures = false;  // application structures are written (version 4)
    bool binary = true;
    bool wide = false;        // 32-bit integers and 64-bit floating reals for this file
    bool needsWide = false;   // a value did not fit the narrow precisions: write the file again wide
    bool overflow = false;    // a coordinate beyond every VDC integer: the save fails
    ZI_Sheet* sheet = nullptr;
    PictureDescriptor* descriptor = nullptr;
    int32_t vdcType = 0;
    bool direct = false;
    double s = 1.0;           // sheet units per VDC unit
    double k = 1.0;           // VDC units per sheet unit
    CgmPoint vdcExtent[2]{};
    std::vector<std::pair<FontEntry*, int32_t>> fonts;
    std::vector<std::pair<const ColorEntry*, int32_t>> colours;
    std::vector<int32_t> colourTable;  // red, green, blue per index from 0
    std::vector<std::pair<const PatternEntry*, int32_t>> patterns;
    int32_t nextPattern = 1;
    ZI_Group* currentGroup = nullptr;
    std::vector<ZI_Group*> definedGroups;
    int32_t calloutCount = 0;
    int32_t textBlockCount = 0;
    int32_t polygonCount = 0;
    CgmAttributeCache cache;
    bool wholeSheet = false;  // the sheet's whole list is written: so is what its load kept
    size_t keptNext = 0;      // the next kept element of the body to consider
    int keptDepth = 0;        // kept application structures open
};

// What the sheet writer keeps between saves: only the failure a test may arm
// (CGMOUT_InjectFailure), which no save of a program that is no test ever meets.
struct CgmoutModuleState {
    int32_t failAt = 0;   // the injected failure's element number from arming, 0 none
    int32_t counted = 0;  // elements counted since arming
};
CgmoutModuleState& _CGMOUT_Module();

// Counts one writer element's result against the injected failure; true when it succeeded.
bool _CGMOUT_Ok(int result);

// ---- conversions (k applied) ----
// A coordinate as a VDC value: integers rounded to the nearest, halves toward zero.
CgmVdcValue _CGMOUT_Coordinate(CgmWriterState& w, double value);
// A point (x, y) times k.
CgmPoint _CGMOUT_Point(CgmWriterState& w, double x, double y);
// A width or size: as a coordinate, but a result of 0 becomes 1 (integer) or k (real).
CgmVdcValue _CGMOUT_Length(CgmWriterState& w, double value);
// A width as a VDC value without k (0 becomes 1 or k).
CgmVdcValue _CGMOUT_FixedLength(CgmWriterState& w, double value);
// A value as a VDC value without k.
CgmVdcValue _CGMOUT_Vdc(CgmWriterState& w, double value);
// Notes a real that a 16.16 fixed-point real cannot hold; exact asks that it be held exactly.
void _CGMOUT_CheckReal(CgmWriterState& w, double value, bool exact);
// Notes an integer beyond 16 bits.
void _CGMOUT_CheckInteger(CgmWriterState& w, int64_t value);
// Notes VDC values of a converted point list beyond the default VDC precisions.
void _CGMOUT_CheckPoints(CgmWriterState& w, const CgmPoint* points, int32_t count);
// A colour entry as the picture's colour (index or RGB); false when it has no index.
bool _CGMOUT_Colour(CgmWriterState& w, const ColorEntry* entry, CgmColour* colour);

// ---- application structures ----
int _CGMOUT_BeginStructure(const char* identifier, const char* type);
int _CGMOUT_AttrText(CgmWriterState& w, const char* name, const char* text);
int _CGMOUT_AttrInts(CgmWriterState& w, const char* name, const int32_t* values, int32_t count);
int _CGMOUT_AttrReals(CgmWriterState& w, const char* name, const double* values, int32_t count, bool exact);
int _CGMOUT_AttrVdcs(CgmWriterState& w, const char* name, const CgmVdcValue* values, int32_t count);
int _CGMOUT_AttrTexts(CgmWriterState& w, const char* name, const char* const* texts, int32_t count);
int _CGMOUT_Body();                   // BEGAPSBODY
int _CGMOUT_End();                    // ENDAPS
int _CGMOUT_ApplData(int32_t identifier, const char* text);
std::string _CGMOUT_Cut(const char* text);  // a model text cut to 2047 characters ("" for null)

// ---- what the load kept (CGMOUT_Kept.cpp) ----
// The kept elements of the metafile descriptor, after the writer's own.
int _CGMOUT_WriteKeptMetafilePart(CgmWriterState& w);
// The kept elements of the picture descriptor part, before BEGIN PICTURE BODY.
int _CGMOUT_WriteKeptDescriptorPart(CgmWriterState& w);
// The kept elements of the body that stood in front of object number before of the list; with
// before -1 all that are left, and the kept structures still open are closed.
int _CGMOUT_WriteKeptBody(CgmWriterState& w, int64_t before);

// ---- objects (the object part) ----
// Writes one object with its group bookkeeping; 0 or 1.
int _CGMOUT_WriteObject(CgmWriterState& w, ZI_Object* object);
// Resets the attribute caches and the picture's group and pattern records at a new picture.
void _CGMOUT_ResetPicture(CgmWriterState& w);
// The picture's own colour table again (after a cell array or a tile array changed it).
int _CGMOUT_RewriteColourTable(CgmWriterState& w);
