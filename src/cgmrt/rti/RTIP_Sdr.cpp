// Structured data records (APSATTR, TILE and BITONALTILE parameters) in both encodings: one
// member with its values, a member of type 1 holding that many nested records.
#include <cstring>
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

int _RTIP_SdrFail(int32_t code)
{
    RTIP_SetError(code);
    return 1;
}

// Clear text: a soft separator, then an integer.
int _RTIP_SdrTextInteger(SdrSource& s, int32_t* value)
{
    int32_t q = *s.position;
    if (!RTIP_ReadSoftSeparator(s.text, &q, s.available, s.endFlag) ||
        !RTIP_ReadTextInteger(s.text, &q, s.available, value, s.endFlag))
        return _RTIP_SdrFail(RTI_ERR_SDR_SYNTAX);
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
                    return _RTIP_SdrFail(RTI_ERR_SDR_SYNTAX);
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
                    return _RTIP_SdrFail(RTI_ERR_SDR_SYNTAX);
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
                    return _RTIP_SdrFail(RTI_ERR_SDR_SYNTAX);
                *s.position = q;
            }
            values.push_back(v);
        }
        return _RTIP_SdrStore(values, &node->values);
    }
    default:
        return _RTIP_SdrFail(RTI_ERR_SDR_TYPE);
    }
}

int _RTIP_SdrMember(SdrSource& s, CgmSdrNode* node, int32_t depth)
{
    // Records nest by their own data; a bound on the depth keeps a hostile file from
    // exhausting the stack.
    if (depth > RTIP_MAX_SDR_DEPTH) return _RTIP_SdrFail(RTI_ERR_TOO_LARGE);
    int32_t type = 0;
    if (_RTIP_SdrInteger(s, CGM_DT_INDEX, &type)) return 1;
    int32_t group = 0;
    int32_t dataType = -1;
    if (RTIP_SdrTypeInfo(type, &group, &dataType)) return _RTIP_SdrFail(RTI_ERR_SDR_TYPE);
    int32_t count = 0;
    if (_RTIP_SdrInteger(s, CGM_DT_INTEGER, &count)) return 1;
    if (count < 0) return _RTIP_SdrFail(s.text ? RTI_ERR_SDR_SYNTAX : RTI_ERR_PARAMETERS);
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
