// The walk through a metafile: callback registration, the element loop with its skipping rule,
// the dispatch to the element decoders, the end conditions and the pause.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cgmrt/rti/RTIP_Reader.h"

int32_t RTI_CallbackKind(int32_t element)
{
    return RTIP_ElementCallbackKind(element);
}

// Stores a callback after the checks of the slot and the element, and of its family.
static int _RTI_Register(int32_t file, int32_t element, int32_t kind, void (*fn)())
{
    if (file < 0 || file >= RTI_MAX_FILES) return RTIP_Fail(RTI_ERR_BAD_INDEX);
    CgmParseFile* f = RTIP_State.slots[file];
    if (!f) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    if (element < 0 || element >= CGM_ELEMENT_COUNT) return RTIP_Fail(RTI_ERR_BAD_ELEMENT);
    // A callback is only ever called through the type of its element's family; one of another
    // family would be called with the wrong arguments, so it is refused. Elements without a
    // decoder never call theirs and take any.
    const bool decoded = RTIP_GetDecoders()[element] != nullptr;
    if (fn && decoded && kind != RTIP_ElementCallbackKind(element)) return RTIP_Fail(RTI_ERR_BAD_ELEMENT);
    f->callbacks[element] = CgmCallback{kind, fn};
    return 0;
}

template <typename Fn>
static int _RTI_RegisterTyped(int32_t file, int32_t element, int32_t kind, Fn callback)
{
    return _RTI_Register(file, element, kind, reinterpret_cast<void (*)()>(callback));
}

int RTI_SetElementCallback(int32_t file, int32_t element, std::nullptr_t)
{
    return _RTI_Register(file, element, CGM_CB_NONE, nullptr);
}
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbNone cb) { return _RTI_RegisterTyped(file, element, CGM_CB_NONE, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbInt cb) { return _RTI_RegisterTyped(file, element, CGM_CB_INT, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbIntInt cb) { return _RTI_RegisterTyped(file, element, CGM_CB_INT_INT, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbReal cb) { return _RTI_RegisterTyped(file, element, CGM_CB_REAL, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbIntReal cb) { return _RTI_RegisterTyped(file, element, CGM_CB_INT_REAL, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbRealRealInt cb)
{
    return _RTI_RegisterTyped(file, element, CGM_CB_REAL_REAL_INT, cb);
}
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbText cb) { return _RTI_RegisterTyped(file, element, CGM_CB_TEXT, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbData cb) { return _RTI_RegisterTyped(file, element, CGM_CB_DATA, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbDataData cb) { return _RTI_RegisterTyped(file, element, CGM_CB_DATA_DATA, cb); }
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbCells cb) { return _RTI_RegisterTyped(file, element, CGM_CB_CELLS, cb); }

// Elements the loop always decodes: they change the decoding state or end the metafile.
static bool _RTI_IsStateElement(int32_t element)
{
    switch (element) {
    case CGM_ELEM_ENDMF: case CGM_ELEM_VDCTYPE: case CGM_ELEM_INTEGERPREC: case CGM_ELEM_REALPREC:
    case CGM_ELEM_INDEXPREC: case CGM_ELEM_COLRPREC: case CGM_ELEM_COLRINDEXPREC: case CGM_ELEM_MAXCOLRINDEX:
    case CGM_ELEM_BEGMFDEFAULTS: case CGM_ELEM_COLRMODE: case CGM_ELEM_LINEWIDTHMODE: case CGM_ELEM_MARKERSIZEMODE:
    case CGM_ELEM_EDGEWIDTHMODE: case CGM_ELEM_VDCINTEGERPREC: case CGM_ELEM_VDCREALPREC:
        return true;
    default:
        return false;
    }
}

int RTIP_SkipTextElement(uint64_t* passed)
{
    CgmParseFile* f = RTIP_CurrentFile();
    enum { NORMAL, COMMENT, STRING, STRING_QUOTE } state = NORMAL;
    char quote = '\'';
    uint64_t count = 0;
    for (;;) {
        if (RTIP_Available(f) == 0) {
            // The data end inside the element: the scan ends there and the loop meets the end.
            if (f->unread == 0 || RTIP_EnsureBytes(RTIP_TEXT_AHEAD, nullptr) || RTIP_Available(f) == 0) break;
        }
        const char c = static_cast<char>(f->buffer[f->position]);
        if (state == STRING_QUOTE) {
            // A doubled quote stays inside the string; anything else is read again outside it.
            state = c == quote ? STRING : NORMAL;
            if (state == STRING) {
                ++f->position;
                ++count;
            }
            continue;
        }
        ++f->position;
        ++count;
        switch (state) {
        case NORMAL:
            if (c == ';' || c == '/') {
                if (passed) *passed = count;
                return 0;
            }
            if (c == '%') state = COMMENT;
            if (c == '\'' || c == '"') {
                state = STRING;
                quote = c;
            }
            break;
        case COMMENT:
            if (c == '%') state = NORMAL;
            break;
        case STRING:
            if (c == quote) state = STRING_QUOTE;
            break;
        default:
            break;
        }
    }
    if (passed) *passed = count;
    return 0;
}

// Steps over an element without decoding it.
static int _RTI_SkipElement(int32_t length, int32_t more)
{
    CgmParseFile* f = RTIP_CurrentFile();
    if (RTIP_Exhausted(f)) return RTIP_Fail(RTI_ERR_END_OF_DATA);
    if (f->encoding == CGM_ENCODING_CLEAR_TEXT) return RTIP_SkipTextElement(nullptr);
    CgmElementInfo info{-1, more, length & 1, length, nullptr};
    return RTIP_SkipParameters(&info, nullptr);
}

int RTI_SetPassedOverHook(int32_t file, RtiPassedOverHook hook)
{
    if (file < 0 || file >= RTI_MAX_FILES) return RTIP_Fail(RTI_ERR_BAD_INDEX);
    CgmParseFile* f = RTIP_State.slots[file];
    if (!f) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    f->passedOver = hook;
    return 0;
}

// The bytes of the metafile data from start to the reading position: from the input buffer when
// it still holds them, else read again from the file (the reading position is kept).
static bool _RTI_BytesSince(CgmParseFile* f, uint64_t start, std::vector<uint8_t>* bytes)
{
    const uint64_t end = f->bufferOffset + f->position;
    if (end < start) return false;
    const size_t length = static_cast<size_t>(end - start);
    if (start >= f->bufferOffset) {
        const uint8_t* from = f->buffer + (start - f->bufferOffset);
        bytes->assign(from, from + length);
        return true;
    }
    if (!f->file) return false;
    const long saved = std::ftell(f->file);
    bytes->resize(length);
    const bool read = saved >= 0 && std::fseek(f->file, static_cast<long>(f->headerSize + start), SEEK_SET) == 0 &&
                      std::fread(bytes->data(), 1, length, f->file) == length;
    std::clearerr(f->file);
    if (saved >= 0) std::fseek(f->file, saved, SEEK_SET);
    return read;
}

// Tells the file's hook of the element just passed over, which began at start.
static void _RTI_TellPassedOver(CgmParseFile* f, int32_t element, uint64_t start, void* userData)
{
    std::vector<uint8_t> bytes;
    if (!_RTI_BytesSince(f, start, &bytes)) return;
    size_t first = 0;
    if (f->encoding == CGM_ENCODING_CLEAR_TEXT) {
        // The separators in front of the keyword belong to no element.
        while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\n' || bytes[first] == '\r' ||
                                        bytes[first] == '\t' || bytes[first] == ','))
            ++first;
    }
    const RtiPassedOver passed{element, f->encoding, bytes.data() + first, bytes.size() - first, &f->state};
    f->passedOver(userData, &passed);
}

// The dispatch of an element of the file being read, inline in the element loop.
static inline int _RTI_Dispatch(CgmParseFile* f, int32_t element, int32_t length, int32_t more, void* userData)
{
    if (RTIP_Exhausted(f) && element != CGM_ELEM_ENDMF) return RTIP_Fail(RTI_ERR_END_OF_DATA);
    // The table the reader took at its start; asked again only when it did not start.
    const RtipDecoder* decoders = RTIP_State.decoders ? RTIP_State.decoders : RTIP_GetDecoders();
    const RtipDecoder decoder = element >= 0 && element < CGM_ELEMENT_COUNT ? decoders[element] : nullptr;
    if (!decoder) return _RTI_SkipElement(length, more);
    CgmElementInfo info{element, more, length & 1, length, userData};
    return decoder(&info);
}

int RTIP_DispatchElement(int32_t element, int32_t length, int32_t more, void* userData)
{
    return _RTI_Dispatch(RTIP_CurrentFile(), element, length, more, userData);
}

// Reads the next element header. Binary: element, first partition's length and more flag;
// clear text: the keyword, with the reading position after it. Unknown elements come back as -1.
static int _RTI_ReadHeader(CgmParseFile* f, int32_t* element, int32_t* length, int32_t* more)
{
    if (RTIP_Exhausted(f)) return RTIP_Fail(RTI_ERR_END_OF_DATA);
    *length = 0;
    *more = 0;
    if (f->encoding == CGM_ENCODING_BINARY) {
        if (RTIP_ReadBinaryHeaderIn(f, 1, element, length, more)) return 1;
        if (*element == CGM_ELEM_ENDMF) {
            *length = 0;
            *more = 0;
        }
        return 0;
    }
    if (RTIP_EnsureBytes(RTIP_TEXT_AHEAD, nullptr)) return 1;
    const char* text = reinterpret_cast<const char*>(f->buffer + f->position);
    const int32_t available = static_cast<int32_t>(RTIP_Available(f));
    int32_t position = 0;
    int32_t end = 0;
    if (!RTIP_ReadKeyword(text, &position, available, element, &end)) {
        // Only separators and comments are left: the data ended before END METAFILE.
        RTIP_SkipWhite(text, &position, available, &end);
        if (position >= available && f->unread == 0) return RTIP_Fail(RTI_ERR_END_OF_DATA);
        return RTIP_Fail(RTI_ERR_UNKNOWN_ELEMENT);
    }
    f->position += static_cast<size_t>(position);
    return 0;
}

// Clear text: the line of a byte of the file, counted from its start (the text header included).
static uint64_t _RTI_LineAt(CgmParseFile* f, uint64_t offset)
{
    uint64_t line = 1;
    if (!f->file) return line;
    const long saved = std::ftell(f->file);
    if (saved < 0 || std::fseek(f->file, 0, SEEK_SET) != 0) return line;
    char chunk[4096];
    uint64_t done = 0;
    while (done < offset) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, offset - done));
        const size_t got = std::fread(chunk, 1, want, f->file);
        if (got == 0) break;
        line += static_cast<uint64_t>(std::count(chunk, chunk + got, '\n'));
        done += got;
    }
    std::clearerr(f->file);
    std::fseek(f->file, saved, SEEK_SET);
    return line;
}

void RTIP_PlaceOf(CgmParseFile* f, int32_t element, uint64_t start, RtiFailure* place)
{
    place->element = element;
    place->encoding = f->encoding;
    place->offset = f->headerSize + start;
    place->line = 0;
    if (f->encoding != CGM_ENCODING_CLEAR_TEXT) return;
    // The keyword is read after the separators in front of it: the element starts at its first
    // character that is no blank or line end.
    uint64_t at = start;
    while (at >= f->bufferOffset && at < f->bufferOffset + f->end) {
        const char c = static_cast<char>(f->buffer[at - f->bufferOffset]);
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
        ++at;
    }
    place->offset = f->headerSize + at;
    place->line = _RTI_LineAt(f, place->offset);
}

int RTI_FormatFailure(const RtiFailure* place, int32_t code, char* out, size_t size)
{
    const char* name = place->element >= 0 && place->element < CGM_ELEMENT_COUNT
                           ? CgmElementTable[place->element].keyword
                           : "metafile";
    const bool text = place->encoding == CGM_ENCODING_CLEAR_TEXT;
    const int n = std::snprintf(out, size, "%s at %s %llu: %s (%d)", name, text ? "line" : "byte",
                                static_cast<unsigned long long>(text ? place->line : place->offset),
                                RTI_ErrorText(code), code);
    return n < 0 ? 0 : n;
}

// Remembers where the parse stopped: the element whose header starts at start (metafile data).
static int _RTI_FailAt(CgmParseFile* f, int32_t element, uint64_t start)
{
    RTIP_PlaceOf(f, element, start, &RTIP_State.failure);
    RTIP_State.failed = 1;
    return 1;
}

// The element loop over the current file.
static int _RTI_ElementLoop(CgmParseFile* f, int32_t skipUnregistered, void* userData)
{
    int32_t last = -1;
    for (;;) {
        RTIP_DataReset();
        int32_t element = -1, length = 0, more = 0;
        const uint64_t start = f->bufferOffset + f->position;
        RTIP_State.elementStart = start;
        if (_RTI_ReadHeader(f, &element, &length, &more)) return _RTI_FailAt(f, -1, start);
        last = element;
        const bool known = element >= 0;
        const bool registered = known && f->callbacks[element].fn != nullptr;
        int result = 0;
        if (!known || (!registered && skipUnregistered && !_RTI_IsStateElement(element))) {
            ++RTIP_State.skipped[known ? element : CGM_ELEMENT_COUNT];
            result = _RTI_SkipElement(length, more);
            if (!result && f->passedOver) _RTI_TellPassedOver(f, known ? element : -1, start, userData);
        } else
            result = _RTI_Dispatch(f, element, length, more, userData);
        // A pause is no failure: the parse goes on from here later.
        if (result) return RTI_GetError() == RTI_ERR_PAUSED ? 1 : _RTI_FailAt(f, element, start);
        if (element == CGM_ELEM_ENDMF) return 0;
        if (f->closePending) return RTIP_Fail(RTI_ERR_CALLBACK);
        if (RTIP_Exhausted(f)) break;
    }
    if (last != CGM_ELEM_ENDMF) {
        RTIP_Fail(RTI_ERR_END_OF_DATA);
        return _RTI_FailAt(f, -1, f->bufferOffset + f->position);
    }
    return 0;
}

uint32_t RTI_SkippedCount(int32_t element)
{
    if (element == -1) return RTIP_State.skipped[CGM_ELEMENT_COUNT];
    return element >= 0 && element < CGM_ELEMENT_COUNT ? RTIP_State.skipped[element] : 0;
}

int RTI_GetFailure(RtiFailure* failure)
{
    if (!RTIP_State.failed || !failure) return 1;
    *failure = RTIP_State.failure;
    return 0;
}

int RTI_ParseFile(int32_t file, int32_t skipUnregistered, void* userData)
{
    RTIP_SetError(RTI_ERR_NONE);
    RTIP_State.failed = 0;
    if (file < 0 || file >= RTI_MAX_FILES) return RTIP_Fail(RTI_ERR_BAD_INDEX);
    CgmParseFile* f = RTIP_State.slots[file];
    if (!f) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    // A callback may parse another open file, but not the one it is called from.
    if (f->busy) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    const int32_t saved = RTIP_State.current;
    // Started from a callback of another file's parse: that callback still holds its element's
    // data, so this parse's resets go back only to where that data ends.
    const size_t savedFloor = RTIP_State.dataFloor;
    const size_t savedExtraFloor = RTIP_State.extraFloor;
    if (saved >= 0) {
        RTIP_State.dataFloor = RTIP_State.dataUsed;
        RTIP_State.extraFloor = RTIP_State.dataExtra.size();
    }
    RTIP_State.current = file;
    ++f->busy;
    const int result = _RTI_ElementLoop(f, skipUnregistered, userData);
    --f->busy;
    RTIP_DataReset();
    RTIP_State.dataFloor = savedFloor;
    RTIP_State.extraFloor = savedExtraFloor;
    const int32_t code = RTI_GetError();
    if (code != RTI_ERR_PAUSED || f->closePending) RTI_CloseFile(file);
    // A callback terminated the reader: its buffers were kept for that callback and go once no
    // parse is left in progress.
    bool parsing = false;
    for (const CgmParseFile* open : RTIP_State.slots) parsing = parsing || (open && open->busy);
    if (!RTIP_State.initialized && !parsing) RTIP_ReleaseStateBuffers();
    RTIP_State.current = (saved >= 0 && saved < RTI_MAX_FILES && RTIP_State.slots[saved]) ? saved : -1;
    RTIP_SetError(code);
    return result;
}
