// Small steps shared by the conversion sources: VDC values in and out and the element matrix.
#pragma once

#include <climits>
#include <cstring>

#include "did/bridge/CVT_Convert.h"

// True for the two VDC types a file can have.
inline bool _CVT_KnownVdc(int vdcType) { return vdcType == CVT_VDC_INTEGER || vdcType == CVT_VDC_REAL; }

// A VDC value as a double.
inline double _CVT_VdcValue(const CgmVdcValue& v, int vdcType) {
    return vdcType == CVT_VDC_INTEGER ? double(v.integer) : v.real;
}

// A coordinate as the file's 32-bit integer: device rounding (halves toward zero), held inside
// the integer range so that a huge value cannot wrap.
inline int32_t _CVT_RoundToInt(double value) {
    const double r = DID_RoundDevice(value);
    if (!(r >= double(INT32_MIN))) return INT32_MIN;   // also NaN
    if (r > double(INT32_MAX)) return INT32_MAX;
    return int32_t(r);
}

// A value for the file, times scale when scaleFlag is 1, by the VDC type.
inline CgmVdcValue _CVT_ToVdc(double value, int vdcType, int scaleFlag, float scale) {
    if (scaleFlag == 1) value *= scale;
    CgmVdcValue v;
    std::memset(&v, 0, sizeof v);
    if (vdcType == CVT_VDC_INTEGER) v.integer = _CVT_RoundToInt(value);
    else v.real = value;
    return v;
}

// One file point through the matrix (null: identity), then the scale.
inline DidPoint _CVT_Transform(const CgmPoint& p, int vdcType, int scaleFlag, float scale, const DidMatrix* matrix) {
    const DidMatrix m = matrix ? *matrix : DID_IdentityMatrix();
    const double x = _CVT_VdcValue(p.x, vdcType), y = _CVT_VdcValue(p.y, vdcType);
    DidPoint out;
    out.x = float(m.a * x + m.c * y + m.e);
    out.y = float(m.b * x + m.d * y + m.f);
    if (scaleFlag == 1) {
        out.x *= scale;
        out.y *= scale;
    }
    out.flag = 0;
    return out;
}
