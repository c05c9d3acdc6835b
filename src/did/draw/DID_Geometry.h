// The plane geometry the drawing layer takes from the foundation's geometry helpers, in the
// layer's own point types.
#pragma once

#include "did/draw/DID_Types.h"

// Per-cell integer steps of the parallelogram p0, p1, p2 (side p0-p1 in n cells, p1-p2 in m);
// false when the points are collinear, n or m is not positive, or either is above 2048.
bool DID_GridSteps(DidPair p0, DidPair p1, DidPair p2, int n, int m, float* xs1, float* ys1, float* xs2, float* ys2);
// Angle of a vector in radians, in [0, 2 pi).
double DID_VectorAngle(double dx, double dy);
// The ellipse frame {r1 cos, r1 sin, -r2 sin, r2 cos, centre}.
DidMatrix DID_EllipseFrame(DidPair centre, float firstRadius, float secondRadius, float rotation);
