// Defaults, creation and release of the picture descriptor.
#include "toolkit/kernel/ZLK_Picture.h"

#include <cstdlib>
#include <cstring>

#include "did/draw/DID_ColorTable.h"
#include "toolkit/kernel/ZLK_Kept.h"
#include "toolkit/ZI_Types.h"

// The sheet's entry of a standard colour, or null.
static ColorEntry* _ZLK_SheetColor(ZI_Sheet* sheet, const char* name)
{
    ColorEntry* entry = nullptr;
    if (sheet && sheet->colorTable) DID_FindColorByName(sheet->colorTable, name, &entry);
    return entry;
}

// Frees the font list and the colour table of a descriptor.
static void _ZLK_FreeParts(PictureDescriptor* descriptor)
{
    if (descriptor->fontList) {
        for (char** name = descriptor->fontList; *name; ++name) std::free(*name);
        std::free(descriptor->fontList);
        descriptor->fontList = nullptr;
    }
    std::free(descriptor->colorTable);
    descriptor->colorTable = nullptr;
    ZLK_FreeKept(descriptor);
}

int ZLK_ResetPictureDescriptor(PictureDescriptor* descriptor, ZI_Sheet* sheet)
{
    if (!descriptor) return 0;
    _ZLK_FreeParts(descriptor);
    std::memset(descriptor, 0, sizeof *descriptor);
    PictureDescriptor& d = *descriptor;
    d.integerPrecision[0] = -32767;
    d.integerPrecision[1] = 32767;
    d.realPrecision[1] = 1.0f;
    d.realDigits = 4;
    d.indexPrecision[1] = 127;
    d.colorPrecision = 255;
    d.colorIndexPrecision = 127;
    d.maximumColorIndex = 63;
    d.colorScale = 1.0f;
    d.metricScaleFactor = 1.0f;
    d.lineWidthMode = d.markerSizeMode = d.edgeWidthMode = 1;
    d.vdcExtent[2] = d.vdcExtent[3] = 32767.0f;
    d.clipRectangle[2] = d.clipRectangle[3] = 32767.0f;
    d.backgroundColor = d.auxiliaryColor = _ZLK_SheetColor(sheet, "white");
    ColorEntry* black = _ZLK_SheetColor(sheet, "black");
    d.lineColor = d.markerColor = d.textColor = d.fillColor = d.edgeColor = black;
    d.transparency = 1;
    d.lineType = 1;
    d.lineWidth = 1.0f;
    d.markerType = 3;
    d.markerSize = 1.0f;
    d.textPrecision = 3;
    d.characterExpansion = 1.0f;
    d.characterHeight = 0.25f;
    d.characterOrientation[1] = 1.0f;
    d.characterOrientation[2] = 1.0f;
    d.interiorStyle = 1;
    d.hatchIndex = d.patternIndex = 1;
    d.edgeType = 1;
    d.edgeWidth = 1.0f;
    d.patternSize[1] = 1.0f;
    d.patternSize[2] = 1.0f;
    d.restrictedTextType = 1;

    d.fontList = static_cast<char**>(std::calloc(2, sizeof(char*)));
    if (d.fontList) d.fontList[0] = strdup("SWISS");
    d.colorTableCapacity = ZLK_DEFAULT_COLOR_CAPACITY;
    d.colorTable = static_cast<ZLK_ColorTriple*>(std::calloc(ZLK_DEFAULT_COLOR_CAPACITY, sizeof(ZLK_ColorTriple)));
    if (!d.fontList || !d.fontList[0] || !d.colorTable) {
        _ZLK_FreeParts(descriptor);
        return 0;
    }
    // Entry 0 white; entries from 1 cycle black, red, green, blue, cyan, magenta, yellow.
    static const ZLK_ColorTriple cycle[7] = {{255, 255, 0}, {0, 0, 0},     {255, 0, 0},  {0, 255, 0},
                                             {0, 0, 255},   {0, 255, 255}, {255, 0, 255}};
    d.colorTable[0] = {255, 255, 255};
    for (int i = 1; i < ZLK_DEFAULT_COLOR_CAPACITY; ++i) d.colorTable[i] = cycle[i % 7];
    return 1;
}

int ZLK_NewPictureDescriptor(ZI_Sheet* sheet)
{
    if (!sheet) return 0;
    if (!sheet->pictureDescriptor) {
        sheet->pictureDescriptor = static_cast<PictureDescriptor*>(std::calloc(1, sizeof(PictureDescriptor)));
        if (!sheet->pictureDescriptor) return 0;
    }
    return ZLK_ResetPictureDescriptor(sheet->pictureDescriptor, sheet);
}

void ZLK_FreePictureDescriptor(PictureDescriptor* descriptor)
{
    if (!descriptor) return;
    _ZLK_FreeParts(descriptor);
    std::free(descriptor);
}
