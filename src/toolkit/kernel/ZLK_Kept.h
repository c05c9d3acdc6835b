// What a load reads and does not turn into objects, kept with the sheet's picture descriptor so
// that a save writes it back where it stood: application structures of types the system does not
// know, with their attributes; POLYBEZIER curves; and every other element the load passes over,
// as its bytes in the file's encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cgmrt/CGM_Types.h"

struct PictureDescriptor;

enum ZLK_KeptKind : int32_t {
    ZLK_KEPT_BYTES = 0,       // an element passed over, as its bytes
    ZLK_KEPT_POLYBEZIER = 1,  // a POLYBEZIER, its points in sheet units
    ZLK_KEPT_BEGAPS = 2,      // BEGIN APPLICATION STRUCTURE of an unknown type
    ZLK_KEPT_APSATTR = 3,     // one of its attributes
    ZLK_KEPT_BEGAPSBODY = 4,  // the start of its body
    ZLK_KEPT_ENDAPS = 5       // its end
};

// Where in the metafile an element stood.
enum ZLK_KeptPlace : int32_t {
    ZLK_KEPT_IN_BODY = 0,                // a picture body
    ZLK_KEPT_IN_PICTURE_DESCRIPTOR = 1,  // between BEGIN PICTURE and BEGIN PICTURE BODY
    ZLK_KEPT_OUTSIDE_PICTURE = 2         // the metafile descriptor: no save places it
};

// One member of a structured data record, owned; VDC values in sheet units.
struct ZLK_KeptRecord {
    int32_t type = 0;                     // SDR data type
    int32_t group = CGM_SDR_SIGNED;       // CgmSdrGroup of the values
    std::vector<int32_t> words;           // signed, unsigned (as their bits) and colours (three each)
    std::vector<double> numbers;          // reals, or VDC values in sheet units
    std::vector<std::string> texts;       // strings
    std::vector<ZLK_KeptRecord> members;  // nested members
};

struct ZLK_KeptElement {
    ZLK_KeptKind kind = ZLK_KEPT_BYTES;
    int32_t element = -1;                // element number; -1 one of no known number
    ZLK_KeptPlace place = ZLK_KEPT_IN_BODY;
    int32_t anchor = 0;                  // objects of the sheet's list in front of it when it was read
    // ZLK_KEPT_BYTES
    int32_t encoding = 0;                // the encoding of the bytes
    std::vector<uint8_t> bytes;
    CgmDecodingState state{};            // the precisions its values are written in
    // ZLK_KEPT_POLYBEZIER
    int32_t continuity = 1;
    std::vector<double> points;          // x, y pairs in sheet units
    // structures: BEGAPS identifier and type, APSATTR name and record
    std::string identifier;
    std::string type;
    int32_t inheritance = 0;
    ZLK_KeptRecord record;
};

struct ZLK_KeptElements {
    std::vector<ZLK_KeptElement> elements;  // in the order the file held them
};

// The descriptor's list, made on first use; null without a descriptor or memory.
ZLK_KeptElements* ZLK_Kept(PictureDescriptor* descriptor);
// Frees the descriptor's list.
void ZLK_FreeKept(PictureDescriptor* descriptor);
// The keyword that names an element's kind in what a save tells ("POLYBEZIER", "BEGAPS").
const char* ZLK_KeptKeyword(const ZLK_KeptElement& element);
// Whether the bytes of a passed-over element hold VDC values (coordinates or VDC sizes), which a
// save with its own VDC extent cannot copy. Unknown elements count as holding them.
bool ZLK_KeptHoldsVdc(const ZLK_KeptElement& element);
// Copies the kept elements of one descriptor to the end of another's, their anchors moved on by
// offset and their coordinates through (x, y) -> (scale x + ox, scale y + oy), as a composition
// moves a sheet's objects; false when memory runs out.
bool ZLK_AppendKept(PictureDescriptor* to, PictureDescriptor* from, int32_t offset, float scale = 1.0f,
                    float ox = 0.0f, float oy = 0.0f);
