// The layer's error word, its device rounding and matrix application.
#include <cmath>

#include "did/draw/DID_Types.h"
#include "foundation/ERR_Error.h"

void DID_SetError(int code)
{
    LastErrorCode = code;
}

int DID_Fail(int code)
{
    DID_SetError(code);
    return DID_FAIL;
}

float DID_RoundDevice(double value)
{
    // Nearest integer, halves toward zero; kept in double so that large zooms do not wrap.
    const double t = std::trunc(value);
    if (value > 0.0) return static_cast<float>((t + 1.0 < value + 0.5) ? t + 1.0 : t);
    return static_cast<float>((t - 1.0 > value - 0.5) ? t - 1.0 : t);
}

DidPair DID_MatrixApply(const DidMatrix& m, double x, double y)
{
    DidPair out;
    out.x = static_cast<float>(m.a * x + m.c * y + m.e);
    out.y = static_cast<float>(m.b * x + m.d * y + m.f);
    return out;
}
