/* Writes the CCITT test fixtures: a set of small bitonal images, and each of them coded by
 * libtiff as a single strip in four codings (T.6, T.4 one-dimensional, T.4 two-dimensional,
 * modified Huffman). Not part of the build; run once by hand:
 *
 *   cc -O2 -o /tmp/ccitt_gen ccitt_gen.c -ltiff && /tmp/ccitt_gen <output folder>
 *
 * Output (all numbers little-endian u32):
 *   images.bin   count, then per image: width, height, bitmap of height rows of
 *                (width + 7) / 8 bytes, most significant bit first, 1 = black
 *   <coding>.bin count, then per image (same order): coded length, coded bytes
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tiffio.h>

typedef struct {
    uint32_t width, height;
    unsigned char* bits;
} Image;

static Image images[512];
static int imageCount = 0;
static uint32_t seed = 12345;

static uint32_t rnd(void) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
}

static uint32_t rowBytes(uint32_t w) { return (w + 7) / 8; }

static void setBit(Image* im, uint32_t x, uint32_t y, int v) {
    unsigned char* row = im->bits + (size_t)y * rowBytes(im->width);
    unsigned char m = (unsigned char)(0x80 >> (x & 7));
    if (v) row[x >> 3] |= m; else row[x >> 3] &= (unsigned char)~m;
}

static Image* newImage(uint32_t w, uint32_t h) {
    Image* im = &images[imageCount++];
    im->width = w;
    im->height = h;
    im->bits = calloc((size_t)rowBytes(w) * h, 1);
    return im;
}

/* Row kinds used to build the small-width images. */
static void fillRow(Image* im, uint32_t y, int kind) {
    uint32_t w = im->width, x;
    for (x = 0; x < w; ++x) {
        int v = 0;
        switch (kind) {
        case 0: v = 0; break;                               /* white */
        case 1: v = 1; break;                               /* black */
        case 2: v = x == (w * 5 + 3) % w; break;            /* one black pixel */
        case 3: v = x & 1; break;                           /* every other pixel */
        case 4: v = (x & 1) == 0; break;                    /* every other, black first */
        case 5: v = (rnd() % 100) < 50; break;              /* random, half */
        case 6: v = (rnd() % 100) < 10; break;              /* random, sparse */
        case 7: v = x == 0 || x + 1 == w; break;            /* both edge pixels */
        case 8: v = (x / 3 + y) % 2; break;                 /* short runs drifting */
        }
        setBit(im, x, y, v);
    }
}

static void blocks(Image* im, int count, int strokes) {
    int i;
    for (i = 0; i < count; ++i) {
        uint32_t x0 = rnd() % im->width, y0 = rnd() % im->height;
        uint32_t bw = 1 + rnd() % (im->width / 4 + 1), bh = 1 + rnd() % (im->height / 2 + 1);
        uint32_t x, y;
        for (y = y0; y < y0 + bh && y < im->height; ++y)
            for (x = x0; x < x0 + bw && x < im->width; ++x) setBit(im, x, y, 1);
    }
    for (i = 0; i < strokes; ++i) { /* thin slanted strokes, like text */
        uint32_t x0 = rnd() % im->width, y0 = rnd() % im->height, len = 3 + rnd() % 12, k;
        int dx = (int)(rnd() % 3) - 1;
        for (k = 0; k < len; ++k) {
            int64_t x = (int64_t)x0 + (int64_t)k * dx, y = (int64_t)y0 + k;
            if (x >= 0 && x < im->width && y < im->height) setBit(im, (uint32_t)x, (uint32_t)y, 1);
        }
    }
}

static void buildImages(void) {
    static const uint32_t plainWidths[] = {1, 7, 8, 9, 17, 64, 1728, 2560, 2561};
    uint32_t w, i;
    for (i = 0; i < sizeof plainWidths / sizeof plainWidths[0]; ++i) {
        Image* white = newImage(plainWidths[i], 3);
        (void)white;
        Image* black = newImage(plainWidths[i], 3);
        for (w = 0; w < 3; ++w) fillRow(black, w, 1);
    }
    for (w = 1; w <= 70; ++w) {
        static const int kinds[] = {0, 2, 5, 1, 3, 4, 8, 7, 6, 2, 0};
        Image* im = newImage(w, sizeof kinds / sizeof kinds[0]);
        for (i = 0; i < im->height; ++i) fillRow(im, i, kinds[i]);
    }
    {
        Image* im = newImage(1728, 32); /* an A4 fax line width, document-like */
        blocks(im, 12, 60);
        im = newImage(1728, 4);
        for (i = 0; i < 4; ++i) fillRow(im, i, 6);
        im = newImage(2560, 8);
        blocks(im, 6, 20);
        im = newImage(2600, 6);
        blocks(im, 4, 10);
        fillRow(im, 5, 1);
        im = newImage(4000, 4); /* runs longer than the largest make-up code */
        fillRow(im, 1, 1);
        fillRow(im, 2, 2);
        setBit(im, 3999, 3, 1);
        im = newImage(37, 29);
        for (i = 0; i < 29; ++i) fillRow(im, i, 5);
        im = newImage(100, 50);
        for (i = 0; i < 50; ++i) fillRow(im, i, 6);
        im = newImage(333, 40);
        blocks(im, 10, 40);
    }
}

static void put32(FILE* f, uint32_t v) {
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)};
    fwrite(b, 1, 4, f);
}

/* Codes one image with libtiff, reads the raw strip back and checks libtiff's own decoding. */
static unsigned char* codeImage(const Image* im, int compression, uint32_t g3options,
                                uint32_t* length) {
    const char* path = "/tmp/ccitt_gen.tif";
    TIFF* t = TIFFOpen(path, "w");
    uint32_t y;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, im->width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, im->height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, im->height);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, g3options);
    for (y = 0; y < im->height; ++y) {
        if (TIFFWriteScanline(t, im->bits + (size_t)y * rowBytes(im->width), y, 0) < 0) {
            fprintf(stderr, "write failed\n");
            exit(1);
        }
    }
    TIFFClose(t);
    t = TIFFOpen(path, "r");
    tmsize_t raw = (tmsize_t)TIFFRawStripSize(t, 0);
    unsigned char* coded = malloc((size_t)raw);
    *length = (uint32_t)TIFFReadRawStrip(t, 0, coded, raw);
    size_t bytes = (size_t)rowBytes(im->width) * im->height;
    unsigned char* check = malloc(bytes);
    tmsize_t got = TIFFReadEncodedStrip(t, 0, check, (tmsize_t)bytes);
    if (got != (tmsize_t)bytes) {
        /* libtiff's own decoder refuses some rows of width + 1 runs; its encoder is kept. */
        fprintf(stderr, "note: libtiff does not decode its %ux%u strip back\n", im->width,
                im->height);
        free(check);
        TIFFClose(t);
        return coded;
    }
    for (y = 0; y < im->height * im->width; ++y) {
        uint32_t x = y % im->width, r = y / im->width;
        size_t at = (size_t)r * rowBytes(im->width) + x / 8;
        unsigned char m = (unsigned char)(0x80 >> (x & 7));
        if ((check[at] & m) != (im->bits[at] & m)) {
            fprintf(stderr, "libtiff round trip differs for %ux%u at %u,%u\n", im->width,
                    im->height, x, r);
            exit(1);
        }
    }
    free(check);
    TIFFClose(t);
    return coded;
}

static void writeCoding(const char* folder, const char* name, int compression,
                        uint32_t g3options) {
    char path[1024];
    int i;
    snprintf(path, sizeof path, "%s/%s", folder, name);
    FILE* f = fopen(path, "wb");
    put32(f, (uint32_t)imageCount);
    for (i = 0; i < imageCount; ++i) {
        uint32_t length = 0;
        unsigned char* coded = codeImage(&images[i], compression, g3options, &length);
        put32(f, length);
        fwrite(coded, 1, length, f);
        free(coded);
    }
    fclose(f);
}

int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : ".";
    char path[1024];
    int i;
    buildImages();
    snprintf(path, sizeof path, "%s/images.bin", folder);
    FILE* f = fopen(path, "wb");
    put32(f, (uint32_t)imageCount);
    for (i = 0; i < imageCount; ++i) {
        put32(f, images[i].width);
        put32(f, images[i].height);
        fwrite(images[i].bits, 1, (size_t)rowBytes(images[i].width) * images[i].height, f);
    }
    fclose(f);
    writeCoding(folder, "t6.bin", COMPRESSION_CCITTFAX4, 0);
    writeCoding(folder, "t4_1d.bin", COMPRESSION_CCITTFAX3, 0);
    writeCoding(folder, "t4_1d_fill.bin", COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS);
    writeCoding(folder, "t4_2d.bin", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING);
    writeCoding(folder, "mh.bin", COMPRESSION_CCITTRLE, 0);
    {
        /* An A4 page at 200 dpi for the decoding benchmark: width, height, length, T.6 bytes. */
        uint32_t length = 0, k;
        Image* page = newImage(1728, 2339);
        blocks(page, 0, 0);
        for (k = 0; k < 2339; k += 40) { /* lines of text-like strokes */
            uint32_t x, y;
            for (x = 100; x < 1600; x += 9 + rnd() % 7) {
                uint32_t h = 8 + rnd() % 16;
                for (y = k; y < k + h && y < 2339; ++y) setBit(page, x, y, 1);
            }
        }
        unsigned char* coded = codeImage(page, COMPRESSION_CCITTFAX4, 0, &length);
        snprintf(path, sizeof path, "%s/page_t6.bin", folder);
        f = fopen(path, "wb");
        put32(f, page->width);
        put32(f, page->height);
        put32(f, length);
        fwrite(coded, 1, length, f);
        fclose(f);
        free(coded);
        --imageCount;
    }
    printf("%d images\n", imageCount);
    return 0;
}
