// The recording fake driver.
#include "DID_FakeDriver.h"

#include <algorithm>
#include <cstdio>

#include "did/draw/DID_Records.h"

// Stands in for a real driver: free functions fill a device's slots, and each turns its arguments
// into one line of text. They find their driver object through the device's driverRecord, append
// the line to its log and return the answer a test has set for that slot name, or 1. Pixmaps are
// small numbered records owned by the driver object, so tests can follow them by id and count
// those still alive. The driver has to be attached before the calls it should see and must outlive
// the last slot call of its device.
std::string DidFakeNumber(double value)
{
    char text[64];
    // %g keeps six significant digits and drops trailing zeros, so 7.5 stays 7.5 and the integer 3
    // prints as 3. Expected strings in the tests depend on this form.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace {
std::string N(double v) { return DidFakeNumber(v); }
// Works for a device whose driverRecord was set by this fake's constructor; the pointer is cast
// without a check.
DidFakeDriver* F(DidDevice* d) { return DidFakeDriver::of(d); }

int CreatePixmap(DidDevice* d, float x1, float y1, float x2, float y2, DidPixmap** out)
{
    const int a = F(d)->record("CreatePixmap", N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2));
    // A pixmap is made just for the answer 1; otherwise *out keeps its value, as with a driver
    // that failed. The handle really points to a DidFakePixmap, which the other slots cast back.
    if (a == 1 && out) *out = reinterpret_cast<DidPixmap*>(F(d)->newPixmap(x1, y1, x2, y2));
    return a;
}
int CompositePixmaps(DidDevice* d, DidPixmap*, DidPixmap*, DidPixmap*, DidPixmap*, DidPixmap*, int, float dx, float dy)
{
    return F(d)->record("CompositePixmaps", N(dx) + " " + N(dy));
}
int DrawArc(DidDevice* d, const ArcData* arc, int flag)
{
    return F(d)->record("DrawArc", "close=" + N(arc->geometry.closeType) + " flag=" + N(flag));
}
int DrawExtentBox(DidDevice* d, const DidRect* e)
{
    return F(d)->record("DrawExtentBox", N(e->x1) + " " + N(e->y1) + " " + N(e->x2) + " " + N(e->y2));
}
int DrawPointMarks(DidDevice* d, const float*, int count) { return F(d)->record("DrawPointMarks", "count=" + N(count)); }
// A null device is accepted, answered with 1 and not logged: without a device there is no driver
// to log to. CopyCellData does the same and leaves its output alone.
int FreeCellData(DidDevice* d, void*) { return d ? F(d)->record("FreeCellData", "") : 1; }
int CopyCellData(DidDevice* d, void*, void**) { return d ? F(d)->record("CopyCellData", "") : 1; }
int Erase(DidDevice* d) { return F(d)->record("Erase", ""); }
int ReleaseObjects(DidDevice* d) { return F(d)->record("ReleaseObjects", ""); }
int EndOffscreen(DidDevice* d) { return F(d)->record("EndOffscreen", ""); }
int BeginOffscreen(DidDevice* d, DidPair c1, DidPair c2, float r, float w, float h)
{
    return F(d)->record("BeginOffscreen", N(c1.x) + " " + N(c1.y) + " " + N(c2.x) + " " + N(c2.y) + " r=" + N(r) +
                                              " w=" + N(w) + " h=" + N(h));
}
int FreePixmap(DidDevice* d, DidPixmap* p)
{
    auto* pixmap = reinterpret_cast<DidFakePixmap*>(p);
    // The id has to be read before the record is deleted below. A null handle logs id=0, which no
    // pixmap has because ids start at 1.
    const int a = F(d)->record("FreePixmap", "id=" + N(pixmap ? pixmap->id : 0));
    // The pixmap is released even when the test makes this slot answer 0.
    F(d)->freePixmap(pixmap);
    return a;
}
int Close(DidDevice* d) { return F(d)->record("Close", ""); }
int ReleaseDCs(DidDevice* d) { return F(d)->record("ReleaseDCs", ""); }
int ClearRect(DidDevice* d, DidPair c1, DidPair c2)
{
    return F(d)->record("ClearRect", N(c1.x) + " " + N(c1.y) + " " + N(c2.x) + " " + N(c2.y));
}
int Flush(DidDevice* d) { return F(d)->record("Flush", ""); }
int GetPalette(DidDevice* d, void**) { return F(d)->record("GetPalette", ""); }
int FillCells(DidDevice* d, RasterImage* image, float ox, float oy, const float*, const float*, const float*,
              const float*, int r, int g, int b, int given)
{
    // Logs whether an image came along, the origin and the colour, but not the four cell vectors,
    // so tests cannot check those through the log.
    return F(d)->record("FillCells", std::string(image ? "image" : "none") + " origin=" + N(ox) + "," + N(oy) +
                                         " rgb=" + N(r) + "," + N(g) + "," + N(b) + " given=" + N(given));
}
int DrawPolygonSet(DidDevice* d, const PolylineData* p, int flag)
{
    return F(d)->record("DrawPolygonSet", "count=" + N(p->count) + " flag=" + N(flag));
}
int FillPolygon(DidDevice* d, const DidPoint*, int count, int kind, int style, int edge, int flag)
{
    return F(d)->record("FillPolygon", "count=" + N(count) + " kind=" + N(kind) + " style=" + N(style) +
                                           " edge=" + N(edge) + " flag=" + N(flag));
}
int DrawMarkers(DidDevice* d, const PolymarkerData* m, float factor, int flag)
{
    return F(d)->record("DrawMarkers", "count=" + N(m->count) + " factor=" + N(factor) + " flag=" + N(flag));
}
int CanDrawImageClass(DidDevice* d, int c) { return F(d)->record("CanDrawImageClass", N(c)); }
int DrawTileArray(DidDevice* d, RasterImage*, float x1, float y1, float x2, float y2, void**, RasterImage**,
                  ColorEntry*, int mode, int display, int flag)
{
    return F(d)->record("DrawTileArray", N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2) + " mode=" + N(mode) +
                                             " display=" + N(display) + " flag=" + N(flag));
}
int SetBackground(DidDevice* d, int r, int g, int b, int flag)
{
    return F(d)->record("SetBackground", N(r) + " " + N(g) + " " + N(b) + " flag=" + N(flag));
}
int ClipRect(DidDevice* d, float x1, float y1, float x2, float y2)
{
    return F(d)->record("ClipRect", N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2));
}
int ClipRects(DidDevice* d, const DidRect* r, int count)
{
    // The count and all rectangles go into one line, so a test can compare a whole clip list as a
    // single string.
    std::string text = "n=" + N(count);
    for (int i = 0; i < count; ++i) text += " " + N(r[i].x1) + "," + N(r[i].y1) + "," + N(r[i].x2) + "," + N(r[i].y2);
    return F(d)->record("ClipRects", text);
}
int AttachDC(DidDevice* d, void*, int mode) { return F(d)->record("AttachDC", N(mode)); }
int SelectTarget(DidDevice* d, void* handle, int kind)
{
    // A handle that is not null is read as a DidFakePixmap, so a test must not select a real
    // window handle. Null gives id=0.
    auto* pixmap = static_cast<DidFakePixmap*>(handle);
    return F(d)->record("SelectTarget", "id=" + N(pixmap ? pixmap->id : 0) + " kind=" + N(kind));
}
int SetWindow(DidDevice* d, void*, void*, int current) { return F(d)->record("SetWindow", N(current)); }
int SetPenRGB(DidDevice* d, const ColorEntry* c, int zero)
{
    // A missing entry or name is logged as a dash, since building a string from a null pointer is
    // not allowed.
    return F(d)->record("SetPenRGB", std::string(c && c->name ? c->name : "-") + " " + N(zero));
}
int SetPenColor(DidDevice* d, const ColorEntry* c)
{
    return F(d)->record("SetPenColor", c && c->name ? c->name : "-");
}
int SetFillAttributes(DidDevice* d, const LineAttributes* line, const FillAttributes* fill, int mode, DidPixmap* p)
{
    auto* pixmap = reinterpret_cast<DidFakePixmap*>(p);
    // A missing bundle shows as -1, which keeps it apart from a bundle whose field is 0.
    return F(d)->record("SetFillAttributes", "line=" + N(line ? line->lineType : -1) + " style=" +
                                                 N(fill ? fill->interiorStyle : -1) + " mode=" + N(mode) +
                                                 " pixmap=" + N(pixmap ? pixmap->id : 0));
}
int CreateMemoryDC(DidDevice* d) { return F(d)->record("CreateMemoryDC", ""); }
int DrawStrokeText(DidDevice* d, const TextData*, void*, const DidMatrix*, DidPair, int flag)
{
    return F(d)->record("DrawStrokeText", "flag=" + N(flag));
}
int CopyOffscreen(DidDevice* d, DidDevice*, DidPair p, float w, float h)
{
    return F(d)->record("CopyOffscreen", N(p.x) + " " + N(p.y) + " " + N(w) + " " + N(h));
}
int DeviceColorMap(DidDevice* d) { return F(d)->record("DeviceColorMap", ""); }
int DrawImage(DidDevice* d, RasterImage*, void*, int sx, int sy, int w, int h, int dx, int dy)
{
    return F(d)->record("DrawImage", N(sx) + " " + N(sy) + " " + N(w) + " " + N(h) + " " + N(dx) + " " + N(dy));
}
int ReadPixels(DidDevice* d, const DidRect*, int, RasterImage**) { return F(d)->record("ReadPixels", ""); }
int GetTransform(DidDevice* d, DidMatrix* m)
{
    const int a = F(d)->record("GetTransform", "");
    *m = d->currentMatrix == DID_MATRIX_OFFSCREEN ? d->offscreenMatrix : d->windowMatrix;
    return a;
}
}  // namespace

DidFakeDriver::DidFakeDriver(DidDevice* device) : device_(device)
{
    // The slots find this object through driverRecord, so it is set together with them. A test may
    // replace single slots afterwards.
    device->driverRecord = this;
    DidDriverSlots& s = device->slots;
    s.CreatePixmap = CreatePixmap;
    s.CompositePixmaps = CompositePixmaps;
    s.DrawArc = DrawArc;
    s.DrawExtentBox = DrawExtentBox;
    s.DrawPointMarks = DrawPointMarks;
    s.FreeCellData = FreeCellData;
    s.CopyCellData = CopyCellData;
    s.Erase = Erase;
    s.ReleaseObjects = ReleaseObjects;
    s.EndOffscreen = EndOffscreen;
    s.BeginOffscreen = BeginOffscreen;
    s.FreePixmap = FreePixmap;
    s.Close = Close;
    s.ReleaseDCs = ReleaseDCs;
    s.ClearRect = ClearRect;
    s.Flush = Flush;
    s.GetPalette = GetPalette;
    s.FillCells = FillCells;
    s.DrawPolygonSet = DrawPolygonSet;
    s.FillPolygon = FillPolygon;
    s.DrawMarkers = DrawMarkers;
    s.CanDrawImageClass = CanDrawImageClass;
    s.DrawTileArray = DrawTileArray;
    s.SetBackground = SetBackground;
    s.ClipRect = ClipRect;
    s.ClipRects = ClipRects;
    s.AttachDC = AttachDC;
    s.SelectTarget = SelectTarget;
    s.SetWindow = SetWindow;
    s.SetPenRGB = SetPenRGB;
    s.SetPenColor = SetPenColor;
    s.SetFillAttributes = SetFillAttributes;
    s.CreateMemoryDC = CreateMemoryDC;
    s.DrawStrokeText = DrawStrokeText;
    s.CopyOffscreen = CopyOffscreen;
    s.DeviceColorMap = DeviceColorMap;
    s.DrawImage = DrawImage;
    s.ReadPixels = ReadPixels;
    s.GetTransform = GetTransform;
}

DidFakeDriver::~DidFakeDriver()
{
    // Frees what the device did not give back. The device itself is left as it is, with slots that
    // still lead here, so none of them may be called after this.
    for (DidFakePixmap* p : live_) delete p;
}

std::vector<std::string> DidFakeDriver::callsOf(const std::string& slot) const
{
    std::vector<std::string> out;
    // A line matches when the slot name is followed by a space or is the whole line. Asking for
    // ClipRect therefore does not return ClipRects lines. The result holds copies and stays usable
    // after clear.
    for (const std::string& call : calls_)
        if (call.compare(0, slot.size() + 1, slot + " ") == 0 || call == slot) out.push_back(call);
    return out;
}

int DidFakeDriver::record(const std::string& slot, const std::string& arguments)
{
    // Calls without arguments are logged as the bare name with no trailing space. The line is
    // added before the answer is looked up, so failing calls appear in the log too.
    calls_.push_back(arguments.empty() ? slot : slot + " " + arguments);
    // Uses find because operator[] would insert a 0 for an unknown slot and make it fail from then
    // on.
    auto it = answers_.find(slot);
    return it == answers_.end() ? 1 : it->second;
}

DidFakePixmap* DidFakeDriver::newPixmap(float x1, float y1, float x2, float y2)
{
    // Ids count up from 1 and are not reused, so a test can tell from the id in which order
    // pixmaps were made.
    auto* p = new DidFakePixmap{nextPixmap_++, x1, y1, x2, y2};
    live_.push_back(p);
    return p;
}

void DidFakeDriver::freePixmap(DidFakePixmap* pixmap)
{
    auto it = std::find(live_.begin(), live_.end(), pixmap);
    // Null, or a pixmap already freed, is not in the list and is ignored instead of being deleted
    // twice.
    if (it == live_.end()) return;
    delete *it;
    live_.erase(it);
}
