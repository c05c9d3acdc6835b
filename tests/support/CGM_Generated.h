// Drawings of any size for tests that must see real sizes: polylines in eight colours, written
// element by element from ISO 8632 (part 3 for the binary encoding, part 4 for clear text), with
// a fixed pseudo-random walk so that every run writes the same bytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace generated {

// One binary element: the header word (long form for 31 bytes or more), the parameters, a pad
// byte to an even length.
inline void BinaryElement(std::string& out, int elementClass, int id, const std::string& params)
{
    const auto word = [&](unsigned value) {
        out += char((value >> 8) & 0xFF);
        out += char(value & 0xFF);
    };
    const unsigned head = unsigned(elementClass << 12) | unsigned(id << 5);
    if (params.size() < 31) {
        word(head | unsigned(params.size()));
    } else {
        word(head | 31u);
        word(unsigned(params.size()));   // at most 32767 here: one partition
    }
    out += params;
    if (params.size() & 1) out += '\0';
}

inline std::string Int16(int value)
{
    return std::string{char((value >> 8) & 0xFF), char(value & 0xFF)};
}

inline std::string Text(const std::string& text) { return char(text.size()) + text; }

// The walk of the polylines: points inside 0..32767, 16 a line.
struct Walk {
    uint32_t state = 12345;
    int Next(int spread)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % uint32_t(2 * spread + 1)) - spread;
    }
    int Clamp(int v) { return v < 0 ? 0 : v > 32767 ? 32767 : v; }
};

// A binary drawing of one picture and about bytes bytes (at least a few hundred).
inline std::string BinaryDrawing(size_t bytes)
{
    std::string out;
    BinaryElement(out, 0, 1, Text("generated"));                                  // BEGIN METAFILE
    BinaryElement(out, 1, 1, Int16(1));                                           // METAFILE VERSION 1
    BinaryElement(out, 1, 11, Int16(1) + Int16(-1) + Int16(1));                   // ELEMENT LIST drawing set
    BinaryElement(out, 0, 3, Text("picture 1"));                                  // BEGIN PICTURE
    BinaryElement(out, 2, 6, Int16(0) + Int16(0) + Int16(32767) + Int16(32767));  // VDC EXTENT
    std::string colours;
    colours += char(1);
    const unsigned char table[8][3] = {{255, 0, 0}, {0, 160, 0},   {0, 0, 255},  {200, 120, 0},
                                       {128, 0, 128}, {0, 128, 128}, {90, 90, 90}, {0, 0, 0}};
    for (const auto& c : table) colours += std::string{char(c[0]), char(c[1]), char(c[2])};
    BinaryElement(out, 5, 34, colours);                                           // COLOUR TABLE from 1
    BinaryElement(out, 0, 4, "");                                                 // BEGIN PICTURE BODY
    Walk walk;
    for (int line = 0; out.size() + 8 < bytes; ++line) {
        if (line % 4 == 0) BinaryElement(out, 5, 4, std::string(1, char(1 + (line / 4) % 8)));  // LINE COLOUR
        int x = 2000 + int((line * 7919LL) % 28000), y = 2000 + int((line * 104729LL) % 28000);
        std::string points;
        for (int i = 0; i < 16; ++i) {
            x = walk.Clamp(x + walk.Next(400));
            y = walk.Clamp(y + walk.Next(400));
            points += Int16(x) + Int16(y);
        }
        BinaryElement(out, 4, 1, points);                                         // POLYLINE
    }
    BinaryElement(out, 0, 5, "");                                                 // END PICTURE
    BinaryElement(out, 0, 2, "");                                                 // END METAFILE
    return out;
}

// The same kind of drawing in the clear-text encoding.
inline std::string ClearTextDrawing(size_t bytes)
{
    std::string out = "BEGMF 'generated';\nMFVERSION 1;\nMFELEMLIST 'DRAWINGSET';\nBEGPIC 'picture 1';\n"
                      "VDCEXT (0,0) (32767,32767);\n"
                      "COLRTABLE 1 255 0 0 0 160 0 0 0 255 200 120 0 128 0 128 0 128 128 90 90 90 0 0 0;\n"
                      "BEGPICBODY;\n";
    Walk walk;
    for (int line = 0; out.size() + 24 < bytes; ++line) {
        if (line % 4 == 0) out += "LINECOLR " + std::to_string(1 + (line / 4) % 8) + ";\n";
        int x = 2000 + int((line * 7919LL) % 28000), y = 2000 + int((line * 104729LL) % 28000);
        out += "LINE";
        for (int i = 0; i < 16; ++i) {
            x = walk.Clamp(x + walk.Next(400));
            y = walk.Clamp(y + walk.Next(400));
            out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
        out += ";\n";
    }
    out += "ENDPIC;\nENDMF;\n";
    return out;
}

inline void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace generated
