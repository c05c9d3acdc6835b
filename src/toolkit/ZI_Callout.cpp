// Callout helpers: fitting the leader to the text and centring the text on the leader's end.
#include <algorithm>
#include <cmath>

#include "did/draw/DID_TextLayout.h"
#include "toolkit/ZI_Internal.h"

// The callout's text as a text record of its own (borrowing the callout's fields).
static TextData _ZI_CalloutText(const CalloutData* callout)
{
    TextData text{};
    text.string = callout->string;
    text.position = callout->textPosition;
    text.attributes = callout->text;
    return text;
}

// Where the segment from a (outside the box) first enters the box; false when it never does.
static bool _ZI_EnterBox(DidPair a, DidPair b, const DidRect& box, DidPair* entry)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;  // parallel and outside
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1 || t0 <= 0.0) return false;  // misses, or starts inside the box
    entry->x = static_cast<float>(a.x + t0 * dx);
    entry->y = static_cast<float>(a.y + t0 * dy);
    return true;
}

// Places the text a margin beyond the leader's end with the alignment the direction asks for.
static void _ZI_PlaceTextBeyondLeader(CalloutData* callout, float margin)
{
    const DidPoint& before = callout->points[callout->count - 2];
    const DidPoint& end = callout->points[callout->count - 1];
    DidPair anchor{};
    int code = 0;
    DID_CalloutTextAnchor(DidPair{before.x, before.y}, DidPair{end.x, end.y}, margin, &anchor, &code);
    callout->textPosition.x = anchor.x;
    callout->textPosition.y = anchor.y;
    callout->text.alignmentCode = code;
    DID_SplitTextAlignment(code, &callout->text.horizontalAlignment, &callout->text.verticalAlignment);
}

int ZI_FitCalloutLeader(CalloutData* callout, int attach)
{
    if (!callout || callout->count < 2 || !callout->points) return ZI_FAIL;
    const float margin = 0.3f * callout->text.characterHeight;
    DidPoint& last = callout->points[callout->count - 1];
    if (attach) {
        TextData text = _ZI_CalloutText(callout);
        if (callout->string && DID_TextExtent(&text) == DID_OK) {
            DidRect box = text.extent;
            box.x1 -= margin;
            box.y1 -= margin;
            box.x2 += margin;
            box.y2 += margin;
            const DidPoint& before = callout->points[callout->count - 2];
            DidPair entry{};
            if (_ZI_EnterBox(DidPair{before.x, before.y}, DidPair{callout->textPosition.x, callout->textPosition.y},
                             box, &entry)) {
                last.x = entry.x;
                last.y = entry.y;
            }
        }
    } else {
        last.x = callout->textPosition.x;
        last.y = callout->textPosition.y;
        _ZI_PlaceTextBeyondLeader(callout, margin);
    }
    DID_CalloutExtent(callout);
    return ZI_OK;
}

int ZI_SetCalloutCentred(CalloutData* callout, int on)
{
    if (!callout) return ZI_FAIL;
    constexpr int centred = 4;  // centre, half
    if (on && callout->text.alignmentCode != centred) {
        callout->text.alignmentCode = centred;
        DID_SplitTextAlignment(centred, &callout->text.horizontalAlignment, &callout->text.verticalAlignment);
        return ZI_FitCalloutLeader(callout, 1);
    }
    if (!on && callout->text.alignmentCode == centred && callout->count >= 2 && callout->points) {
        _ZI_PlaceTextBeyondLeader(callout, 0.3f * callout->text.characterHeight);
        const int code = callout->text.alignmentCode;
        callout->text.alignmentCode = (code == 6 || code == 8) ? 7 : 1;
        DID_SplitTextAlignment(callout->text.alignmentCode, &callout->text.horizontalAlignment,
                               &callout->text.verticalAlignment);
        DID_CalloutExtent(callout);
    }
    return ZI_OK;
}
