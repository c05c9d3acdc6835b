/*
 * Checks that a 4 by 4 true-colour surface initialises with result 0.
 */
#include "platform/gdi/GDI_Surface.h"
#include <gtest/gtest.h>
TEST(GdiSmoke, Builds) { GDI_Surface s; EXPECT_EQ(GDI_InitSurface(s, 4, 4, GDI_DEVICE_TRUECOLOUR, 0), 0); }
