/*
 * Creates, queries, views, copies and destroys raster images and compares the results with layouts
 * worked out by hand. Images are built from a format, a size and a list of tag and value pairs,
 * and mostly held in an owning pointer so that a failed assertion still releases them. Lifetime
 * tests use raw pointers, because they destroy a parent before its view. Rows are padded to an
 * alignment given in bits, which explains the expected strides and addresses. The last test tears
 * down a hand-built image set and counts callbacks in shared counters that it resets first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "image/IMG_Image.h"

namespace {

struct ImageDeleter {
    void operator()(RasterImage* i) const { IMG_Destroy(i); }
};
using ImagePtr = std::unique_ptr<RasterImage, ImageDeleter>;

// The pairs reach IMG_Create in list order, which matters for tags that override each other. The
// check is an EXPECT because the ASSERT macros need a function returning void; after a failure the
// caller goes on with whatever pointer IMG_Create left.
ImagePtr Make(const ImageFormat& format, uint32_t w, uint32_t h, std::vector<AttrPair> attrs = {}) {
    RasterImage* image = nullptr;
    const int32_t rc = IMG_Create(&image, &format, w, h, attrs.data(),
                                  static_cast<int32_t>(attrs.size()));
    EXPECT_EQ(rc, 0);
    return ImagePtr(image);
}

}  // namespace

// The stride is the row's bit count rounded up to a multiple of the alignment, then given in
// bytes. Ten bitonal pixels at alignment 32 take 32 bits, so 4 bytes; five RGB pixels take 120
// bits, which alignment 16 raises to 128 bits, so 16 bytes. Alignment 12 shows that the value need
// not be a power of two: 120 is already a multiple of 12, so the row stays at 15 bytes.
TEST(Image, StrideFollowsAlignment) {
    struct Case {
        const ImageFormat* format;
        uint32_t width, alignment, stride;
    } cases[] = {{&IMG_FormatBitonal, 10, 8, 2},  {&IMG_FormatBitonal, 10, 16, 2},
                 {&IMG_FormatBitonal, 10, 32, 4}, {&IMG_FormatGrey, 3, 8, 3},
                 {&IMG_FormatGrey, 3, 16, 4},     {&IMG_FormatGrey, 3, 32, 4},
                 {&IMG_FormatRgb, 5, 8, 15},      {&IMG_FormatRgb, 5, 16, 16},
                 {&IMG_FormatRgb, 5, 32, 16},     {&IMG_FormatRgb, 5, 12, 15}};
    for (const Case& c : cases) {
        ImagePtr image = Make(*c.format, c.width, 2, {{IMG_ATTR_ALIGNMENT, c.alignment}});
        EXPECT_EQ(IMG_GetStride(image.get()), c.stride) << c.width << " " << c.alignment;
        EXPECT_EQ(IMG_GetRowAlignment(image.get()), c.alignment);
    }
}

// With no tags the alignment is 16 bits: 7 RGB pixels are 168 bits, rounded up to 176, hence 22
// bytes. An untiled image reports itself as one tile of the full image size.
TEST(Image, DefaultsAndAccessors) {
    ImagePtr image = Make(IMG_FormatRgb, 7, 3);
    EXPECT_EQ(IMG_GetWidth(image.get()), 7u);
    EXPECT_EQ(IMG_GetHeight(image.get()), 3u);
    EXPECT_EQ(IMG_GetBitsPerPixel(image.get()), 24u);
    EXPECT_EQ(IMG_GetBitOrder(image.get()), 2u);
    EXPECT_EQ(IMG_GetRowAlignment(image.get()), 16u);
    EXPECT_EQ(IMG_GetStride(image.get()), 22u);
    EXPECT_EQ(IMG_GetFullRowBytes(image.get()), 22u);
    EXPECT_EQ(IMG_GetTileWidth(image.get()), 7u);
    EXPECT_EQ(IMG_GetTileHeight(image.get()), 3u);
    EXPECT_EQ(IMG_GetFormatType(image.get()), 2u);
    EXPECT_EQ(IMG_GetColorMap(image.get()), nullptr);
    ASSERT_NE(IMG_GetData(image.get()), nullptr);
    // The 66 bytes include the padding byte at the end of each row, so padding must be zeroed as
    // well as pixels.
    for (uint32_t i = 0; i < 22 * 3; ++i) ASSERT_EQ(IMG_GetData(image.get())[i], 0);
    uint32_t owns = 0;
    // When reading attributes, the value word holds the address that receives the answer, so the
    // variable must have the type the tag writes.
    AttrPair get[] = {{IMG_ATTR_ALLOCATE, reinterpret_cast<uintptr_t>(&owns)}};
    IMG_GetAttributes(image.get(), get, 1);
    EXPECT_EQ(owns, 1u);
}

TEST(Image, IndexedFormatGetsTheDefaultColorMap) {
    ImagePtr mapped = Make(IMG_FormatMapped, 4, 4);
    ASSERT_NE(IMG_GetColorMap(mapped.get()), nullptr);
    EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(mapped.get())), 246u);
    ImagePtr grey = Make(IMG_FormatGrey, 4, 4);
    EXPECT_EQ(IMG_GetColorMap(grey.get()), nullptr);
    ColorMap* own = nullptr;
    // The query hands out the image's own map pointer, not a copy, so the caller must not destroy
    // it.
    AttrPair get[] = {{IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(&own)}};
    IMG_GetAttributes(mapped.get(), get, 1);
    EXPECT_EQ(own, IMG_GetColorMap(mapped.get()));
}

// The tag value and the reported order use different numbers: 0 is reported as 1, and the nonzero
// 5 as 2. Code that reads bits needs the reported number.
TEST(Image, BitOrderTag) {
    EXPECT_EQ(IMG_GetBitOrder(Make(IMG_FormatBitonal, 8, 1, {{IMG_ATTR_BIT_ORDER, 0}}).get()), 1u);
    EXPECT_EQ(IMG_GetBitOrder(Make(IMG_FormatBitonal, 8, 1, {{IMG_ATTR_BIT_ORDER, 5}}).get()), 2u);
}

// Tags take effect in list order and the later one wins. Data followed by allocate ends with a
// fresh owned buffer; allocate followed by data ends with the caller's buffer and no ownership.
// The second case matters for lifetime, because the buffer is on the stack and must not be freed
// with the image.
TEST(Image, DataAndAllocateTagsInOrder) {
    uint8_t buffer[64] = {};
    ImagePtr fresh = Make(IMG_FormatGrey, 4, 4,
                          {{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(buffer)}, {IMG_ATTR_ALLOCATE, 1}});
    EXPECT_NE(IMG_GetData(fresh.get()), buffer);
    EXPECT_TRUE(fresh->flags & IMG_FLAG_OWNS);
    ImagePtr caller = Make(IMG_FormatGrey, 4, 4,
                           {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(buffer)}});
    EXPECT_EQ(IMG_GetData(caller.get()), buffer);
    EXPECT_FALSE(caller->flags & IMG_FLAG_OWNS);
}

TEST(Image, SetDataOnAnOwningImageTakesOwnership) {
    ImagePtr image = Make(IMG_FormatGrey, 4, 4);
    // Four rows of 4 bytes make 16. The block comes from calloc and is not freed here, because the
    // image already owns its storage and keeps the owning flag when the pointer is swapped. This
    // differs from the data tag at creation, which leaves the image without ownership.
    uint8_t* replacement = static_cast<uint8_t*>(std::calloc(16, 1));
    const AttrPair set[] = {{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(replacement)}};
    EXPECT_EQ(IMG_SetAttributes(image.get(), set, 1), 0);
    EXPECT_EQ(IMG_GetData(image.get()), replacement);
    EXPECT_TRUE(image->flags & IMG_FLAG_OWNS);  // freed with the image (the sanitizer checks)
}

TEST(Image, SetColorMapReplacesACopy) {
    ImagePtr image = Make(IMG_FormatMapped, 2, 2);
    // Levels 2, 2 and 2 give 2 * 2 * 2 = 8 entries, a count that cannot be confused with the 246
    // of the default map being replaced.
    const uint32_t levels[4] = {2, 2, 2, 0};
    const AttrPair pairs[] = {{CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
    ColorMap* map = nullptr;
    ASSERT_EQ(CMAP_Create(&map, pairs, 1), 0);
    const AttrPair set[] = {{IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)}};
    EXPECT_EQ(IMG_SetAttributes(image.get(), set, 1), 0);
    EXPECT_NE(IMG_GetColorMap(image.get()), map);
    EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(image.get())), 8u);
    // The image took a copy, so the caller still has to destroy its own map.
    CMAP_Destroy(map);
}

// The class is chosen by comparing the layout fields, while the type word is carried along
// unchanged. Type 9 on an RGB layout still finds the RGB class and is reported as 9. A grey format
// changed to 16 bits matches no known layout and falls to the unknown class, yet keeps its type 4.
TEST(Image, FormatMatchingIgnoresTheTypeWord) {
    ImageFormat rgbLike = IMG_FormatRgb;
    rgbLike.type = 9;
    ImagePtr image = Make(rgbLike, 2, 2);
    EXPECT_EQ(image->cls, &IMG_RgbClass);
    EXPECT_EQ(IMG_GetFormatType(image.get()), 9u);
    ImageFormat odd = IMG_FormatGrey;
    odd.bitsPerPixel = 16;
    ImagePtr other = Make(odd, 2, 2);
    EXPECT_EQ(other->cls, &IMG_UnknownClass);
    EXPECT_EQ(IMG_GetFormatType(other.get()), 4u);
    EXPECT_EQ(IMG_SameFormat(&IMG_FormatGrey, &IMG_FormatMapped), 0);
    EXPECT_EQ(IMG_SameFormat(&IMG_FormatGrey, &IMG_FormatGrey), 1);
}

TEST(Image, PixelAddressAndBitOffset) {
    ImagePtr grey = Make(IMG_FormatGrey, 5, 4);
    // Five grey pixels are 40 bits, padded to 48, so the stride is 6 and pixel (3, 2) lies at 2 *
    // 6 + 3 = 15. The three null arguments are optional outputs for the tile and the position
    // inside it.
    EXPECT_EQ(IMG_GetPixelAddress(grey.get(), 3, 2, nullptr, nullptr, nullptr),
              IMG_GetData(grey.get()) + 2 * 6 + 3);
    ImagePtr bits = Make(IMG_FormatBitonal, 20, 2);
    // Twenty bits are padded to 32, so row 1 starts at byte 4. Pixel 13 is in byte 13 / 8 = 1 of
    // that row, at bit offset 13 % 8 = 5. The address alone therefore does not identify a one-bit
    // pixel.
    EXPECT_EQ(IMG_GetPixelAddress(bits.get(), 13, 1, nullptr, nullptr, nullptr),
              IMG_GetData(bits.get()) + 4 + 1);
    EXPECT_EQ(IMG_GetBitOffset(bits.get(), 13), 5u);
    ImagePtr rgb = Make(IMG_FormatRgb, 5, 2);
    EXPECT_EQ(IMG_GetBitOffset(rgb.get(), 3), 0u);
}

TEST(Image, ViewSharesAndOutlivesItsParent) {
    RasterImage* parent = nullptr;
    ASSERT_EQ(IMG_Create(&parent, &IMG_FormatGrey, 8, 4, nullptr, 0), 0);
    // Parent pixel (3, 2), which becomes pixel (0, 0) of the view below.
    IMG_GetData(parent)[8 * 2 + 3] = 77;
    const AttrPair attrs[] = {{IMG_ATTR_PARENT, reinterpret_cast<uintptr_t>(parent)},
                              {IMG_ATTR_VIEW_X, 3},
                              {IMG_ATTR_VIEW_Y, 2}};
    RasterImage* view = nullptr;
    ASSERT_EQ(IMG_Create(&view, &IMG_FormatGrey, 4, 2, attrs, 3), 0);
    // A view keeps the parent's stride of 8, although four grey pixels of its own would need just
    // 4 bytes. Stepping by its width would land in the wrong row.
    EXPECT_EQ(IMG_GetStride(view), 8u);
    EXPECT_EQ(IMG_GetData(view)[0], 77);
    IMG_Destroy(parent);
    EXPECT_EQ(IMG_GetData(view)[0], 77);  // the shared buffer lives on
    RasterImage* copy = nullptr;
    ASSERT_EQ(IMG_Copy(view, &copy), 0);
    EXPECT_EQ(IMG_GetData(copy)[0], 77);
    // Copying a view yields an independent image, so it can be used after both the view and the
    // parent are gone.
    EXPECT_FALSE(copy->flags & IMG_FLAG_VIEW);
    IMG_Destroy(view);
    IMG_Destroy(copy);
}

// A view's data pointer can address whole bytes only. Column 5 lies in byte 5 / 8 = 0 of its row,
// so the view starts at the row's first byte and its bit 0 is parent pixel (0, 1), not (5, 1).
TEST(Image, OneBitViewStartsAtItsByte) {
    ImagePtr parent = Make(IMG_FormatBitonal, 16, 2);
    IMG_GetData(parent.get())[parent->stride] = 0x80;  // pixel (0, 1)
    const AttrPair attrs[] = {{IMG_ATTR_PARENT, reinterpret_cast<uintptr_t>(parent.get())},
                              {IMG_ATTR_VIEW_X, 5},
                              {IMG_ATTR_VIEW_Y, 1}};
    RasterImage* raw = nullptr;
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatBitonal, 4, 1, attrs, 3), 0);
    ImagePtr view(raw);
    EXPECT_EQ(IMG_GetData(view.get()), IMG_GetData(parent.get()) + parent->stride);
    EXPECT_EQ(IMG_RowBit(IMG_GetData(view.get()), 0, 2), 1u);
}

TEST(Image, RefusedInputsLeaveNoImage) {
    // A non-null starting value proves that a refused call clears the output itself.
    RasterImage* out = reinterpret_cast<RasterImage*>(0x1);
    ImagePtr parent = Make(IMG_FormatGrey, 4, 4);
    // Starting at column 2 with width 4 would reach column 6 of a parent that is 4 wide.
    const AttrPair outside[] = {{IMG_ATTR_PARENT, reinterpret_cast<uintptr_t>(parent.get())},
                                {IMG_ATTR_VIEW_X, 2}};
    EXPECT_EQ(IMG_Create(&out, &IMG_FormatGrey, 4, 1, outside, 2), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    for (uint32_t tag : {10u, 11u, 12u, 13u, 17u}) {
        const AttrPair zero[] = {{tag, 0}};
        // Reset on each pass, since the null left by the previous refusal would otherwise satisfy
        // the check.
        out = reinterpret_cast<RasterImage*>(0x1);
        EXPECT_EQ(IMG_Create(&out, &IMG_FormatGrey, 4, 4, zero, 1), IMG_ERR_UNSUPPORTED);
        EXPECT_EQ(out, nullptr);
    }
}

// The pixel buffer and the color map are both duplicated, so the two images can be changed and
// destroyed independently.
TEST(Image, CopyIsDeep) {
    ImagePtr image = Make(IMG_FormatMapped, 3, 3);
    IMG_GetData(image.get())[4] = 9;
    RasterImage* raw = nullptr;
    ASSERT_EQ(IMG_Copy(image.get(), &raw), 0);
    ImagePtr copy(raw);
    EXPECT_NE(IMG_GetData(copy.get()), IMG_GetData(image.get()));
    EXPECT_EQ(IMG_GetData(copy.get())[4], 9);
    EXPECT_NE(IMG_GetColorMap(copy.get()), IMG_GetColorMap(image.get()));
    EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(copy.get())), 246u);
    EXPECT_EQ(IMG_GetStride(copy.get()), IMG_GetStride(image.get()));
}

// Writes a pattern through a cursor, checks it with direct bit reads, then reads it back walking
// left. Twenty pixels cross two byte borders, and a period of 3 does not line up with 8 bits, so a
// wrong bit order shows up.
TEST(Image, CursorWalksBitsInBothOrders) {
    for (uint32_t order : {0u, 1u}) {
        ImagePtr image = Make(IMG_FormatBitonal, 20, 3, {{IMG_ATTR_BIT_ORDER, order}});
        PixelCursor row;
        IMG_InitCursor(&row, image.get(), 0, 0);
        for (uint32_t y = 0; y < 3; ++y) {
            // The row cursor stays in column 0 and a copy walks the row. The copy ends one step
            // past the last pixel and is dropped without being read there.
            PixelCursor c = row;
            for (uint32_t x = 0; x < 20; ++x) {
                IMG_CursorSet(&c, (x + y) % 3 == 0);
                IMG_StepRight(&c);
            }
            IMG_StepDown(&row);
        }
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 20; ++x)
                ASSERT_EQ(IMG_RowBit(IMG_GetData(image.get()) + y * image->stride, x,
                                     IMG_GetBitOrder(image.get())),
                          (x + y) % 3 == 0 ? 1u : 0u);
        PixelCursor back;
        IMG_InitCursor(&back, image.get(), 19, 2);
        for (int x = 19; x >= 0; --x) {
            ASSERT_EQ(IMG_CursorGet(&back), (x + 2) % 3 == 0 ? 1u : 0u);
            IMG_StepLeft(&back);
        }
    }
}

TEST(Image, CursorReadsRgbPixels) {
    ImagePtr image = Make(IMG_FormatRgb, 2, 2);
    PixelCursor c;
    IMG_InitCursor(&c, image.get(), 1, 1);
    // The highest byte of the value goes to the pixel's first byte: 0x10 at offset 3 and 0x30 at
    // offset 5 of row 1.
    IMG_CursorSet(&c, 0x102030);
    EXPECT_EQ(IMG_GetData(image.get())[image->stride + 3], 0x10);
    EXPECT_EQ(IMG_GetData(image.get())[image->stride + 5], 0x30);
    IMG_StepUp(&c);
    IMG_StepLeft(&c);
    EXPECT_EQ(c.address, IMG_GetData(image.get()));
    EXPECT_EQ(c.componentOffset[2], 16u);
}

namespace {
// The callbacks are plain function pointers and cannot capture state, so they count in file-level
// variables.
int releasedSets = 0;
void ReleaseSet(ImageSet*) { ++releasedSets; }
int releasedGroups = 0;
void ReleaseGroup(ImageSetGroup*) { ++releasedGroups; }
int notified = 0;
// The entry's second word arrives first and its first word last. The distinct values 11 and 22
// would reveal a swap.
void Notify(uintptr_t b, ImageSetEntry*, int32_t reason, uintptr_t a) {
    EXPECT_EQ(reason, 2);
    EXPECT_EQ(a, 11u);
    EXPECT_EQ(b, 22u);
    ++notified;
}
}  // namespace

TEST(Image, DestroyImageSetReleasesEverything) {
    static const ImageSetClass cls = {ReleaseSet, ReleaseGroup};
    static ImageSetOwner owner = {&cls};
    releasedSets = releasedGroups = notified = 0;
    // Zeroed memory leaves the unused links null, which is what ends the lists. The release hooks
    // only count and free nothing.
    ImageSet* set = static_cast<ImageSet*>(std::calloc(1, sizeof(ImageSet)));
    set->cls = &cls;
    ImageSetGroup* group = static_cast<ImageSetGroup*>(std::calloc(1, sizeof(ImageSetGroup)));
    group->owner = &owner;
    set->groups = group;
    for (int i = 0; i < 2; ++i) {
        ImageSetEntry* entry = static_cast<ImageSetEntry*>(std::calloc(1, sizeof(ImageSetEntry)));
        IMG_Create(&entry->first, &IMG_FormatGrey, 2, 2, nullptr, 0);
        // Two fields name the same image, so the teardown has to release it once, not once per
        // field.
        entry->derived1 = entry->first;
        IMG_Create(&entry->derived2, &IMG_FormatGrey, 1, 1, nullptr, 0);
        entry->notify = Notify;
        entry->wordA = 11;
        entry->wordB = 22;
        entry->next = group->entries;
        group->entries = entry;
    }
    IMG_DestroyImageSet(set);
    EXPECT_EQ(releasedSets, 1);
    EXPECT_EQ(releasedGroups, 1);
    EXPECT_EQ(notified, 2);
    // A null set is accepted and does nothing.
    IMG_DestroyImageSet(nullptr);
}
