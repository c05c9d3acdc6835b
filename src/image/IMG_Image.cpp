// Raster images: creation, release, copies, attributes, addressing and pixel cursors.
#include "image/IMG_Image.h"

#include <cstdlib>
#include <cstring>

#include "image/IMG_Internal.h"
#include "image/IMG_Tile.h"

namespace {

// Working values of one IMG_Create call, gathered from its attribute list.
struct CreateSettings {
    // Stays true unless the list names a data address, a parent or an allocate value other than 1.
    bool allocate = true;
    // Counted in bits: 16 pads rows to 2 bytes and 32 to 4, while other values leave them packed
    // to whole bytes.
    uint32_t alignment = 16;
    // Borrowed from the caller, the parent or the default map; the image receives its own copy.
    const ColorMap* colorMap = nullptr;
    RasterImage* parent = nullptr;
    bool tiled = false;
    // Records an unusable value while the list is being read; _IMG_Build refuses the image once
    // the list is finished.
    bool undefined = false;
    uint32_t tileWidth = 256;
    uint32_t tileHeight = 256;
    // The counts depend on the image size, so _IMG_Build fills them in before it reads the
    // attributes.
    uint32_t tilesAcross = 0;
    uint32_t tilesDown = 0;
};

// The colormap every indexed image gets when none is given: a 6 x 6 x 6 cube and 30 greys.
const ColorMap* _IMG_DefaultColorMap(int32_t* rc) {
    // Built on first use and kept for later calls. Images get copies of it, so destroying an image
    // leaves this map intact.
    static ColorMap* map = nullptr;
    *rc = 0;
    if (map == nullptr) {
        // 6 x 6 x 6 = 216 colours and 30 greys make 246, which fits the 256 values of an 8-bit
        // index.
        static const uint32_t levels[4] = {6, 6, 6, 30};
        const AttrPair pairs[] = {{CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
        *rc = CMAP_Create(&map, pairs, 1);
    }
    return map;
}

// Stride of a row of the given pixels under an alignment; 0 when it does not fit 32 bits.
uint64_t _IMG_Stride(uint32_t bitsPerPixel, uint32_t rowWidth, uint32_t alignment) {
    // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2. The 64-bit result is
    // returned even when it exceeds 32 bits, and _IMG_Build makes the range check.
    uint64_t stride = (static_cast<uint64_t>(bitsPerPixel) * rowWidth + 7) / 8;
    if (alignment == 16 && (stride & 1)) stride += 1;
    // Two steps reach a multiple of 4: 13 becomes 14 by the first and 16 by the second.
    if (alignment == 32) {
        if (stride & 1) stride += 1;
        if (stride & 2) stride += 2;
    }
    return stride;
}

// Matches by content rather than by address, so a caller's own copy of a built-in format still
// gets the built-in operations. The known flag tells _IMG_Build whether the type must be replaced.
const ImageClass* _IMG_ClassOf(const ImageFormat* format, bool* known) {
    static const struct {
        const ImageFormat* format;
        const ImageClass* cls;
    } builtIn[] = {{&IMG_FormatBitonal, &IMG_BitonalClass},
                   {&IMG_FormatMapped, &IMG_MappedClass},
                   {&IMG_FormatRgb, &IMG_RgbClass},
                   {&IMG_FormatGrey, &IMG_GreyClass}};
    for (const auto& entry : builtIn) {
        if (IMG_SameFormat(format, entry.format)) {
            *known = true;
            return entry.cls;
        }
    }
    *known = false;
    return &IMG_UnknownClass;
}

// Pairs are applied in list order, so a later pair overrides an earlier one that sets the same
// value. Some go straight into the image, the rest into the settings that _IMG_Build evaluates
// afterwards. Unknown tags are ignored.
void _IMG_ApplyCreatePair(RasterImage* image, CreateSettings& set, const AttrPair& pair) {
    const uintptr_t v = pair.value;
    switch (pair.tag) {
    case IMG_ATTR_DATA:
        image->data = reinterpret_cast<uint8_t*>(v);
        // The buffer belongs to the caller: without the owning flag IMG_ReleaseStorage does not
        // free it.
        set.allocate = false;
        image->flags &= ~IMG_FLAG_OWNS;
        break;
    case IMG_ATTR_ALLOCATE:
        set.allocate = v == 1;
        if (!set.allocate) image->flags &= ~IMG_FLAG_OWNS;
        break;
    case IMG_ATTR_PARENT:
        set.parent = reinterpret_cast<RasterImage*>(v);
        set.allocate = false;
        // The parent's map replaces one given earlier in the list; a colormap pair that follows
        // the parent pair wins over it.
        if (set.parent != nullptr && set.parent->colorMap != nullptr) {
            set.colorMap = set.parent->colorMap;
        }
        break;
    case IMG_ATTR_VIEW_X: image->viewX = static_cast<uint32_t>(v); break;
    case IMG_ATTR_VIEW_Y: image->viewY = static_cast<uint32_t>(v); break;
    case IMG_ATTR_ALIGNMENT: set.alignment = static_cast<uint32_t>(v); break;
    case IMG_ATTR_COLORMAP: set.colorMap = reinterpret_cast<const ColorMap*>(v); break;
    case IMG_ATTR_BIT_ORDER: image->bitOrder = v == 0 ? IMG_LSB_FIRST : IMG_MSB_FIRST; break;
    case IMG_ATTR_TILE_WIDTH:
    case IMG_ATTR_TILE_HEIGHT:
    case IMG_ATTR_TILES_ACROSS:
    case IMG_ATTR_TILES_DOWN: {
        // One tile tag is enough to make the image tiled; the values not given keep their
        // defaults.
        set.tiled = true;
        // A zero here would divide by zero; such a list is refused.
        if (v == 0 || v > UINT32_MAX) {
            set.undefined = true;
            break;
        }
        const uint32_t n = static_cast<uint32_t>(v);
        if (pair.tag == IMG_ATTR_TILE_WIDTH) {
            set.tileWidth = n;
            // Rounds up so that a partly filled last tile counts: 1000 pixels in tiles of 256 give
            // 1255 / 256 = 4. The 64-bit sum cannot wrap for widths near the 32-bit limit.
            set.tilesAcross = static_cast<uint32_t>((uint64_t{image->width} + n - 1) / n);
        } else if (pair.tag == IMG_ATTR_TILE_HEIGHT) {
            set.tileHeight = n;
            set.tilesDown = static_cast<uint32_t>((uint64_t{image->height} + n - 1) / n);
        } else if (pair.tag == IMG_ATTR_TILES_ACROSS) {
            set.tilesAcross = n;
            set.tileWidth = image->width / n;
        } else {
            set.tilesDown = n;
            set.tileHeight = image->height / n;
        }
        break;
    }
    case IMG_ATTR_MARK: image->flags |= IMG_FLAG_MARK; break;
    case IMG_ATTR_RESIDENT_MAX:
        image->residentMax = static_cast<uint32_t>(v);
        if (v == 0) set.undefined = true;
        break;
    case IMG_ATTR_LAZY_TILES:
        // The tag alone makes the image tiled; its value decides just the lazy flag.
        set.tiled = true;
        if (v != 0) image->flags |= IMG_FLAG_LAZY;
        break;
    default: break;
    }
}

// A view must lie inside its parent and use the parent's pixel size, so that every row it
// addresses stays inside the parent's buffer.
bool _IMG_ViewFits(const RasterImage* view, const RasterImage* parent) {
    // The view takes over the parent's stride and computes its addresses with its own pixel size,
    // so the two sizes must agree.
    if (parent->format.bitsPerPixel != view->format.bitsPerPixel) return false;
    // The sums are made in 64 bits: an offset of 4294967295 plus a width of 2 would wrap to 1 in
    // 32 bits and pass the test.
    return static_cast<uint64_t>(view->viewX) + view->width <= parent->width &&
           static_cast<uint64_t>(view->viewY) + view->height <= parent->height;
}

// Records the tile geometry of a tiled image and builds its grid; 0, 1 or 6006.
int32_t _IMG_BuildTiled(RasterImage* image, const CreateSettings& set) {
    // Storage allocation and release both choose the tile path by this flag, so it is set before
    // anything can fail.
    image->flags |= IMG_FLAG_TILED;
    // A tiled image keeps its pixels in its tiles only; a data address would be taken for a
    // flat buffer by the pixel loops.
    image->data = nullptr;
    image->tileWidth = set.tileWidth;
    image->tileHeight = set.tileHeight;
    image->tilesAcross = set.tilesAcross;
    image->tilesDown = set.tilesDown;
    // Tiles narrower than a pixel (more tiles than pixels) have no geometry either.
    if (image->tileWidth == 0 || image->tileHeight == 0) return IMG_ERR_UNSUPPORTED;
    // The 64-bit product is checked before it is narrowed. The limit is 16777216 tiles, so a grid
    // of 4096 x 4096 just passes.
    const uint64_t count = uint64_t{image->tilesAcross} * image->tilesDown;
    if (count > (1u << 24)) return IMG_ERR_MEMORY;
    image->tileCount = static_cast<uint32_t>(count);
    return IMG_BuildTileGrid(image) == 0 ? IMG_OK : IMG_ERR_MEMORY;
}

// Reads the attributes, then sets up the colormap, the operations and the geometry, and finally
// either a view of the parent or storage of its own. It returns at the first failure with the
// image partly built, and IMG_Create destroys that remainder.
int32_t _IMG_Build(RasterImage* image, const ImageFormat* format, const AttrPair* attrs,
                   int32_t count) {
    CreateSettings set;
    // Tile counts for the default tile size of 256, rounded up; a tile attribute for the same
    // direction replaces them.
    set.tilesAcross = static_cast<uint32_t>((uint64_t{image->width} + 255) / 256);
    set.tilesDown = static_cast<uint32_t>((uint64_t{image->height} + 255) / 256);
    for (int32_t i = 0; attrs != nullptr && i < count; ++i) {
        _IMG_ApplyCreatePair(image, set, attrs[i]);
    }
    // Tile values of 0 and a resident maximum of 0 leave the geometry undefined.
    if (set.undefined) return IMG_ERR_UNSUPPORTED;
    // A view addresses one flat buffer, so it cannot have a tile grid of its own.
    if (set.tiled && set.parent != nullptr) return IMG_ERR_UNSUPPORTED;

    // Colormap: a direct format copies the given or the parent's map; an indexed format falls
    // back on the engine's default map.
    const ColorMap* colorMap = set.colorMap;
    if (format->direct == 0 && colorMap == nullptr) {
        int32_t rc = 0;
        colorMap = _IMG_DefaultColorMap(&rc);
        if (rc != 0) return rc;
    }
    if (colorMap != nullptr) {
        // The image holds a copy because IMG_Destroy destroys the image's map; the source map
        // stays with its owner.
        const int32_t rc = CMAP_Copy(colorMap, &image->colorMap);
        if (rc != 0) return rc;
    }

    bool known = false;
    image->cls = _IMG_ClassOf(format, &known);
    image->format = *format;
    // The caller's type number is not kept for an unmatched format, so it cannot be mistaken for a
    // built-in type. The other format fields stay as given.
    if (!known) image->format.type = IMG_TYPE_OTHER;

    // A flat image counts as a single tile of its own size, which lets the cursors and
    // IMG_GetFullRowBytes use the same arithmetic for both kinds.
    image->tileWidth = image->width;
    image->tileHeight = image->height;
    image->tilesAcross = image->tilesDown = image->tileCount = 1;

    if (set.parent != nullptr) {
        RasterImage* parent = set.parent;
        // The pixels of a tiled parent do not lie in one buffer with a constant stride, so it
        // cannot carry a view.
        if (!_IMG_ViewFits(image, parent) || (parent->flags & IMG_FLAG_TILED)) {
            return IMG_ERR_UNSUPPORTED;
        }
        image->flags |= IMG_FLAG_VIEW;
        image->parent = parent;
        image->rowAlignment = parent->rowAlignment;
        // Stepping by the parent's stride leads from one row of the view to the next, although the
        // view itself may be much narrower.
        image->stride = parent->stride;
        image->data = IMG_GetPixelAddress(parent, static_cast<int32_t>(image->viewX),
                                          static_cast<int32_t>(image->viewY), nullptr, nullptr,
                                          nullptr);
        // A buffer the parent owns is shared with the view through IMG_ShareBuffer. One the parent
        // merely borrows is used by address alone, and the view must not own it either.
        if (parent->flags & IMG_FLAG_OWNS) {
            const int32_t rc = IMG_ShareBuffer(parent, image);
            if (rc != 0) return rc;
        } else {
            image->flags &= ~IMG_FLAG_OWNS;
        }
        return IMG_OK;
    }

    image->rowAlignment = set.alignment;
    if (set.tiled) {
        const int32_t rc = _IMG_BuildTiled(image, set);
        if (rc != 0) return rc;
    }
    // Must follow _IMG_BuildTiled, which sets the tile width: the stride of a tiled image spans
    // one tile row, that of a flat image the full width.
    const uint64_t stride = _IMG_Stride(format->bitsPerPixel, image->tileWidth, set.alignment);
    if (stride > UINT32_MAX) return IMG_ERR_MEMORY;
    image->stride = static_cast<uint32_t>(stride);
    // Without allocation the image keeps the data address from the list, or null when none was
    // given.
    if (set.allocate) {
        image->flags |= IMG_FLAG_OWNS;
        if (IMG_AllocateStorage(image, set.alignment) != 0) return IMG_ERR_MEMORY;
    }
    return IMG_OK;
}

// Copies the pixel rows of a flat image; a view copies only its own bytes of each row.
void _IMG_CopyPixels(const RasterImage* source, RasterImage* copy) {
    // Either side may lack a flat buffer, for example a source created without storage; the copy
    // then keeps its zeroed pixels.
    if (source->data == nullptr || copy->data == nullptr) return;
    // A view's stride is its parent's, so copying whole strides from the view's last row could
    // read beyond the end of the parent's buffer.
    const size_t rowBytes =
        (source->flags & IMG_FLAG_VIEW) ? IMG_RowBytes(source) : source->stride;
    for (uint32_t y = 0; y < source->height; ++y) {
        std::memcpy(IMG_Row(copy, y), IMG_Row(source, y), rowBytes);
    }
}

// Copies the tiles of a tiled image into the matching tiles of its copy, tile by tile; false
// when a tile of the copy cannot be fetched.
bool _IMG_CopyTiles(RasterImage* source, RasterImage* copy) {
    // Both grids are walked in step, down the first column and rightwards along each row, ending
    // where either runs out.
    ImageTile* sourceRow = source->firstTile;
    ImageTile* copyRow = copy->firstTile;
    for (; sourceRow != nullptr && copyRow != nullptr;
         sourceRow = sourceRow->down, copyRow = copyRow->down) {
        ImageTile* from = sourceRow;
        ImageTile* to = copyRow;
        for (; from != nullptr && to != nullptr; from = from->right, to = to->right) {
            to->flags = from->flags | (to->flags & IMG_TILE_RESIDENT);
            // The current data takes precedence over the tile's buffer. A source tile with neither
            // has no pixels to copy, and its counterpart's pixels are left alone.
            const uint8_t* data = from->current != nullptr ? from->current : from->buffer;
            if (data == nullptr) continue;
            uint8_t* target = IMG_FetchTile(copy, to);
            if (target == nullptr) return false;
            // Tiles at the right and bottom edges are full-sized too, so the same byte count fits
            // each tile; the stride is that of one tile row.
            std::memcpy(target, data, static_cast<size_t>(copy->stride) * copy->tileHeight);
        }
    }
    return true;
}

}  // namespace

// The type number is left out of the comparison, so two formats with the same layout match
// whatever they are called. A null format matches nothing, not even another null.
int32_t IMG_SameFormat(const ImageFormat* a, const ImageFormat* b) {
    if (a == nullptr || b == nullptr) return 0;
    if (a->model != b->model || a->direct != b->direct || a->bitsPerPixel != b->bitsPerPixel ||
        a->componentCount != b->componentCount) {
        return 0;
    }
    // All four entries count, even those beyond the component count, so a caller's format must
    // have zeros where the built-in ones have them.
    for (int c = 0; c < 4; ++c) {
        if (a->componentSize[c] != b->componentSize[c] ||
            a->componentSecond[c] != b->componentSecond[c]) {
            return 0;
        }
    }
    return 1;
}

// The alignment is not needed because the stride already contains the padding. Flat pixels start
// as zero bytes. The result is 0 or 1.
int32_t IMG_AllocateStorage(RasterImage* image, uint32_t /*alignment*/) {
    if (image->flags & IMG_FLAG_TILED) return IMG_AllocateTileStorage(image);
    const size_t size = static_cast<size_t>(image->stride) * image->height;
    // A zero-sized image still gets a buffer, so that owning images always hold one.
    image->data = static_cast<uint8_t*>(std::calloc(size != 0 ? size : 1, 1));
    return image->data != nullptr ? 0 : 1;
}

// Frees the tiles of a tiled image, then gives up the flat buffer in the way its ownership
// demands. The structure itself, its colormap and its attached block stay for IMG_Destroy.
void IMG_ReleaseStorage(RasterImage* image) {
    if ((image->flags & IMG_FLAG_TILED) && !(image->flags & IMG_FLAG_VIEW)) {
        IMG_FreeTiles(image, (image->flags & IMG_FLAG_OWNS) != 0);
    }
    // Another image may still use a shared buffer, so the share is dropped rather than the memory
    // freed here.
    if (image->sharedHandle != nullptr) {
        IMG_DropShare(image);
    } else if ((image->flags & IMG_FLAG_OWNS) && !(image->flags & IMG_FLAG_VIEW)) {
        std::free(image->data);
    }
    // Clearing the address keeps later code from using the released buffer.
    image->data = nullptr;
}

// Either hands over a finished image or leaves *out null with an error code. The caller releases
// the image with IMG_Destroy.
int32_t IMG_Create(RasterImage** out, const ImageFormat* format, uint32_t width, uint32_t height,
                   const AttrPair* attrs, int32_t count) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (format == nullptr) return IMG_ERR_UNSUPPORTED;
    // Zeroed memory gives null pointers and clear flags, which lets IMG_Destroy run after a
    // failure at any stage of _IMG_Build.
    RasterImage* image = static_cast<RasterImage*>(std::calloc(1, sizeof(RasterImage)));
    if (image == nullptr) return IMG_ERR_MEMORY;
    // These defaults are set before the attribute list is read, so that the list can override bit
    // order and resident maximum.
    image->bitOrder = IMG_MSB_FIRST;
    image->width = width;
    image->height = height;
    image->residentMax = 20;
    const int32_t rc = _IMG_Build(image, format, attrs, count);
    if (rc != 0) {
        IMG_Destroy(image);
        return rc;
    }
    *out = image;
    return IMG_OK;
}

// The storage goes first, because its release reads flags and pointers in the structure that is
// freed last. The colormap pointer is null for a direct image without a map.
void IMG_Destroy(RasterImage* image) {
    if (image == nullptr) return;
    IMG_ReleaseStorage(image);
    CMAP_Destroy(image->colorMap);
    std::free(image->attached);
    std::free(image);
}

// Makes an independent image with its own pixels, colormap, attached block and linked image. The
// grid of a tiled source must be built before storage is allocated, and storage before pixels are
// copied.
int32_t IMG_Copy(const RasterImage* source, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr) return IMG_ERR_UNSUPPORTED;
    RasterImage* copy = static_cast<RasterImage*>(std::calloc(1, sizeof(RasterImage)));
    if (copy == nullptr) return IMG_ERR_MEMORY;
    // Usable from the first step on, since the zeroed structure has null for whatever is not yet
    // made.
    auto fail = [&](int32_t rc) {
        IMG_Destroy(copy);
        return rc;
    };
    // The copy is never a view and always owns fresh storage.
    copy->flags = (source->flags & ~IMG_FLAG_VIEW) | IMG_FLAG_OWNS;
    copy->cls = source->cls;
    copy->tileWidth = source->tileWidth;
    copy->tileHeight = source->tileHeight;
    copy->tilesAcross = source->tilesAcross;
    copy->tilesDown = source->tilesDown;
    copy->tileCount = source->tileCount;
    copy->residentMax = source->residentMax;
    if (source->flags & IMG_FLAG_VIEW) {
        // A flat view's tile geometry is its own size.
        copy->tileWidth = source->width;
        copy->tileHeight = source->height;
    }
    copy->width = source->width;
    copy->height = source->height;
    copy->format = source->format;
    // The stride is kept even for a view. A view of 50 rows in a parent with a stride of 1000
    // gives a copy of 50000 bytes, of which each row uses just the view's own part.
    copy->stride = source->stride;
    copy->bitOrder = source->bitOrder;
    copy->rowAlignment = source->rowAlignment;
    if (source->attached != nullptr) {
        copy->attached = static_cast<uint8_t*>(std::malloc(IMG_ATTACHED_BLOCK_SIZE));
        if (copy->attached == nullptr) return fail(IMG_ERR_MEMORY);
        std::memcpy(copy->attached, source->attached, IMG_ATTACHED_BLOCK_SIZE);
    }
    if (source->colorMap != nullptr) {
        const int32_t rc = CMAP_Copy(source->colorMap, &copy->colorMap);
        if (rc != 0) return fail(rc);
    }
    if (source->flags & IMG_FLAG_TILED) {
        // The hooks are in place before the grid and the tile storage are made.
        copy->tileHooks = source->tileHooks;
        if (IMG_BuildTileGrid(copy) != 0) return fail(IMG_ERR_MEMORY);
    }
    if (IMG_AllocateStorage(copy, copy->rowAlignment) != 0) return fail(IMG_ERR_MEMORY);
    if (source->flags & IMG_FLAG_TILED) {
        // The cast is sound because _IMG_CopyTiles only reads the source's tiles.
        if (!_IMG_CopyTiles(const_cast<RasterImage*>(source), copy)) return fail(IMG_ERR_MEMORY);
    } else {
        _IMG_CopyPixels(source, copy);
    }
    // The recursion follows the links to their end, so a chain of linked images must not lead back
    // to itself.
    if (source->linked != nullptr) {
        const int32_t rc = IMG_Copy(source->linked, &copy->linked);
        if (rc != 0) return fail(rc);
    }
    *out = copy;
    return IMG_OK;
}

// Each value is the address of a variable to fill; zero values and other tags are skipped. A null
// image is reported as success with nothing written, so callers should initialise their variables.
int32_t IMG_GetAttributes(RasterImage* image, AttrPair* attrs, int32_t count) {
    if (image == nullptr) return IMG_OK;
    for (int32_t i = 0; attrs != nullptr && i < count; ++i) {
        const uintptr_t v = attrs[i].value;
        if (v == 0) continue;
        switch (attrs[i].tag) {
        case IMG_ATTR_DATA: *reinterpret_cast<uint8_t**>(v) = image->data; break;
        // Writes 32 bits, whereas the data and colormap tags write a whole pointer; the caller's
        // variable must match.
        case IMG_ATTR_ALLOCATE:
            *reinterpret_cast<uint32_t*>(v) = (image->flags & IMG_FLAG_OWNS) ? 1 : 0;
            break;
        // This is the image's own map, not a copy, so the caller must not destroy it.
        case IMG_ATTR_COLORMAP: *reinterpret_cast<ColorMap**>(v) = image->colorMap; break;
        default: break;
        }
    }
    return IMG_OK;
}

// Pairs take effect one by one: when copying a colormap fails, the changes made by earlier pairs
// remain.
int32_t IMG_SetAttributes(RasterImage* image, const AttrPair* attrs, int32_t count) {
    if (image == nullptr) return IMG_ERR_UNSUPPORTED;
    for (int32_t i = 0; attrs != nullptr && i < count; ++i) {
        const uintptr_t v = attrs[i].value;
        // Ignored for tiled images, whose pixels live in their tiles. The stride and height do not
        // change, so a new buffer must suit them.
        if (attrs[i].tag == IMG_ATTR_DATA && !(image->flags & IMG_FLAG_TILED)) {
            // An image sharing its buffer gives up its share; one owning its buffer frees it.
            // Either way an owning image owns the new buffer in its place.
            const bool owns = (image->flags & IMG_FLAG_OWNS) != 0;
            if (image->sharedHandle != nullptr) {
                IMG_DropShare(image);
            } else if (owns && !(image->flags & IMG_FLAG_VIEW)) {
                std::free(image->data);
            }
            // A view that owned its pixels becomes an ordinary owner, so that IMG_ReleaseStorage
            // will free the new buffer. As std::free is used, that buffer must come from malloc or
            // calloc.
            if (owns) image->flags &= ~IMG_FLAG_VIEW;
            image->data = reinterpret_cast<uint8_t*>(v);
        } else if (attrs[i].tag == IMG_ATTR_COLORMAP && v != 0) {
            ColorMap* copy = nullptr;
            // The new map is copied before the old one is destroyed, so a failure leaves the old
            // map in place and passing the image's own map works too.
            const int32_t rc = CMAP_Copy(reinterpret_cast<const ColorMap*>(v), &copy);
            if (rc != 0) return rc;
            CMAP_Destroy(image->colorMap);
            image->colorMap = copy;
        }
    }
    return IMG_OK;
}

// These getters do not test for null; the image must exist.
uint32_t IMG_GetWidth(const RasterImage* image) { return image->width; }
uint32_t IMG_GetHeight(const RasterImage* image) { return image->height; }
uint32_t IMG_GetBitsPerPixel(const RasterImage* image) { return image->format.bitsPerPixel; }
uint8_t* IMG_GetData(const RasterImage* image) { return image->data; }
uint32_t IMG_GetRowAlignment(const RasterImage* image) { return image->rowAlignment; }
const ImageFormat* IMG_GetFormat(const RasterImage* image) { return &image->format; }
uint32_t IMG_GetFormatType(const RasterImage* image) { return image->format.type; }
uint32_t IMG_GetBitOrder(const RasterImage* image) { return image->bitOrder; }
uint32_t IMG_GetStride(const RasterImage* image) { return image->stride; }
// A tiled image with 4 tiles across and a stride of 32 gives 128; a flat one has a single tile and
// gives its stride.
uint32_t IMG_GetFullRowBytes(const RasterImage* image) {
    return image->stride * image->tilesAcross;
}
uint32_t IMG_GetTileWidth(const RasterImage* image) { return image->tileWidth; }
uint32_t IMG_GetTileHeight(const RasterImage* image) { return image->tileHeight; }
ColorMap* IMG_GetColorMap(const RasterImage* image) { return image->colorMap; }
// For 1-bit pixels x = 10 gives 2; for 8 and 24 bits the result is 0.
uint32_t IMG_GetBitOffset(const RasterImage* image, uint32_t x) {
    return static_cast<uint32_t>((static_cast<uint64_t>(image->format.bitsPerPixel) * x) % 8);
}

// For a flat image the coordinates are not checked against its size, so the caller keeps them in
// range. Column and row come back as 0 there, which is why IMG_InitCursor restores them.
uint8_t* IMG_GetPixelAddress(const RasterImage* image, int32_t x, int32_t y, ImageTile** tile,
                             uint32_t* columnInTile, uint32_t* rowInTile) {
    if (image->flags & IMG_FLAG_TILED) {
        return IMG_TiledPixelAddress(const_cast<RasterImage*>(image), x, y, tile, columnInTile,
                                     rowInTile);
    }
    if (tile != nullptr) *tile = image->firstTile;
    if (columnInTile != nullptr) *columnInTile = 0;
    if (rowInTile != nullptr) *rowInTile = 0;
    if (image->data == nullptr) return nullptr;
    // This is the byte that holds the pixel: 1-bit pixel 10 lies in byte 10 / 8 = 1, and
    // IMG_GetBitOffset gives its place inside. The 64-bit product cannot overflow.
    const int64_t bitX = static_cast<int64_t>(image->format.bitsPerPixel) * x;
    return image->data + static_cast<int64_t>(y) * image->stride + bitX / 8;
}

// Prepares a cursor for the step functions, which update the address, the mask and the counters
// without looking the pixel up again. The image must outlive the cursor.
void IMG_InitCursor(PixelCursor* cursor, const RasterImage* image, uint32_t x, uint32_t y) {
    std::memset(cursor, 0, sizeof(*cursor));
    cursor->image = image;
    cursor->bitOrder = image->bitOrder;
    // In a tiled image the bit position counts from the start of the pixel's tile row.
    uint32_t column = x, row = y;
    cursor->address = IMG_GetPixelAddress(image, static_cast<int32_t>(x), static_cast<int32_t>(y),
                                          &cursor->tile, &column, &row);
    if (!(image->flags & IMG_FLAG_TILED)) {
        column = x;
        row = y;
    }
    // Column 10 has bit position 2, which is mask 0x04 with the lowest bit first and 0x20 with the
    // highest bit first.
    cursor->mask = image->bitOrder == IMG_LSB_FIRST ? (1u << (column % 8)) : (0x80u >> (column % 8));
    cursor->bitOffset = IMG_GetBitOffset(image, column);
    cursor->bitsPerPixel = image->format.bitsPerPixel;
    cursor->stride = image->stride;
    uint32_t offset = 0;
    // Adds up the sizes of the preceding components: 8, 8, 8 gives the bit offsets 0, 8 and 16.
    for (uint32_t c = 0; c < image->format.componentCount && c < 4; ++c) {
        cursor->componentOffset[c] = offset;
        offset += image->format.componentSize[c];
    }
    // Both counters of a pair include the current pixel, so they add up to the tile size plus 1:
    // column 10 of 256 gives 11 and 246. A counter that drops to 0 tells a step that it has left
    // the tile.
    cursor->rowCounter = row + 1;
    cursor->rowsLeft = image->tileHeight - row;
    cursor->columnCounter = column + 1;
    cursor->columnsLeft = image->tileWidth - column;
    // Distance in bytes from the first to the last pixel of a tile row: 255 x 24 / 8 = 765 for 256
    // pixels of 24 bits.
    cursor->lastPixelOffset =
        static_cast<uint32_t>((static_cast<uint64_t>(image->tileWidth ? image->tileWidth - 1 : 0) *
                               cursor->bitsPerPixel) >> 3);
    cursor->lastRowOffset = (image->tileHeight ? image->tileHeight - 1 : 0) * image->stride;
}

namespace {

// Current data of the cursor's tile and of a neighbour, both through the cache.
uint8_t* _IMG_TileData(const PixelCursor* c, ImageTile* tile) {
    // The result may be null, and the step functions test it before changing tiles.
    return IMG_FetchTile(const_cast<RasterImage*>(c->image), tile);
}

// Moves a 1-bit cursor's mask onto the first (or last) pixel of a byte.
void _IMG_MaskToEdge(PixelCursor* c, bool first) {
    const bool msb = c->bitOrder != IMG_LSB_FIRST;
    // The first pixel is the highest bit when the highest bit comes first and the lowest bit
    // otherwise; for the last pixel it is the reverse.
    c->mask = (first == msb) ? 0x80u : 1u;
}

}  // namespace

// No step function stops at the edge of the image: without a neighbouring tile the address simply
// moves on. The caller must limit the steps before reading or writing.
void IMG_StepRight(PixelCursor* c) {
    ++c->columnCounter;
    --c->columnsLeft;
    if (c->columnsLeft == 0 && c->tile != nullptr && c->tile->right != nullptr) {
        uint8_t* here = _IMG_TileData(c, c->tile);
        uint8_t* next = _IMG_TileData(c, c->tile->right);
        if (here != nullptr && next != nullptr) {
            // Takes the row's start offset over to the next tile. With 8-bit pixels and a stride
            // of 256, the last pixel of row 2 is at 767, and 767 - 255 = 512 starts the same row
            // there.
            c->address = (c->address - here - c->lastPixelOffset) + next;
            c->tile = c->tile->right;
            c->columnsLeft = c->image->tileWidth;
            c->columnCounter = 1;
            if (c->bitsPerPixel == 1) _IMG_MaskToEdge(c, true);
            return;
        }
    }
    if (c->bitsPerPixel == 1) {
        if (c->bitOrder == IMG_LSB_FIRST) {
            c->mask <<= 1;
            // The bit has moved past the top of the byte, so the next pixel is the lowest bit of
            // the following byte.
            if (c->mask > 0x80) {
                c->mask = 1;
                ++c->address;
            }
        } else {
            c->mask >>= 1;
            if (c->mask == 0) {
                c->mask = 0x80;
                ++c->address;
            }
        }
        return;
    }
    // Whole bytes per pixel: 1 for 8 bits and 3 for 24.
    c->address += c->bitsPerPixel / 8;
}

void IMG_StepLeft(PixelCursor* c) {
    --c->columnCounter;
    ++c->columnsLeft;
    if (c->columnCounter == 0 && c->tile != nullptr && c->tile->left != nullptr) {
        uint8_t* here = _IMG_TileData(c, c->tile);
        uint8_t* previous = _IMG_TileData(c, c->tile->left);
        if (here != nullptr && previous != nullptr) {
            // Reverses the crossing in IMG_StepRight: row start 512 plus 255 gives 767, the last
            // pixel of the same row in the left tile.
            c->address = previous + (c->address - here) + c->lastPixelOffset;
            c->tile = c->tile->left;
            c->columnCounter = c->image->tileWidth;
            c->columnsLeft = 1;
            if (c->bitsPerPixel == 1) {
                // The last pixel of a tile row sits at bit (tile width - 1) of its byte.
                const uint32_t bit = (c->image->tileWidth - 1) % 8;
                // A tile width of 20 gives bit 19 % 8 = 3, so the mask is 0x08 or 0x10 depending
                // on the bit order.
                c->mask = c->bitOrder == IMG_LSB_FIRST ? (1u << bit) : (0x80u >> bit);
            }
            return;
        }
    }
    if (c->bitsPerPixel == 1) {
        if (c->bitOrder == IMG_LSB_FIRST) {
            c->mask >>= 1;
            // The lowest bit was the byte's first pixel in this order, so the pixel to its left is
            // the highest bit of the byte before.
            if (c->mask == 0) {
                c->mask = 0x80;
                --c->address;
            }
        } else {
            c->mask <<= 1;
            if (c->mask > 0x80) {
                c->mask = 1;
                --c->address;
            }
        }
        return;
    }
    c->address -= c->bitsPerPixel / 8;
}

void IMG_StepDown(PixelCursor* c) {
    ++c->rowCounter;
    --c->rowsLeft;
    if (c->rowsLeft == 0 && c->tile != nullptr && c->tile->down != nullptr) {
        uint8_t* here = _IMG_TileData(c, c->tile);
        uint8_t* below = _IMG_TileData(c, c->tile->down);
        if (here != nullptr && below != nullptr) {
            // Keeps the column and drops the rows: with 256 rows and a stride of 256, offset 65290
            // less 65280 leaves 10. The mask stays valid because the column is the same.
            c->address = below + (c->address - here) - c->lastRowOffset;
            c->tile = c->tile->down;
            c->rowsLeft = c->image->tileHeight;
            c->rowCounter = 1;
            return;
        }
    }
    c->address += c->stride;
}

void IMG_StepUp(PixelCursor* c) {
    --c->rowCounter;
    ++c->rowsLeft;
    if (c->rowCounter == 0 && c->tile != nullptr && c->tile->up != nullptr) {
        uint8_t* here = _IMG_TileData(c, c->tile);
        uint8_t* above = _IMG_TileData(c, c->tile->up);
        if (here != nullptr && above != nullptr) {
            // The opposite of IMG_StepDown: column offset 10 in the first row becomes 65290, the
            // same column in the last row of the tile above.
            c->address = above + (c->address - here) + c->lastRowOffset;
            c->tile = c->tile->up;
            c->rowCounter = c->image->tileHeight;
            c->rowsLeft = 1;
            return;
        }
    }
    c->address -= c->stride;
}

// A 1-bit pixel reads as 0 or 1 wherever its bit lies. Other depths than 1, 8 and 24 read as 0.
// The address must not be null.
uint32_t IMG_CursorGet(const PixelCursor* c) {
    switch (c->bitsPerPixel) {
    case 1: return (*c->address & c->mask) ? 1u : 0u;
    case 8: return *c->address;
    case 24:
        // The first byte becomes the highest: 0x12, 0x34, 0x56 give 0x123456, the layout
        // IMG_CursorSet takes apart again.
        return (static_cast<uint32_t>(c->address[0]) << 16) |
               (static_cast<uint32_t>(c->address[1]) << 8) | c->address[2];
    default: return 0;
    }
}

// The cursor itself does not change, just the pixel. Any nonzero value sets a 1-bit pixel, while
// 8-bit pixels keep the low 8 bits, so 300 is stored as 44.
void IMG_CursorSet(const PixelCursor* c, uint32_t value) {
    switch (c->bitsPerPixel) {
    case 1:
        if (value) *c->address |= static_cast<uint8_t>(c->mask);
        else *c->address &= static_cast<uint8_t>(~c->mask);
        break;
    case 8: *c->address = static_cast<uint8_t>(value); break;
    case 24:
        c->address[0] = static_cast<uint8_t>(value >> 16);
        c->address[1] = static_cast<uint8_t>(value >> 8);
        c->address[2] = static_cast<uint8_t>(value);
        break;
    default: break;
    }
}

// The entry is not unlinked from its group, so a caller destroying a single entry must take it off
// the list first.
void IMG_DestroyImageSetEntry(ImageSetEntry* entry) {
    if (entry == nullptr) return;
    // The callback runs while the entry and its images still exist.
    if (entry->notify != nullptr) entry->notify(entry->wordB, entry, 2, entry->wordA);
    // The derived images may be the first image or one another. The comparisons here and below
    // ensure that each distinct image is destroyed once.
    if (entry->derived2 != nullptr && entry->derived2 != entry->first) {
        IMG_Destroy(entry->derived2);
    }
    if (entry->derived1 != nullptr && entry->derived1 != entry->first &&
        entry->derived1 != entry->derived2) {
        IMG_Destroy(entry->derived1);
    }
    IMG_Destroy(entry->first);
    std::free(entry);
}

void IMG_DestroyImageSetGroup(ImageSetGroup* group) {
    if (group == nullptr) return;
    for (ImageSetEntry* entry = group->entries; entry != nullptr;) {
        // The link must be read before the entry that holds it is freed.
        ImageSetEntry* next = entry->next;
        IMG_DestroyImageSetEntry(entry);
        entry = next;
    }
    // The release hook runs after the entries are gone but before the group's memory is freed. The
    // owner is read here, so it must still exist.
    if (group->owner != nullptr && group->owner->cls != nullptr &&
        group->owner->cls->releaseGroup != nullptr) {
        group->owner->cls->releaseGroup(group);
    }
    std::free(group);
}

// Works from the inside out: groups with their entries, then the class's release hook, then the
// set's own memory.
void IMG_DestroyImageSet(ImageSet* set) {
    if (set == nullptr) return;
    for (ImageSetGroup* group = set->groups; group != nullptr;) {
        ImageSetGroup* next = group->next;
        IMG_DestroyImageSetGroup(group);
        group = next;
    }
    if (set->cls != nullptr && set->cls->releaseSet != nullptr) set->cls->releaseSet(set);
    std::free(set);
}
