// Pixel surfaces, the screen surface, and PNG output and input through libpng.
#include "platform/gdi/GDI_Internal.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>

#include <cstdio>

namespace {

struct ScreenState {
    GDI_Surface surface;
    bool made = false;
};

// The static is built on the first call, and the address of its surface then stays the same for
// the whole run, even when GDI_SetScreen replaces the contents.
ScreenState& _GDI_Screen() {
    static ScreenState screen;
    return screen;
}

}  // namespace

static bool _GDI_SizeOk(int width, int height) {
    // The product is taken in 64 bits because two large ints would overflow 32. With the limit at
    // 1 << 26, 8192 x 8192 just passes and 8193 x 8192 fails; a zero width or height passes and
    // gives an empty surface.
    return width >= 0 && height >= 0 && int64_t(width) * int64_t(height) <= GDI_MAX_SURFACE_PIXELS;
}

int GDI_InitSurface(GDI_Surface& surface, int width, int height, GDI_DeviceKind kind, uint32_t xrgb) {
    // Checked before any field is written, so a refused size leaves the surface as it was.
    if (!_GDI_SizeOk(width, height)) return 1;
    surface.width = width;
    surface.height = height;
    // A two-colour device holds only black and white, like a monochrome bitmap.
    surface.bitsPixel = kind == GDI_DEVICE_MONO ? 1 : 32;
    surface.kind = kind;
    surface.pixels.assign(size_t(width) * size_t(height), kind == GDI_DEVICE_MONO ? GDIX_ToMono(xrgb) : xrgb & 0x00FFFFFFu);
    return 0;
}

int GDI_ResizeSurface(GDI_Surface& surface, int width, int height, uint32_t xrgb) {
    if (!_GDI_SizeOk(width, height)) return 1;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), xrgb & 0x00FFFFFFu);
    const int keepW = std::min(width, surface.width), keepH = std::min(height, surface.height);
    // Rows are copied one at a time because the row length changes: going from 4 x 3 to 6 x 2
    // keeps 4 pixels of 2 rows, and row 1 moves from index 4 to index 6.
    for (int y = 0; y < keepH; ++y)
        std::copy_n(surface.pixels.begin() + ptrdiff_t(y) * surface.width, keepW,
                    pixels.begin() + ptrdiff_t(y) * width);
    surface.pixels.swap(pixels);
    surface.width = width;
    surface.height = height;
    return 0;
}

COLORREF GDI_SurfacePixel(const GDI_Surface& surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return CLR_INVALID;
    // Rows follow each other without gaps: x 3, y 2 on a surface 10 wide reads pixel 23.
    return GDIX_ColourRef(surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)]);
}

GDI_Surface* GDI_GetScreenSurface() {
    ScreenState& screen = _GDI_Screen();
    if (!screen.made) {
        GDI_InitSurface(screen.surface, 1024, 768, GDI_DEVICE_TRUECOLOUR, 0);
        screen.made = true;
    }
    return &screen.surface;
}

int GDI_SetScreen(int width, int height, GDI_DeviceKind kind) {
    ScreenState& screen = _GDI_Screen();
    GDI_Surface fresh;
    // The new screen is built aside, so a bad size leaves the current one in place.
    if (GDI_InitSurface(fresh, width, height, kind, 0) != 0) return 1;
    // Moves into the same object: a surface pointer handed out earlier still points at the screen,
    // but pointers into its old pixels do not.
    screen.surface = std::move(fresh);
    // Stops a later GDI_GetScreenSurface from putting the 1024 x 768 default over this screen.
    screen.made = true;
    return 0;
}

GDI_Surface* GDI_GetDCSurface(HDC hdc) {
    GdiDc* dc = GDIX_Dc(hdc);
    return dc ? GDIX_DcSurface(dc) : nullptr;
}

// ---- PNG -------------------------------------------------------------------------------------

namespace {

// Closes the file however the libpng calls end.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file) fclose(file);
    }
};

}  // namespace

int GDI_WritePngRows(int width, int height, GDI_PngRowFn rows, void* context, const char* path) {
    if (!path || !rows || width <= 0 || height <= 0) return 1;
    FileCloser closer{fopen(path, "wb")};
    if (!closer.file) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return 1;
    png_infop info = png_create_info_struct(png);
    // Made before setjmp, so the jump after a libpng error does not skip its destructor.
    std::vector<png_byte> row(size_t(width) * 3);
    // libpng reports an error by jumping back here, where setjmp then answers non-zero, so an
    // error raised by the calls below ends in this branch.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return 1;
    }
    png_init_io(png, closer.file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A drawing is long runs of flat colour, most rows much like the one above: run-length
    // matching on rows less the row above finds them at a third to a quarter of the default's
    // time (no filter search on every row, no long match search), in a file some 10-20% larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = rows(context, y);
        if (!src) {
            png_destroy_write_struct(&png, &info);
            return 1;
        }
        png_byte* out = row.data();
        for (int x = 0; x < width; ++x, out += 3) {
            // The pixel 0x00123456 becomes the bytes 0x12, 0x34, 0x56; the casts keep the low 8
            // bits, and the top byte of the pixel is never written.
            out[0] = png_byte(src[x] >> 16);
            out[1] = png_byte(src[x] >> 8);
            out[2] = png_byte(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes reach the disk only at the close: a full disk shows there (errno says why).
    FILE* written = closer.file;
    // Cleared so that the destructor does not close the file a second time.
    closer.file = nullptr;
    return fclose(written) == 0 ? 0 : 1;
}

namespace {

const uint32_t* _GDI_SurfaceRow(void* context, int y) {
    const GDI_Surface* surface = static_cast<const GDI_Surface*>(context);
    return surface->pixels.data() + size_t(y) * size_t(surface->width);
}

}  // namespace

int GDI_WritePng(const GDI_Surface& surface, const char* path) {
    // Negative sizes count as 0 here and are then refused by GDI_WritePngRows. Otherwise the
    // vector must hold width x height values, because _GDI_SurfaceRow points into it without a
    // check of its own.
    if (surface.pixels.size() < size_t(std::max(surface.width, 0)) * size_t(std::max(surface.height, 0))) return 1;
    // The cast only fits the surface into the void* context; _GDI_SurfaceRow makes it const again
    // and writes nothing.
    return GDI_WritePngRows(surface.width, surface.height, _GDI_SurfaceRow,
                            const_cast<GDI_Surface*>(&surface), path);
}

int GDI_ReadPng(const char* path, GDI_Surface& out) {
    if (!path) return 1;
    FileCloser closer{fopen(path, "rb")};
    if (!closer.file) return 1;
    png_byte signature[8];
    if (fread(signature, 1, 8, closer.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return 1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return 1;
    png_infop info = png_create_info_struct(png);
    // Everything with a destructor lives before setjmp, so a libpng error cannot skip it.
    std::vector<png_byte> image;
    std::vector<png_bytep> rows;
    GDI_Surface result;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return 1;
    }
    png_init_io(png, closer.file);
    // The signature has already been read from the file, so libpng must be told to carry on after
    // those 8 bytes.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Tested before image is allocated, so the pixel limit also bounds that buffer, and both sizes
    // fit an int before they are cast.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || GDI_InitSurface(result, int(width), int(height), GDI_DEVICE_TRUECOLOUR, 0) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    // Whatever the file holds becomes 8-bit RGB without alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    // Expanding can turn transparency data into an alpha channel, which has to go again to leave
    // three bytes a pixel.
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Brings the row size that is tested next into line with the conversions requested above.
    png_read_update_info(png, info);
    // The row pointers below are spaced width x 3 bytes apart, so a longer row would run into the
    // next one.
    if (png_get_rowbytes(png, info) != size_t(width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    // Interlaced files need every row at once.
    image.resize(size_t(width) * 3 * size_t(height));
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.data() + size_t(y) * size_t(width) * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        result.pixels[i] = (uint32_t(image[i * 3]) << 16) | (uint32_t(image[i * 3 + 1]) << 8) | image[i * 3 + 2];
    // The caller's surface changes only here, so a failed read leaves it untouched.
    out = std::move(result);
    return 0;
}

int GDI_WriteDCPng(HDC hdc, const char* path) {
    GDI_Surface* surface = GDI_GetDCSurface(hdc);
    return surface ? GDI_WritePng(*surface, path) : 1;
}
