// What each refusal of the CGM writer tells the user who asked for a save.
#include "cgmrt/CGMW_Writer.h"

namespace {

// Turns a writer error code into a sentence for the user by searching a fixed table of code and
// text pairs from the top. The table holds no state, so a lookup neither reads nor clears the last
// error word that CGMW_SetError fills.
struct CgmwErrorRow {
    int code;
    const char* text;
};

// One code can cover several causes: CGMW_ERR_WRITE is set for a failed write, disk sync, close or
// rename alike, and CGMW_SystemError keeps the errno that tells them apart. Row order matters only
// if a code appears twice, when the first row wins.
const CgmwErrorRow kCgmwErrorTexts[] = {
    {CGMW_ERR_OPTION, "The writer was given an option it does not know."},
    {CGMW_ERR_NO_MEMORY, "There was not enough memory to write the file."},
    {CGMW_ERR_CREATE, "The file cannot be created for writing."},
    {CGMW_ERR_WRITE, "The file could not be written completely (is the disk full?)."},
    {CGMW_ERR_ENCODING, "The encoding is neither binary nor clear text."},
    {CGMW_ERR_TOO_MANY_FILES, "Too many files are being written at once."},
    {CGMW_ERR_SLOT, "The writer was given a file it does not have."},
    {CGMW_ERR_NO_FILE, "No file was open for writing."},
    {CGMW_ERR_DATA_TYPE, "A value has a data type or precision the file cannot hold."},
    {CGMW_ERR_PARTITION, "A value does not fit the file's data partitions."},
    {CGMW_ERR_REAL_PREC, "A real precision is not one the file can hold."},
    {CGMW_ERR_FORMAT_INTEGER, "An integer could not be written."},
    {CGMW_ERR_FORMAT_REAL, "A real number could not be written."},
    {CGMW_ERR_PARAMETER, "A value of the drawing is outside what the file can hold."},
    {CGMW_ERR_DEFAULTS_FULL, "The drawing's default settings are too large for the file."},
    {CGMW_ERR_INCREMENTAL, "An incremental element cannot be written in the binary encoding."},
    {CGMW_ERR_EMPTY_LIST, "An element of the drawing has no values to write."},
    {CGMW_ERR_SDR_TYPE, "A structured data record has a type the file cannot hold."},
    {CGMW_ERR_CELLS, "Coded tiles and cell data of this kind cannot be saved in clear text; save in binary."},
};

}  // namespace

// The answer points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* CGMW_ErrorText(int code) {
    for (const CgmwErrorRow& row : kCgmwErrorTexts)
        if (row.code == code) return row.text;
    // A code without a row gives null rather than a general text, so callers must test the result
    // before using it.
    return nullptr;
}
