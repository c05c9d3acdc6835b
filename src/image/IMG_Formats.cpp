// The four built-in pixel formats, their operation tables and the table of unknown formats.
#include "image/IMG_Convert.h"
#include "image/IMG_Image.h"
#include "image/IMG_Scale.h"

// Supplies the constant data by which an image's pixel format selects its operations. IMG_Create
// compares the requested format by value with the four formats here and stores the table of the
// match, or IMG_UnknownClass, in the image. The four known tables hold null where no operation
// exists, so a slot must be tested before it is called.
const ImageFormat IMG_FormatBitonal = {IMG_TYPE_BITONAL, 0, 1, 1, {1, 0, 0, 0}, {0, 0, 0, 0}, 1};
const ImageFormat IMG_FormatMapped = {IMG_TYPE_MAPPED, 3, 0, 8, {8, 0, 0, 0}, {0, 0, 0, 0}, 1};
const ImageFormat IMG_FormatRgb = {IMG_TYPE_RGB, 0, 1, 24, {8, 8, 8, 0}, {8, 8, 0, 0}, 3};
const ImageFormat IMG_FormatGrey = {IMG_TYPE_GREY, 1, 1, 8, {8, 0, 0, 0}, {0, 0, 0, 0}, 1};

// Operations of unrecognised formats: they do nothing and report success, so that a
// conversion from such a format leaves its target as created.
static int32_t IMG_UnknownScale(RasterImage*, float, float, const ScaleOptions*, RasterImage**) {
    // The result pointer is not written, so a caller must set it beforehand and cannot take
    // success as proof of a new image.
    return IMG_OK;
}
static int32_t IMG_UnknownSlot1() { return IMG_OK; }
static int32_t IMG_UnknownSlot2() { return IMG_OK; }
static int32_t IMG_UnknownConvert(const RasterImage*, const ConvertOptions*, const ImageFormat*,
                                  RasterImage**) {
    return IMG_OK;
}
static int32_t IMG_UnknownCopyRect(const RasterImage*, const ConvertOptions*, uint32_t, uint32_t,
                                   RasterImage*, uint32_t, uint32_t, int32_t, int32_t) {
    return IMG_OK;
}
static int32_t IMG_UnknownSlot5() { return IMG_OK; }
static int32_t IMG_UnknownSlot6() { return IMG_OK; }

const ImageClass IMG_BitonalClass = {IMG_BitonalScale, nullptr, nullptr, IMG_BitonalConvert,
                                     IMG_BitonalCopyRect, nullptr, nullptr};
const ImageClass IMG_MappedClass = {nullptr, nullptr, nullptr, IMG_MappedConvert,
                                    IMG_MappedCopyRect, nullptr, nullptr};
const ImageClass IMG_RgbClass = {nullptr, nullptr, nullptr, IMG_RgbConvert, IMG_RgbCopyRect,
                                 nullptr, nullptr};
// Grey images can be converted but have no rectangle copy, unlike the other three known formats.
const ImageClass IMG_GreyClass = {nullptr, nullptr, nullptr, IMG_GreyConvert, nullptr, nullptr,
                                  nullptr};
// No slot is null here, so a null test passes and the call ends in plain success.
const ImageClass IMG_UnknownClass = {IMG_UnknownScale, IMG_UnknownSlot1, IMG_UnknownSlot2,
                                     IMG_UnknownConvert, IMG_UnknownCopyRect, IMG_UnknownSlot5,
                                     IMG_UnknownSlot6};
