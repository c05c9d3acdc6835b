// Structured data records (APSATTR, TILE and BITONALTILE parameters) in both encodings: one
// member with its values, a member of type 1 holding that many nested records.
//
// As a parameter, a record is framed like a string: binary files put its byte count in front
// (one byte below 255, else 255 and 16-bit words whose top bit says that another part of the
// record follows), clear text puts the whole record inside one quoted string. Files written
// before the frame was known hold the members bare; those are still read.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cgmrt/rti/RTIP_Reader.h"

int RTIP_SdrTypeInfo(int32_t type, int32_t* group, int32_t* dataType)
{
    *dataType = -1;
    switch (type) {
    case 1: *group = CGM_SDR_RECORDS; return 0;
    case 2: *group = CGM_SDR_UNSIGNED; *dataType = CGM_DT_COLOUR_INDEX; return 0;
    case 3: *group = CGM_SDR_COLOURS; *dataType = CGM_DT_COLOUR; return 0;
    case 4: case 6: case 15: *group = CGM_SDR_SIGNED; *dataType = CGM_DT_INTEGER; return 0;
    case 5: *group = CGM_SDR_SIGNED; *dataType = CGM_DT_ENUM; return 0;
    case 8: *group = CGM_SDR_SIGNED; *dataType = CGM_DT_INT8; return 0;
    case 9: *group = CGM_SDR_SIGNED; *dataType = CGM_DT_INT16; return 0;
    case 10: *group = CGM_SDR_SIGNED; *dataType = CGM_DT_INT32; return 0;
    case 11: *group = CGM_SDR_SIGNED; *dataType = CGM_DT_INDEX; return 0;
    case 12: *group = CGM_SDR_REALS; return 0;
    case 13: case 14: *group = CGM_SDR_STRINGS; return 0;
    case 16: *group = CGM_SDR_VDCS; return 0;
    case 17: *group = CGM_SDR_UNSIGNED; *dataType = CGM_DT_COLOUR; return 0;
    case 18: *group = CGM_SDR_UNSIGNED; *dataType = CGM_DT_UINT8; return 0;
    case 19: *group = CGM_SDR_UNSIGNED; *dataType = CGM_DT_UINT32; return 0;
    case 20: case 21: case 22: *group = CGM_SDR_UNSIGNED; *dataType = CGM_DT_UINT16; return 0;
    default: return 1;
    }
}

namespace {

// Where a record is read from: binary parameters or a clear-text window.
struct SdrSource {
    CgmElementInfo* info;  // binary parameters (text == nullptr)
    const char* text;      // clear-text window
    int32_t* position;     // position in the window
    int32_t available;     // size of the window
    int32_t* endFlag;      // end flag of the window
    int32_t vdcIsReal;     // the file's VDC type
};

// Clear text: a soft separator, then an integer.
int _RTIP_SdrTextInteger(SdrSource& s, int32_t* value)
{
    int32_t q = *s.position;
    if (!RTIP_ReadSoftSeparator(s.text, &q, s.available, s.endFlag) ||
        !RTIP_ReadTextInteger(s.text, &q, s.available, value, s.endFlag))
        return RTIP_Fail(RTI_ERR_SDR_SYNTAX);
    *s.position = q;
    return 0;
}

int _RTIP_SdrInteger(SdrSource& s, int32_t dataType, int32_t* value)
{
    if (!s.text) return RTIP_ReadBinaryInteger(s.info, dataType, value);
    return _RTIP_SdrTextInteger(s, value);
}

// Copies values read into a vector into element data.
template <typename T>
int _RTIP_SdrStore(const std::vector<T>& values, void** out)
{
    void* at = RTIP_DataReserve(values.size() * sizeof(T));
    if (!at) return 1;
    if (!values.empty()) std::memcpy(at, values.data(), values.size() * sizeof(T));
    *out = at;
    return 0;
}

int _RTIP_SdrMember(SdrSource& s, CgmSdrNode* node, int32_t depth);

int _RTIP_SdrValues(SdrSource& s, CgmSdrNode* node, int32_t dataType, int32_t depth)
{
    const int32_t count = node->count;
    switch (node->group) {
    case CGM_SDR_RECORDS: {
        std::vector<CgmSdrNode> nested;
        for (int32_t i = 0; i < count; ++i) {
            CgmSdrNode child{};
            if (_RTIP_SdrMember(s, &child, depth + 1)) return 1;
            nested.push_back(child);
        }
        return _RTIP_SdrStore(nested, &node->values);
    }
    case CGM_SDR_SIGNED:
    case CGM_SDR_UNSIGNED: {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < count; ++i) {
            int32_t v = 0;
            if (_RTIP_SdrInteger(s, dataType, &v)) return 1;
            values.push_back(v);
        }
        return _RTIP_SdrStore(values, &node->values);
    }
    case CGM_SDR_COLOURS: {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) {
                int32_t v = 0;
                if (_RTIP_SdrInteger(s, CGM_DT_COLOUR, &v)) return 1;
                values.push_back(v);
            }
        return _RTIP_SdrStore(values, &node->values);
    }
    case CGM_SDR_REALS: {
        std::vector<double> values;
        for (int32_t i = 0; i < count; ++i) {
            double v = 0.0;
            if (!s.text) {
                if (RTIP_ReadBinaryReal(s.info, CGM_REAL_CURRENT, &v)) return 1;
            } else {
                int32_t q = *s.position;
                if (!RTIP_ReadSoftSeparator(s.text, &q, s.available, s.endFlag) ||
                    !RTIP_ReadTextReal(s.text, &q, s.available, &v, s.endFlag))
                    return RTIP_Fail(RTI_ERR_SDR_SYNTAX);
                *s.position = q;
            }
            values.push_back(v);
        }
        return _RTIP_SdrStore(values, &node->values);
    }
    case CGM_SDR_STRINGS: {
        std::vector<char*> values;
        std::vector<char> text;
        for (int32_t i = 0; i < count; ++i) {
            char* str = nullptr;
            if (!s.text) {
                if (RTIP_ReadBinaryString(s.info, &str, nullptr, 0)) return 1;
            } else {
                int32_t q = *s.position;
                if (!RTIP_ReadSoftSeparator(s.text, &q, s.available, s.endFlag) ||
                    !RTIP_ReadQuotedString(s.text, &q, s.available, &text, s.endFlag))
                    return RTIP_Fail(RTI_ERR_SDR_SYNTAX);
                *s.position = q;
                str = static_cast<char*>(RTIP_DataReserve(text.size()));
                if (!str) return 1;
                std::memcpy(str, text.data(), text.size());
            }
            values.push_back(str);
        }
        return _RTIP_SdrStore(values, &node->values);
    }
    case CGM_SDR_VDCS: {
        std::vector<CgmVdcValue> values;
        for (int32_t i = 0; i < count; ++i) {
            CgmVdcValue v{};
            if (!s.text) {
                if (RTIP_ReadBinaryVdc(s.info, s.vdcIsReal, &v)) return 1;
            } else {
                int32_t q = *s.position;
                if (!RTIP_ReadSoftSeparator(s.text, &q, s.available, s.endFlag) ||
                    !RTIP_ReadTextVdc(s.text, &q, s.available, s.vdcIsReal, &v, s.endFlag))
                    return RTIP_Fail(RTI_ERR_SDR_SYNTAX);
                *s.position = q;
            }
            values.push_back(v);
        }
        return _RTIP_SdrStore(values, &node->values);
    }
    default:
        return RTIP_Fail(RTI_ERR_SDR_TYPE);
    }
}

int _RTIP_SdrMember(SdrSource& s, CgmSdrNode* node, int32_t depth)
{
    // Records nest by their own data; a bound on the depth keeps a hostile file from
    // exhausting the stack.
    if (depth > RTIP_MAX_SDR_DEPTH) return RTIP_Fail(RTI_ERR_TOO_LARGE);
    int32_t type = 0;
    if (_RTIP_SdrInteger(s, CGM_DT_INDEX, &type)) return 1;
    int32_t group = 0;
    int32_t dataType = -1;
    if (RTIP_SdrTypeInfo(type, &group, &dataType)) return RTIP_Fail(RTI_ERR_SDR_TYPE);
    int32_t count = 0;
    if (_RTIP_SdrInteger(s, CGM_DT_INTEGER, &count)) return 1;
    if (count < 0) return RTIP_Fail(s.text ? RTI_ERR_SDR_SYNTAX : RTI_ERR_PARAMETERS);
    node->type = type;
    node->count = count;
    node->values = nullptr;
    if (count == 0) {
        node->group = CGM_SDR_SIGNED;
        return 0;
    }
    node->group = group;
    return _RTIP_SdrValues(s, node, dataType, depth);
}

}  // namespace

int RTIP_ReadSdr(CgmElementInfo* info, const char* text, int32_t* position, int32_t available, CgmSdrNode* node,
                 int32_t* endFlag)
{
    CgmParseFile* f = RTIP_CurrentFile();
    SdrSource s{info, text, position, available, endFlag, f && f->state.vdcType == CGM_VDC_REAL};
    *node = CgmSdrNode{};
    return _RTIP_SdrMember(s, node, 0);
}

namespace {

// The members of one framed record, read until its window is used up. One member is handed on
// as it stands; none or several become a member of type 1 that holds them, so that callers see
// one member either way.
int _RTIP_SdrMembers(SdrSource& s, const std::function<bool()>& more, CgmSdrNode* node)
{
    std::vector<CgmSdrNode> members;
    while (more()) {
        CgmSdrNode member{};
        if (_RTIP_SdrMember(s, &member, 1)) return 1;
        members.push_back(member);
    }
    if (members.size() == 1) {
        *node = members.front();
        return 0;
    }
    *node = CgmSdrNode{1, static_cast<int32_t>(members.size()), CGM_SDR_SIGNED, nullptr};
    if (members.empty()) return 0;
    node->group = CGM_SDR_RECORDS;
    return _RTIP_SdrStore(members, &node->values);
}

// Reads the metafile's bytes from a buffer of the caller's for a while: the value readers then
// decode a record that was gathered from its parts as if it stood in the file.
class _RTIP_BufferSwap {
public:
    _RTIP_BufferSwap(CgmParseFile* f, std::vector<uint8_t>& bytes) : f_(f), saved_(*f)
    {
        f->buffer = bytes.data();
        f->capacity = bytes.size();
        f->position = 0;
        f->end = bytes.size();
        f->bufferOffset = 0;
        f->unread = 0;
        f->streaming = 0;
    }
    ~_RTIP_BufferSwap()
    {
        f_->buffer = saved_.buffer;
        f_->capacity = saved_.capacity;
        f_->position = saved_.position;
        f_->end = saved_.end;
        f_->bufferOffset = saved_.bufferOffset;
        f_->unread = saved_.unread;
        f_->streaming = saved_.streaming;
    }
    _RTIP_BufferSwap(const _RTIP_BufferSwap&) = delete;
    _RTIP_BufferSwap& operator=(const _RTIP_BufferSwap&) = delete;

private:
    CgmParseFile* f_;
    CgmParseFile saved_;
};

// Binary: the frame of a record: its parts' byte counts and the bytes they hold, gathered across
// the element's partitions. consumed gets the parameter bytes the record takes with its counts.
int _RTIP_SdrFrame(CgmElementInfo* info, std::vector<uint8_t>* bytes, uint64_t* consumed, uint64_t room)
{
    int32_t first = 0;
    if (RTIP_ReadBinaryInteger(info, CGM_DT_UINT8, &first)) return 1;
    uint64_t used = 1;
    int32_t length = first;
    int32_t more = 0;
    do {
        if (first == 255) {
            int32_t word = 0;
            if (RTIP_ReadBinaryInteger(info, CGM_DT_UINT16, &word)) return 1;
            used += 2;
            length = word & 0x7FFF;
            more = (word & 0x8000) ? 1 : 0;
        }
        // A count past the element's end is no frame; nothing beyond the element is read.
        if (used + static_cast<uint64_t>(length) > room) return RTIP_Fail(RTI_ERR_PARAMETERS);
        for (int32_t i = 0; i < length; ++i) {
            int32_t byte = 0;
            if (RTIP_ReadBinaryInteger(info, CGM_DT_UINT8, &byte)) return 1;
            bytes->push_back(static_cast<uint8_t>(byte));
        }
        used += static_cast<uint64_t>(length);
    } while (more);
    *consumed = used;
    return 0;
}

// Binary: a framed record. Its members must fill the frame exactly. plausible tells whether the
// count fitted the element (and, where the record is the last parameter, ended it).
int _RTIP_SdrFramed(CgmElementInfo* info, uint64_t room, bool toEnd, CgmSdrNode* node, bool* plausible,
                    uint64_t* consumed)
{
    *plausible = false;
    std::vector<uint8_t> bytes;
    if (_RTIP_SdrFrame(info, &bytes, consumed, room)) return 1;
    if (toEnd && *consumed != room) return RTIP_Fail(RTI_ERR_PARAMETERS);
    *plausible = true;
    CgmParseFile* f = RTIP_CurrentFile();
    _RTIP_BufferSwap swap(f, bytes);
    CgmElementInfo window{info->element, 0, 0, static_cast<int32_t>(bytes.size()), info->userData};
    SdrSource s{&window, nullptr, nullptr, 0, nullptr, f->state.vdcType == CGM_VDC_REAL};
    return _RTIP_SdrMembers(s, [&window] { return window.bytesLeft > 0; }, node);
}

// Clear text: a record inside a quoted string.
int _RTIP_SdrQuoted(const char* text, int32_t* position, int32_t available, CgmSdrNode* node, int32_t* endFlag)
{
    std::vector<char> inner;
    int32_t q = *position;
    if (!RTIP_ReadQuotedString(text, &q, available, &inner, endFlag)) return RTIP_Fail(RTI_ERR_SDR_SYNTAX);
    // Blanks around the record let its first value and its last string be read like any other.
    std::string window = " ";
    window.append(inner.data());
    window.push_back(' ');
    const int32_t size = static_cast<int32_t>(window.size());
    int32_t p = 0;
    int32_t end = 0;
    CgmParseFile* f = RTIP_CurrentFile();
    SdrSource s{nullptr, window.c_str(), &p, size, &end, f && f->state.vdcType == CGM_VDC_REAL};
    auto more = [&] {
        int32_t look = p;
        int32_t lookEnd = 0;
        RTIP_SkipWhite(window.c_str(), &look, size, &lookEnd);
        return look < size;
    };
    if (_RTIP_SdrMembers(s, more, node)) return 1;
    *position = q;
    return 0;
}

}  // namespace

int RTIP_ReadSdrRecord(CgmElementInfo* info, const char* text, int32_t* position, int32_t available,
                       CgmSdrNode* node, int32_t* endFlag, int32_t toEnd)
{
    *node = CgmSdrNode{};
    if (text) {
        int32_t q = *position;
        int32_t end = 0;
        RTIP_ReadSoftSeparator(text, &q, available, &end);
        RTIP_SkipWhite(text, &q, available, &end);
        if (q < available && (text[q] == '\'' || text[q] == '"')) {
            if (_RTIP_SdrQuoted(text, &q, available, node, endFlag)) return 1;
            *position = q;
            return 0;
        }
        return RTIP_ReadSdr(info, text, position, available, node, endFlag);
    }
    // The framed form first; when its count does not fit the element, or its members do not
    // fill it, the bare form of older files.
    RtipMark mark;
    uint64_t room = 0;
    if (RTIP_MeasureParameters(info, &room) || RTIP_Tell(&mark)) return 1;
    const CgmElementInfo start = *info;
    bool framePlausible = false;
    uint64_t consumed = 0;
    const int32_t before = RTI_GetError();
    if (_RTIP_SdrFramed(info, room, toEnd != 0, node, &framePlausible, &consumed) == 0) {
        if (toEnd || consumed != 1) return 0;
        // An empty frame ahead of tile data is also how an older file's bare member without
        // values begins (a zero high byte of its type); such a member is taken as it was written.
        RtipMark after;
        const CgmElementInfo afterInfo = *info;
        if (RTIP_Tell(&after) || RTIP_Seek(&mark)) return 1;
        *info = start;
        CgmSdrNode bare{};
        if (RTIP_ReadSdr(info, nullptr, nullptr, 0, &bare, nullptr) == 0 && bare.count == 0) {
            *node = bare;
            return 0;
        }
        RTIP_SetError(before);
        *info = afterInfo;
        return RTIP_Seek(&after);
    }
    const int32_t framedError = RTI_GetError();
    if (RTIP_Seek(&mark)) return 1;
    *info = start;
    if (RTIP_ReadSdr(info, nullptr, nullptr, 0, node, nullptr) == 0) {
        RTIP_SetError(before);
        return 0;
    }
    // Both forms failed: a frame that matched the element tells the better reason.
    if (framePlausible) RTIP_SetError(framedError);
    return 1;
}
