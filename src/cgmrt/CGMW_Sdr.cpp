// Structured data records (APSATTR, TILE and BITONALTILE parameters) for the CGM writer.
//
// A record is one member: its SDR data type as an index, its value count as an integer and the
// values in the form the type gives them; a member of type 1 is followed by that many nested
// members. The same walk gives the binary length up front and writes the values.
#include "cgmrt/CGMW_Writer.h"

#include <cstring>

namespace {

// How deep records may nest: deeper is no drawing's data and would only exhaust the stack.
constexpr int kMaxSdrDepth = 64;

// The value group of an SDR data type and the data type of its integer values; -1 when the
// type is not allowed.
int SdrForm(int32_t type, int* dataType) {
    *dataType = CGM_DT_INTEGER;
    switch (type) {
    case 1: return CGM_SDR_RECORDS;
    case 2: *dataType = CGM_DT_COLOUR_INDEX; return CGM_SDR_UNSIGNED;
    case 3: *dataType = CGM_DT_COLOUR; return CGM_SDR_COLOURS;
    case 4: case 6: case 15: return CGM_SDR_SIGNED;
    case 5: *dataType = CGM_DT_ENUM; return CGM_SDR_SIGNED;
    case 8: *dataType = CGM_DT_INT8; return CGM_SDR_SIGNED;
    case 9: *dataType = CGM_DT_INT16; return CGM_SDR_SIGNED;
    case 10: *dataType = CGM_DT_INT32; return CGM_SDR_SIGNED;
    case 11: *dataType = CGM_DT_INDEX; return CGM_SDR_SIGNED;
    case 12: return CGM_SDR_REALS;
    case 13: case 14: return CGM_SDR_STRINGS;
    case 16: return CGM_SDR_VDCS;
    case 17: *dataType = CGM_DT_COLOUR; return CGM_SDR_UNSIGNED;
    case 18: *dataType = CGM_DT_UINT8; return CGM_SDR_UNSIGNED;
    case 19: *dataType = CGM_DT_UINT32; return CGM_SDR_UNSIGNED;
    case 20: case 21: case 22: *dataType = CGM_DT_UINT16; return CGM_SDR_UNSIGNED;
    default: return -1;
    }
}

// Binary length of one member and what nests in it; -1 with the code set on failure.
long SdrLength(const CgmSdrNode* node, int depth) {
    if (node == nullptr || depth > kMaxSdrDepth) {
        CGMW_SetError(CGMW_ERR_SDR_TYPE);
        return -1;
    }
    int dataType = 0;
    const int group = SdrForm(node->type, &dataType);
    if (group < 0 || node->count < 0) {
        CGMW_SetError(CGMW_ERR_SDR_TYPE);
        return -1;
    }
    long length = CGMW_TypeSize(CGM_DT_INDEX) + CGMW_TypeSize(CGM_DT_INTEGER);
    if (node->count == 0) return length;
    if (node->values == nullptr) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return -1;
    }
    switch (group) {
    case CGM_SDR_RECORDS: {
        const CgmSdrNode* nested = static_cast<const CgmSdrNode*>(node->values);
        for (int32_t i = 0; i < node->count; ++i) {
            const long n = SdrLength(&nested[i], depth + 1);
            if (n < 0) return -1;
            length += n;
        }
        return length;
    }
    case CGM_SDR_SIGNED:
    case CGM_SDR_UNSIGNED: return length + node->count * static_cast<long>(CGMW_TypeSize(dataType));
    case CGM_SDR_COLOURS: return length + node->count * 3L * CGMW_TypeSize(CGM_DT_COLOUR);
    case CGM_SDR_REALS: return length + node->count * static_cast<long>(CGMW_RealSize(CGM_REAL_CURRENT));
    case CGM_SDR_VDCS: return length + node->count * CGMW_VdcSize();
    default: {
        const char* const* strings = static_cast<const char* const*>(node->values);
        for (int32_t i = 0; i < node->count; ++i) {
            const size_t n = strings[i] != nullptr ? std::strlen(strings[i]) : 0;
            if (n > static_cast<size_t>(CGMW_STRING_MAX)) {
                CGMW_SetError(CGMW_ERR_PARAMETER);
                return -1;
            }
            length += CGMW_StringSize(n);
        }
        return length;
    }
    }
}

// Write one member and what nests in it.
int PutSdr(CgmOutElement* element, CgmSdrNode* node, int depth) {
    int dataType = 0;
    const int group = node != nullptr ? SdrForm(node->type, &dataType) : -1;
    if (group < 0 || depth > kMaxSdrDepth || node->count < 0) return CGMW_FailElement(CGMW_ERR_SDR_TYPE);
    if (node->count > 0 && node->values == nullptr) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    node->group = node->count == 0 ? CGM_SDR_SIGNED : group;
    if (CGMW_PutInteger(element, CGM_DT_INDEX, node->type) != 0) return 1;
    if (CGMW_PutInteger(element, CGM_DT_INTEGER, node->count) != 0) return 1;
    const int vdcType = CGMW_CurrentFile()->state.vdcType;
    for (int32_t i = 0; i < node->count; ++i) {
        int result = 0;
        switch (group) {
        case CGM_SDR_RECORDS: result = PutSdr(element, static_cast<CgmSdrNode*>(node->values) + i, depth + 1); break;
        case CGM_SDR_SIGNED: result = CGMW_PutInteger(element, dataType, static_cast<const int32_t*>(node->values)[i]); break;
        case CGM_SDR_UNSIGNED: result = CGMW_PutInteger(element, dataType, static_cast<const uint32_t*>(node->values)[i]); break;
        case CGM_SDR_COLOURS: {
            const int32_t* c = static_cast<const int32_t*>(node->values) + 3 * i;
            result = CGMW_PutColour(element, 1, 0, c[0], c[1], c[2]);
            break;
        }
        case CGM_SDR_REALS: result = CGMW_PutReal(element, CGM_REAL_CURRENT, static_cast<const double*>(node->values)[i]); break;
        case CGM_SDR_VDCS: result = CGMW_PutVdc(element, vdcType, static_cast<const CgmVdcValue*>(node->values)[i]); break;
        default: {
            const char* text = static_cast<const char* const*>(node->values)[i];
            result = CGMW_PutString(element, text, text != nullptr ? std::strlen(text) : 0);
            break;
        }
        }
        if (result != 0) return 1;
    }
    return 0;
}

} // namespace

long CGMW_SdrLength(const CgmSdrNode* node) {
    return SdrLength(node, 0);
}

int CGMW_PutSdr(CgmOutElement* element, CgmSdrNode* node) {
    if (CGMW_CurrentFile() == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    return PutSdr(element, node, 0);
}
