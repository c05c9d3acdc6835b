// Structured data records (APSATTR, TILE and BITONALTILE parameters) for the CGM writer.
//
// A member is its SDR data type as an index, its value count as an integer and the values in
// the form the type gives them; a member of type 1 is followed by that many nested members. The
// record handed over is one member, or a member of type 1 whose nested members are the record's
// (as the reader hands back a record of several members).
//
// As a parameter the record is framed like a string, so that every reader can find its end:
// binary puts its byte count in front (one byte below 255, else 255 and one 16-bit word per part
// of at most 32,767 bytes, the top bit set while another part follows); clear text writes the
// members inside one quoted string. The members are encoded into memory first and then written
// as one run of bytes that may cross partitions, like a string.
#include "cgmrt/CGMW_Writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

// Bytes of one part of a long record.
constexpr long kSdrPartMax = 0x7FFF;

// Is the member the holder of a record's members rather than a member of its own?
bool HoldsMembers(const CgmSdrNode* node) {
    return node != nullptr && node->type == 1 && node->count >= 0;
}

// The record's members in their encoding, without the frame.
long MembersLength(const CgmSdrNode* node) {
    if (!HoldsMembers(node)) return SdrLength(node, 0);
    if (node->count > 0 && node->values == nullptr) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return -1;
    }
    long length = 0;
    for (int32_t i = 0; i < node->count; ++i) {
        const long n = SdrLength(static_cast<const CgmSdrNode*>(node->values) + i, 1);
        if (n < 0) return -1;
        length += n;
    }
    return length;
}

int PutMembers(CgmOutElement* element, CgmSdrNode* node) {
    if (!HoldsMembers(node)) return PutSdr(element, node, 0);
    if (node->count > 0 && node->values == nullptr) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    for (int32_t i = 0; i < node->count; ++i)
        if (PutSdr(element, static_cast<CgmSdrNode*>(node->values) + i, 1) != 0) return 1;
    return 0;
}

// The members encoded into memory with the file's encoders: the file's output, its check-only
// mode and its defaults collection are set aside meanwhile.
int EncodeMembers(CgmOutFile* out, CgmSdrNode* node, std::vector<unsigned char>* bytes) {
    const int dryRun = out->dryRun;
    const int defaultsFlag = out->defaultsFlag;
    out->dryRun = 0;
    out->defaultsFlag = 0;
    out->capture = bytes;
    CgmOutElement scratch;
    scratch.partitionLeft = std::numeric_limits<long>::max() / 2;
    const int result = PutMembers(&scratch, node);
    out->capture = nullptr;
    out->dryRun = dryRun;
    out->defaultsFlag = defaultsFlag;
    return result;
}

// Bytes of the binary frame around members of that length.
long FrameLength(long members) {
    if (members < 255) return 1;
    const long parts = std::max(1L, (members + kSdrPartMax - 1) / kSdrPartMax);
    return 1 + 2 * parts;
}

// The binary frame: the count in front, and the word of each further part before its bytes.
std::vector<unsigned char> Framed(const std::vector<unsigned char>& members) {
    std::vector<unsigned char> framed;
    const size_t total = members.size();
    framed.reserve(total + static_cast<size_t>(FrameLength(static_cast<long>(total))));
    if (total < 255) {
        framed.push_back(static_cast<unsigned char>(total));
        framed.insert(framed.end(), members.begin(), members.end());
        return framed;
    }
    framed.push_back(255);
    size_t done = 0;
    do {
        const size_t part = std::min(total - done, static_cast<size_t>(kSdrPartMax));
        const bool more = done + part < total;
        const unsigned word = static_cast<unsigned>(part) | (more ? 0x8000u : 0u);
        framed.push_back(static_cast<unsigned char>(word >> 8));
        framed.push_back(static_cast<unsigned char>(word & 0xFF));
        framed.insert(framed.end(), members.begin() + static_cast<long>(done),
                      members.begin() + static_cast<long>(done + part));
        done += part;
    } while (done < total);
    return framed;
}

} // namespace

long CGMW_SdrLength(const CgmSdrNode* node) {
    const long members = MembersLength(node);
    if (members < 0) return -1;
    return members + FrameLength(members);
}

int CGMW_PutSdr(CgmOutElement* element, CgmSdrNode* node) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    std::vector<unsigned char> members;
    if (EncodeMembers(out, node, &members) != 0) return 1;
    if (out->encoding == CGM_ENCODING_BINARY) {
        const std::vector<unsigned char> framed = Framed(members);
        return CGMW_PutPartitionedData(element, framed.data(), framed.size());
    }
    // Clear text: every token was written with a blank in front; the first one is not needed.
    const char* text = reinterpret_cast<const char*>(members.data());
    const size_t skip = !members.empty() && members.front() == ' ' ? 1 : 0;
    return CGMW_PutString(element, text + skip, members.size() - skip);
}
