// Canonical arcs of a metafile written by GNU plotutils, checked against the geometry of the
// pic drawing it was made from (see tests/data/arc/README.md).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cgmrt/CGM_Tables.h"
#include "cgmrt/rti/RTI_Reader.h"
#include "did/bridge/ARC_Geometry.h"
#include "foundation/ERR_Error.h"

namespace {

// Parses a metafile, binary or clear text, and compares the circle, ellipse and arc found in it
// with coordinates worked out from the drawing. The callbacks are free functions that write
// through g_collected, which the fixture points at its own member before the test body runs.
// OnScaleMode stores the factor that OnArc needs for its millimetre copy, so the scaling mode has
// to come before the arcs in the file. After parsing, the test body reads the results by position.
struct Collected {
    std::vector<ArcGeometry> arcs;       // in file order
    std::vector<ArcGeometry> metricArcs; // the same in millimetres
    std::vector<int> elements;
    double factor = 0;
    int32_t scaleMode = -1;
};

// Not null only between SetUp and TearDown. The callbacks dereference it unchecked, so parsing
// must happen within that span.
Collected* g_collected = nullptr;

int OnScaleMode(const CgmCallbackHeader*, int32_t mode, double factor)
{
    g_collected->scaleMode = mode;
    g_collected->factor = factor;
    return 1;
}

// Converts each element twice, once in plain VDC units and once with the metric factor. Failures
// are reported with EXPECT and the results are pushed regardless, so entry i of arcs, metricArcs
// and elements describes the same element.
int OnArc(const CgmCallbackHeader* header, const void* params)
{
    const DidMatrix identity{};
    ArcGeometry arc{}, metric{};
    // Starting from ARC_FAILED means a result counts as done only if a conversion really set it.
    int a = ARC_FAILED, b = ARC_FAILED;
    const float factor = static_cast<float>(g_collected->factor);
    switch (header->element) {
    case CGM_ELEM_CIRCLE:
        a = ARC_FromCircle(&arc, static_cast<const CgmCircleParams*>(params), CGM_VDC_INTEGER, 0, 1, &identity);
        b = ARC_FromCircle(&metric, static_cast<const CgmCircleParams*>(params), CGM_VDC_INTEGER, ARC_SCALE_METRIC,
                           factor, &identity);
        break;
    case CGM_ELEM_ELLIPSE:
        a = ARC_FromEllipse(&arc, static_cast<const CgmEllipArcParams*>(params), CGM_VDC_INTEGER, 0, 1, &identity);
        b = ARC_FromEllipse(&metric, static_cast<const CgmEllipArcParams*>(params), CGM_VDC_INTEGER,
                            ARC_SCALE_METRIC, factor, &identity);
        break;
    case CGM_ELEM_ARCCTR:
        a = ARC_FromArcCtr(&arc, static_cast<const CgmArcCtrParams*>(params), CGM_VDC_INTEGER, 0, 1, &identity);
        b = ARC_FromArcCtr(&metric, static_cast<const CgmArcCtrParams*>(params), CGM_VDC_INTEGER, ARC_SCALE_METRIC,
                           factor, &identity);
        break;
    default: return 1;
    }
    EXPECT_EQ(a, ARC_DONE) << header->element;
    EXPECT_EQ(b, ARC_DONE) << header->element;
    g_collected->arcs.push_back(arc);
    g_collected->metricArcs.push_back(metric);
    g_collected->elements.push_back(header->element);
    return 1;
}

class ArcPlotutils : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ERR_Clear();
        ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
        g_collected = &collected;
    }
    void TearDown() override
    {
        RTI_Terminate();
        ERR_Clear();
        g_collected = nullptr;
    }
    // GoogleTest builds a new fixture for each parameter, so the lists start empty for each
    // encoding.
    Collected collected;
};

// pic inches to the file's VDC: 2048 units per inch, origin at pic (3, 2).
double Vx(double x) { return (x - 3) * 2048; }
// For example, pic (1, 4) becomes (-4096, 4096).
double Vy(double y) { return (y - 2) * 2048; }

TEST_P(ArcPlotutils, ArcsMatchThePicDrawing)
{
    const std::string path = std::string(KARVELIN_TEST_DATA) + "/arc/" + GetParam();
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(path.c_str(), &encoding, &hasHeader);
    ASSERT_GE(file, 0) << path;
    for (int32_t element : {CGM_ELEM_CIRCLE, CGM_ELEM_ELLIPSE, CGM_ELEM_ARCCTR}) {
        // OnArc casts its second argument to a parameter structure, which is valid only for
        // elements delivered as data.
        ASSERT_EQ(RTI_CallbackKind(element), CGM_CB_DATA);
        RTI_SetElementCallback(file, element, OnArc);
    }
    RTI_SetElementCallback(file, CGM_ELEM_SCALEMODE, OnScaleMode);
    ASSERT_EQ(RTI_ParseFile(file, 1, nullptr), 0) << RTI_GetError();
    // Fixes both count and order, which is what allows the fixed indexes 0, 1 and 2 below.
    ASSERT_EQ(collected.elements,
              (std::vector<int>{CGM_ELEM_CIRCLE, CGM_ELEM_ELLIPSE, CGM_ELEM_ARCCTR}));
    ASSERT_EQ(collected.scaleMode, 1);

    // circle rad 0.5 at (1, 1)
    const ArcGeometry& circle = collected.arcs[0];
    EXPECT_NEAR(circle.centre.x, Vx(1), 1e-3);
    EXPECT_NEAR(circle.centre.y, Vy(1), 1e-3);
    EXPECT_NEAR(circle.firstRadius, 1024, 1e-3);
    // Metric mode: half an inch is 12.7 millimetres.
    EXPECT_NEAR(collected.metricArcs[0].firstRadius, 12.7, 5e-3);  // the file gives the factor to 7 digits

    // ellipse wid 2 ht 1 at (3, 1): first radius along x, written back as an ELLIPSE.
    const ArcGeometry& ellipse = collected.arcs[1];
    EXPECT_NEAR(ellipse.centre.x, Vx(3), 1e-3);
    EXPECT_NEAR(ellipse.firstRadius, 2048, 1e-2);
    EXPECT_NEAR(ellipse.secondRadius, 1024, 1e-2);
    EXPECT_NEAR(ellipse.rotation, 0, 1e-6);
    // Half of wid 2 is one inch, so 2048 units must come out as 25.4 millimetres.
    EXPECT_NEAR(collected.metricArcs[1].firstRadius, 25.4, 5e-3);
    const void* out = nullptr;
    int element = 0;
    ARC_ToElement(&out, &element, 0, 0, 1, &ellipse);
    // The element code tells which structure out points to, so it has to be checked before out is
    // cast, as is done for the arc below.
    EXPECT_EQ(element, CGM_ELEM_ELLIPSE);

    // arc from (1, 3) to (2, 4), counter-clockwise about (1, 4).
    const ArcGeometry& arc = collected.arcs[2];
    EXPECT_NEAR(arc.centre.x, Vx(1), 1e-3);
    EXPECT_NEAR(arc.centre.y, Vy(4), 1e-3);
    EXPECT_NEAR(arc.start.x, Vx(1), 1e-2);
    EXPECT_NEAR(arc.start.y, Vy(3), 1e-2);
    EXPECT_NEAR(arc.end.x, Vx(2), 1e-2);
    EXPECT_NEAR(arc.end.y, Vy(4), 1e-2);
    ARC_ToElement(&out, &element, 0, 0, 1, &arc);
    ASSERT_EQ(element, CGM_ELEM_ARCCTR);
    const auto* written = static_cast<const CgmArcCtrParams*>(out);
    // The vectors keep their directions (down, then right) at full length.
    EXPECT_EQ(written->start.x.integer, 0);
    // The start lies one radius below the centre, (0, -2048) in VDC, and is stretched to (0,
    // -32767). The length is therefore lost from the vectors, and the radius field alone carries
    // the 2048.
    EXPECT_EQ(written->start.y.integer, -32767);
    EXPECT_EQ(written->end.x.integer, 32767);
    EXPECT_EQ(written->end.y.integer, 0);
    EXPECT_EQ(written->radius.integer, 2048);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ArcPlotutils, ::testing::Values("pu_arcs_binary.cgm", "pu_arcs_clear_text.cgm"));

}  // namespace
