// Opening, file slots and the parse loop of the CGM reader.
#include "RTI_TestSupport.h"

using namespace rtitest;

namespace {

// Builds a block of zero bytes with the tag at offset 0 and a second text at offset 80. The copies
// bring no terminators; the zero fill ends both texts. The size must be at least 86, or the second
// copy would run past the string.
std::string Header(size_t size)
{
    std::string h(size, '\0');
    std::memcpy(h.data(), "SrcDocId", 8);
    std::memcpy(h.data() + 80, "second", 6);
    return h;
}

std::string AsText(const Binary& b) { return std::string(b.b.begin(), b.b.end()); }

}  // namespace

TEST_F(ReaderTest, EncodingNotRecognised)
{
    // One content is only two bytes long, the other is 1024 bytes without any recognisable start.
    // Both must end in the same error and message.
    const std::string cases[] = {"ab", std::string(1024, 'x')};
    for (const std::string& content : cases) {
        TempFile f(content);
        // Starting at -1 shows that the failed open really writes 0 to the encoding.
        int32_t encoding = -1, hasHeader = -1;
        EXPECT_EQ(RTI_OpenCgmFile(f.path(), &encoding, &hasHeader), -1);
        EXPECT_EQ(encoding, 0);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_ENCODING);
        EXPECT_EQ(LastMessage(), std::string("Unable to determine CGM encoding for file '") + f.path() +
                                     "'.\nThe file is not a valid CGM file.");
    }
}

TEST_F(ReaderTest, CharacterEncodingIsRefused)
{
    // The file starts with the bytes 0x30 0x20, followed by escape and backslash. The encoding is
    // still reported to the caller although the open is refused, so the caller can tell this case
    // from an unknown file.
    TempFile f(std::string("0 \x1b\\rest of it"));
    int32_t encoding = 0, hasHeader = 0;
    EXPECT_EQ(RTI_OpenCgmFile(f.path(), &encoding, &hasHeader), -1);
    EXPECT_EQ(encoding, CGM_ENCODING_CHARACTER);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_ENCODING);
    EXPECT_NE(LastMessage().find("Char encoded"), std::string::npos);
}

TEST_F(ReaderTest, MissingFileAndFolder)
{
    int32_t encoding = 0, hasHeader = 0;
    EXPECT_EQ(RTI_OpenCgmFile("/nonexistent/karvelin/x.cgm", &encoding, &hasHeader), -1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_NO_FILE);
    EXPECT_NE(LastMessage().find("does not exist"), std::string::npos);
    // The temporary folder exists, so this reaches the directory check. Both cases share one error
    // code, and only the message tells them apart.
    const std::string dir = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(RTI_OpenCgmFile(dir.c_str(), &encoding, &hasHeader), -1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_NO_FILE);
    EXPECT_NE(LastMessage().find("it is a directory"), std::string::npos);
}

TEST_F(ReaderTest, ClearTextRecognisedInAnyCase)
{
    TempFile f(std::string("begmf 'x'; endmf;"));
    EXPECT_EQ(ParseAll(f.path()), 0);
    EXPECT_EQ(g_seen.count[CGM_ELEM_BEGMF], 1);
    EXPECT_EQ(g_seen.count[CGM_ELEM_ENDMF], 1);
    EXPECT_EQ(g_seen.texts.at(0), "x");
}

TEST_F(ReaderTest, SrcdocidHeaderInFrontOfBinary)
{
    // Two header lengths are tried because the reader has to find where the metafile begins; a
    // fixed offset would pass for one of them at most.
    for (const size_t size : {static_cast<size_t>(560), static_cast<size_t>(800)}) {
        Binary b;
        b.begin("hdr").el(0, 3, Bytes().str("p")).el(0, 4).el(0, 5).end();
        TempFile f(Header(size) + AsText(b));
        int32_t encoding = 0, hasHeader = 0;
        const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
        ASSERT_GE(file, 0);
        EXPECT_EQ(encoding, CGM_ENCODING_BINARY);
        EXPECT_EQ(hasHeader, 1);
        EXPECT_EQ(RTIP_State.header->size, static_cast<int32_t>(size));
        EXPECT_STREQ(RTIP_State.header->field2, "second");
        // The data length counts the metafile alone, without the header bytes in front of it.
        EXPECT_EQ(RTIP_State.slots[file]->dataLength, b.b.size());
        EXPECT_EQ(RTIP_State.slots[file]->streaming, 0);
        RegisterAll(file);
        g_seen = Seen{};
        EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 0);
        EXPECT_EQ(g_seen.count[CGM_ELEM_BEGPIC], 1);
    }
}

TEST_F(ReaderTest, UnrecognisedLeadingBytesAreSkippedAsHeader)
{
    Binary b;
    b.begin().end();
    // The 300 filler bytes carry no header tag. They are counted in headerSize and skipped, but
    // hasHeader stays 0 because no known header was found.
    TempFile f(std::string(300, 'z') + AsText(b));
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
    ASSERT_GE(file, 0);
    EXPECT_EQ(hasHeader, 0);
    EXPECT_EQ(RTIP_State.slots[file]->headerSize, 300u);
    EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 0);
}

TEST_F(ReaderTest, SlotsAreLimitedAndReused)
{
    TempFile f(std::string("BEGMF 'a'; ENDMF;"));
    int32_t encoding = 0, hasHeader = 0;
    std::vector<int32_t> files;
    // The same path may be opened many times, each open taking its own slot. Slots are handed out
    // from index 0 upwards, so the returned numbers equal the loop index.
    for (int i = 0; i < RTI_MAX_FILES; ++i) files.push_back(RTI_OpenCgmFile(f.path(), &encoding, &hasHeader));
    for (int i = 0; i < RTI_MAX_FILES; ++i) EXPECT_EQ(files[i], i);
    EXPECT_EQ(RTI_OpenCgmFile(f.path(), &encoding, &hasHeader), -1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_TOO_MANY_FILES);
    EXPECT_EQ(LastMessage(), "Too many CGM files currently open for parsing.");
    // With every slot taken, closing number 4 leaves one free place, and the next open must find
    // it.
    EXPECT_EQ(RTI_CloseFile(4), 0);
    EXPECT_EQ(RTI_OpenCgmFile(f.path(), &encoding, &hasHeader), 4);
    // Index 10 lies outside the table and gives a different error from index 4 below, which is in
    // range but already closed.
    EXPECT_EQ(RTI_CloseFile(10), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_BAD_INDEX);
    EXPECT_EQ(RTI_CloseFile(4), 0);
    EXPECT_EQ(RTI_CloseFile(4), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_NOT_OPEN);
}

TEST_F(ReaderTest, GetErrorAnswersOnlyReaderCodes)
{
    // A code outside the reader's range, such as 3005, is answered as -1, while 2017 is passed
    // through unchanged. The error variable is set directly here, so no reader call is needed to
    // produce the codes.
    LastErrorCode = 3005;
    EXPECT_EQ(RTI_GetError(), -1);
    LastErrorCode = 2017;
    EXPECT_EQ(RTI_GetError(), 2017);
    // The accepted option values end at 1023, so 1024 is the first one refused on this side.
    EXPECT_EQ(RTI_SetOption(1024), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_OPTION);
    EXPECT_EQ(RTI_SetOption(1023), 0);
}

TEST_F(ReaderTest, StreamingStartsAbove65536Bytes)
{
    // The first size is the largest file held whole in memory, the second is one byte over the
    // limit, and the third is well past it.
    for (const size_t size : {static_cast<size_t>(65536), static_cast<size_t>(65537), static_cast<size_t>(300001)}) {
        // BEGMF, then NOOP elements up to the size, then ENDMF (binary elements have even
        // lengths; an odd size gets one byte after END METAFILE, which is never read).
        Binary b;
        b.begin("s");
        // The tail reserves two bytes for END METAFILE and one more for an odd size. The first
        // loop adds elements of 36 bytes, a 4-byte long-form header and 32 bytes of data, while
        // they fit; the second fills the rest with bare 2-byte headers. For 65537 the tail is 3,
        // filling stops at 65534, END METAFILE brings it to 65536 and the extra byte completes the
        // size.
        const size_t tail = 2 + (size & 1);
        while (b.b.size() + 36 + tail <= size) b.el(0, 0, Bytes().raw(std::vector<uint8_t>(32, 7)));
        while (b.b.size() + tail < size) b.el(0, 0);
        b.end();
        if (size & 1) b.b.push_back(0xEE);
        // The test means nothing if the size is off by even one byte, so it is checked before the
        // file is written.
        ASSERT_EQ(b.b.size(), size);
        TempFile f(b.b);
        int32_t encoding = 0, hasHeader = 0;
        const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
        ASSERT_GE(file, 0);
        EXPECT_EQ(RTIP_State.slots[file]->streaming, size > 65536 ? 1 : 0);
        RegisterAll(file);
        g_seen = Seen{};
        EXPECT_EQ(RTI_ParseFile(file, 0, nullptr), 0) << size << " " << RTI_GetError();
        EXPECT_EQ(g_seen.count[CGM_ELEM_ENDMF], 1);
    }
}

TEST_F(ReaderTest, BeginAndEndOnly)
{
    Binary b;
    b.begin().end();
    TempFile f(b.b);
    EXPECT_EQ(ParseAll(f.path()), 0);
    // The whole sequence is compared, so an extra callback or a wrong order fails as well as a
    // missing one.
    EXPECT_EQ(g_seen.order, (std::vector<int32_t>{CGM_ELEM_BEGMF, CGM_ELEM_ENDMF}));
    EXPECT_EQ(RTIP_State.openCount, 0);
}

TEST_F(ReaderTest, PauseAtBeginPictureAndResume)
{
    // Each encoding has to keep its own place in the input across a pause, so the same drawing is
    // run through both.
    for (const bool text : {false, true}) {
        Binary b;
        b.begin("x").el(0, 3, Bytes().str("one")).el(0, 4).el(0, 5).el(0, 3, Bytes().str("two")).el(0, 4).el(0, 5).end();
        TempFile f(text ? std::string("BEGMF 'x'; BEGPIC 'one'; BEGPICBODY; ENDPIC; BEGPIC 'two'; BEGPICBODY; ENDPIC; ENDMF;")
                        : AsText(b));
        int32_t encoding = 0, hasHeader = 0;
        const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
        ASSERT_GE(file, 0);
        RegisterAll(file);
        g_seen = Seen{};
        g_seen.answer = RTI_CALLBACK_PAUSE;
        g_seen.answerElement = CGM_ELEM_BEGPIC;
        // A pause returns 1 like a failure; only the error code tells the two apart. The slot
        // stays occupied, so the same file number can be parsed again.
        EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_PAUSED);
        EXPECT_EQ(g_seen.order.back(), CGM_ELEM_BEGPIC);
        EXPECT_NE(RTIP_State.slots[file], nullptr);
        // Only the order is cleared, not the texts. The next call must therefore start with
        // BEGPICBODY, which shows that resuming goes on after the element that paused and does not
        // deliver it twice.
        g_seen.order.clear();
        EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_PAUSED);
        EXPECT_EQ(g_seen.order, (std::vector<int32_t>{CGM_ELEM_BEGPICBODY, CGM_ELEM_ENDPIC, CGM_ELEM_BEGPIC}));
        // An answer of 1 lets the parse go on, so this third call runs to the end and frees the
        // slot. The texts gathered over all three calls show that no picture was lost or repeated.
        g_seen.answer = 1;
        EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 0);
        EXPECT_EQ(g_seen.texts, (std::vector<std::string>{"x", "one", "two"}));
        EXPECT_EQ(RTIP_State.slots[file], nullptr);
    }
}

TEST_F(ReaderTest, CallbackStopClosesTheFile)
{
    // An answer of 0 refuses the element. A pause asked for at LINE counts as a refusal too, since
    // LINE is not a place where the parse can be resumed.
    for (const int answer : {0, RTI_CALLBACK_PAUSE}) {
        TempFile f(std::string("BEGMF 'x'; LINE 1 2 3 4; ENDMF;"));
        int32_t encoding = 0, hasHeader = 0;
        const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
        RegisterAll(file);
        g_seen = Seen{};
        g_seen.answer = answer;
        g_seen.answerElement = CGM_ELEM_LINE;
        EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_CALLBACK);
        // The refusal has already closed the file, so unlike after a pause, a second parse finds
        // nothing open.
        EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_NOT_OPEN);
    }
}

TEST_F(ReaderTest, StateElementsAreDecodedWithoutCallbacks)
{
    // INTEGERPREC 32, then MFVERSION as a 32-bit integer.
    Binary b;
    // No callback is set for INTEGERPREC, yet it must still take effect. The value 70000 is
    // 0x00011170, which does not fit in 16 bits; a reader that stepped over the precision would
    // take the first two bytes and deliver 1.
    b.begin().el(1, 4, Bytes().u16(32)).el(1, 1, Bytes().u32(70000)).end();
    TempFile f(b.b);
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
    // The callback is a lambda turned into a plain function pointer, which cannot capture, so the
    // result goes through a static. It is set again on the next line because a static is
    // initialised only once, even when the test is repeated.
    static int32_t version = 0;
    version = 0;
    RTI_SetElementCallback(file, CGM_ELEM_MFVERSION, +[](const CgmCallbackHeader*, int32_t v) {
        version = v;
        return 1;
    });
    EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 0);
    EXPECT_EQ(version, 70000);
}

TEST_F(ReaderTest, ElementsWithoutDecoderAreSkippedEvenWithCallbacks)
{
    // DRAWINGPLUS has no binary form; PICKID (5/36) and OBSAPSATTR (7/3) have no decoder.
    Binary b;
    b.begin().el(5, 36, Bytes().u16(1)).el(7, 3, Bytes().u16(2).u16(3)).end();
    TempFile f(b.b);
    EXPECT_EQ(ParseAll(f.path(), 0), 0);
    EXPECT_EQ(g_seen.count[CGM_ELEM_PICKID], 0);
    EXPECT_EQ(g_seen.count[CGM_ELEM_OBSAPSATTR], 0);
    // Reaching ENDMF shows that both elements were stepped over by their full length and the
    // reader stayed in step.
    EXPECT_EQ(g_seen.count[CGM_ELEM_ENDMF], 1);
}

TEST_F(ReaderTest, UnknownAndPrivateElementsAreSkipped)
{
    Binary b;
    // The first unknown element has an odd parameter length of 3 and so needs a padding byte; the
    // second has 40 bytes and so needs the long header form. The LINE behind them is found only if
    // both lengths are followed exactly.
    b.begin().el(12, 5, Bytes().u16(1).u8(9)).el(4, 120, Bytes().raw(std::vector<uint8_t>(40, 1))).el(4, 1, Bytes().u16(1).u16(2).u16(3).u16(4)).end();
    TempFile bin(b.b);
    EXPECT_EQ(ParseAll(bin.path()), 0);
    EXPECT_EQ(g_seen.count[CGM_ELEM_LINE], 1);
    // Of the three semicolons in the private element, one is inside a string and one inside a
    // comment between percent signs. Only the last ends the element; stopping at an earlier one
    // would leave fragments to be read as keywords.
    TempFile text(std::string("BEGMF 'x'; MYPRIVATE 'a;b' %c;%, 3; LINE 1 2 3 4; ENDMF;"));
    EXPECT_EQ(ParseAll(text.path()), 0);
    EXPECT_EQ(g_seen.count[CGM_ELEM_LINE], 1);
}

TEST_F(ReaderTest, EndConditions)
{
    Binary cut;
    // The data stops after a complete element, so what is missing is END METAFILE and not part of
    // an element.
    cut.begin().el(0, 5);
    TempFile binary(cut.b);
    EXPECT_EQ(ParseAll(binary.path()), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_END_OF_DATA);
    // Trailing white space counts as the end of the data and must not be taken for the start of an
    // unknown element.
    TempFile text(std::string("BEGMF 'x'; ENDPIC;   \n "));
    EXPECT_EQ(ParseAll(text.path()), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_END_OF_DATA);
    TempFile garbage(std::string("BEGMF 'x'; #ENDPIC; ENDMF;"));
    EXPECT_EQ(ParseAll(garbage.path()), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_UNKNOWN_ELEMENT);
    // Bytes after END METAFILE are never read.
    Binary b;
    b.begin().end().b.push_back(0xFF);
    TempFile after(b.b);
    EXPECT_EQ(ParseAll(after.path()), 0);
}

TEST_F(ReaderTest, NoParameterElementWithParametersFails)
{
    Binary b;
    // BEGPICBODY takes no parameters, so two bytes of them are an error and are not skipped
    // silently.
    b.begin().el(0, 4, Bytes().u16(1)).end();
    TempFile f(b.b);
    EXPECT_EQ(ParseAll(f.path()), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_PARAMETERS);
}

TEST_F(ReaderTest, BinaryDefaultsReplacement)
{
    // BEGMFDEFAULTS holding LINEWIDTH (fixed 32: 2.0) and FILLCOLR (index 3).
    Bytes inner;
    // A binary element header packs class, element number and parameter length into 16 bits,
    // shifted by 12, 5 and 0. LINEWIDTH, class 5 number 3 with 4 bytes, becomes 0x5064, and
    // FILLCOLR, number 23 with 1 byte, becomes 0x52E1. The colour index is followed by a zero byte
    // that pads the odd length and is not counted in it.
    inner.u16((5 << 12) | (3 << 5) | 4).u16(2).u16(0).u16((5 << 12) | (23 << 5) | 1).u8(3).u8(0);
    Binary b;
    b.begin().el(1, 12, inner).end();
    TempFile f(b.b);
    EXPECT_EQ(ParseAll(f.path()), 0) << RTI_GetError();
    // ENDMFDEFAULTS has no bytes of its own in this file. The reader reports it when the
    // parameters of the replacement are used up, so both encodings give a callback the same
    // bracket around the defaults.
    EXPECT_EQ(g_seen.order, (std::vector<int32_t>{CGM_ELEM_BEGMF, CGM_ELEM_BEGMFDEFAULTS, CGM_ELEM_LINEWIDTH,
                                                  CGM_ELEM_FILLCOLR, CGM_ELEM_ENDMFDEFAULTS, CGM_ELEM_ENDMF}));
}

// A pause cannot be resumed inside a defaults replacement (the next parse would take the rest of
// its parameters for elements of their own and never see its end): a BEGPIC callback that asks
// for a pause there stops the parse like any other refusal.
TEST_F(ReaderTest, PauseInsideTheDefaultsReplacementIsAStop)
{
    Bytes inner;
    // The nested BEGPIC has two parameter bytes, a string length of 1 and the letter. LINEWIDTH
    // follows it so that something is still unread inside the replacement when the pause is asked
    // for.
    inner.u16((0 << 12) | (3 << 5) | 2).u8(1).u8('p').u16((5 << 12) | (3 << 5) | 4).u16(2).u16(0);
    Binary b;
    b.begin().el(1, 12, inner).end();
    TempFile f(b.b);
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
    ASSERT_GE(file, 0);
    RegisterAll(file);
    g_seen.answer = RTI_CALLBACK_PAUSE;
    g_seen.answerElement = CGM_ELEM_BEGPIC;
    EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_CALLBACK);
    EXPECT_EQ(RTIP_State.slots[file], nullptr);
}

TEST_F(ReaderTest, CallbackRegistrationChecks)
{
    TempFile f(std::string("BEGMF 'x'; ENDMF;"));
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
    // An element number outside the table and a callback whose signature does not match the
    // element give the same error. LINE delivers a data pointer, so the integer callback is
    // refused and the data callback accepted. A null pointer is accepted as well.
    EXPECT_EQ(RTI_SetElementCallback(file, 200, cbNone), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_BAD_ELEMENT);
    EXPECT_EQ(RTI_SetElementCallback(file, CGM_ELEM_LINE, cbInt), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_BAD_ELEMENT);
    EXPECT_EQ(RTI_SetElementCallback(file, CGM_ELEM_LINE, cbData), 0);
    EXPECT_EQ(RTI_SetElementCallback(file, CGM_ELEM_LINE, nullptr), 0);
    // Slot 9 is within the table but empty, while -1 is no slot at all, hence the two different
    // errors.
    EXPECT_EQ(RTI_SetElementCallback(9, CGM_ELEM_LINE, cbData), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_NOT_OPEN);
    EXPECT_EQ(RTI_SetElementCallback(-1, CGM_ELEM_LINE, cbData), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_BAD_INDEX);
    EXPECT_EQ(RTI_CallbackKind(CGM_ELEM_CELLARRAY), CGM_CB_CELLS);
    EXPECT_EQ(RTI_CallbackKind(CGM_ELEM_SCALEMODE), CGM_CB_INT_REAL);
}

TEST_F(ReaderTest, NestedParseOfAnotherFile)
{
    static int32_t inner = -1;
    static int innerResult = -1;
    TempFile a(std::string("BEGMF 'outer'; BEGPIC 'p'; ENDMF;"));
    TempFile b(std::string("BEGMF 'inner'; ENDMF;"));
    int32_t encoding = 0, hasHeader = 0;
    const int32_t outer = RTI_OpenCgmFile(a.path(), &encoding, &hasHeader);
    // Both files are open before the outer parse starts, so the nested call runs while the outer
    // file is halfway through.
    inner = RTI_OpenCgmFile(b.path(), &encoding, &hasHeader);
    RTI_SetElementCallback(outer, CGM_ELEM_BEGPIC, +[](const CgmCallbackHeader*, const char*) {
        innerResult = RTI_ParseFile(inner, 1, nullptr);
        return 1;
    });
    EXPECT_EQ(RTI_ParseFile(outer, 1, nullptr), 0);
    EXPECT_EQ(innerResult, 0);
    // Each parse closes its own file at the end, so nothing is left open although the test never
    // calls close.
    EXPECT_EQ(RTIP_State.openCount, 0);
}

// The outer callback's string and points live in element data; the nested parse must not
// reuse or free them while the callback still holds them.
TEST_F(ReaderTest, NestedParseKeepsTheOuterElementData)
{
    static int32_t inner = -1;
    static std::string innerPath;
    static std::string nameAfter;
    static std::vector<int32_t> xsAfter;
    // The inner file uses the same kinds of element with other values, a name of z letters and
    // points of 7. If the two parses shared memory, those values would turn up in what the outer
    // callbacks read afterwards.
    std::string bigInner = "BEGMF 'inner'; BEGPIC 'zzzzzzzzzzzzzzzz'; LINE";
    for (int i = 0; i < 3000; ++i) bigInner += " 7,7";  // more than the first data block holds
    bigInner += "; ENDMF;";
    TempFile a(std::string("BEGMF 'outer'; BEGPIC 'picture one'; LINE 1,2 3,4 5,6; ENDMF;"));
    TempFile b(bigInner);
    int32_t encoding = 0, hasHeader = 0;
    const int32_t outer = RTI_OpenCgmFile(a.path(), &encoding, &hasHeader);
    RTI_SetElementCallback(outer, CGM_ELEM_BEGPIC, +[](const CgmCallbackHeader*, const char* name) {
        // The nested parse comes first and the name is copied only after it. Swapping the two
        // lines would make the test pass without checking anything.
        RTI_ParseFile(inner, 0, nullptr);
        nameAfter = name;
        return 1;
    });
    RTI_SetElementCallback(outer, CGM_ELEM_LINE, +[](const CgmCallbackHeader*, const void* data) {
        const CgmPointList* list = static_cast<const CgmPointList*>(data);
        int32_t second = 0;
        // The inner file was closed when its first parse reached the end, so it has to be opened
        // again here. Both output values go to one variable because neither is used.
        inner = RTI_OpenCgmFile(innerPath.c_str(), &second, &second);
        RTI_ParseFile(inner, 0, nullptr);
        xsAfter.clear();
        for (int32_t i = 0; i < list->count; ++i) xsAfter.push_back(list->points[i].x.integer);
        return 1;
    });
    innerPath = b.path();
    inner = RTI_OpenCgmFile(b.path(), &encoding, &hasHeader);
    EXPECT_EQ(RTI_ParseFile(outer, 0, nullptr), 0) << RTI_GetError();
    EXPECT_EQ(nameAfter, "picture one");
    // The outer points are 1,2 3,4 and 5,6, so their x values are 1, 3 and 5.
    EXPECT_EQ(xsAfter, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(RTIP_State.openCount, 0);
}

TEST_F(ReaderTest, CallbackClosingItsOwnFile)
{
    static int32_t self = -1;
    TempFile a(std::string("BEGMF 'x'; BEGPIC 'p'; BEGPICBODY; ENDMF;"));
    int32_t encoding = 0, hasHeader = 0;
    self = RTI_OpenCgmFile(a.path(), &encoding, &hasHeader);
    RTI_SetElementCallback(self, CGM_ELEM_BEGPIC, +[](const CgmCallbackHeader*, const char*) {
        // Closing succeeds from inside the callback and takes effect at once: the parse on the
        // next line is refused. The outer parse then fails too, although the callback answers 1 to
        // go on.
        EXPECT_EQ(RTI_CloseFile(self), 0);
        EXPECT_EQ(RTI_ParseFile(self, 1, nullptr), 1);
        return 1;
    });
    EXPECT_EQ(RTI_ParseFile(self, 1, nullptr), 1);
    EXPECT_EQ(RTIP_State.openCount, 0);
}

// The callback that terminates the reader still holds its element's data: the data buffer is
// given back when the parse returns, through the hooks it came from.
TEST_F(ReaderTest, TerminatingCallbackKeepsItsElementData)
{
    // The reader is already running at this point, and the counting hooks can be put in only by
    // stopping it and starting it again.
    RTI_Terminate();
    static int allocations = 0;
    static int releases = 0;
    static std::string nameAfter;
    allocations = releases = 0;
    ASSERT_EQ(RTI_Initialize(+[](size_t n) { ++allocations; return std::malloc(n); },
                             +[](void* p) { ++releases; std::free(p); }), 0);
    TempFile a(std::string("BEGMF 'x'; BEGPIC 'picture one'; BEGPICBODY; ENDMF;"));
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(a.path(), &encoding, &hasHeader);
    RTI_SetElementCallback(file, CGM_ELEM_BEGPIC, +[](const CgmCallbackHeader*, const char* name) {
        // The reader is shut down before the name is read, so the copy on the next line works only
        // if the element data outlives the call.
        RTI_Terminate();
        nameAfter = name;
        return 1;
    });
    EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
    EXPECT_EQ(nameAfter, "picture one");
    EXPECT_EQ(RTIP_State.openCount, 0);
    // The counts are compared without another call to terminate: by the time the parse returns,
    // everything taken through the hooks must have been given back through them.
    EXPECT_EQ(allocations, releases);
    // Leaves the reader running without the counting hooks for whatever comes next.
    ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
}

TEST_F(ReaderTest, AllocationHooksAreUsed)
{
    RTI_Terminate();
    static int allocations = 0;
    static int releases = 0;
    allocations = releases = 0;
    ASSERT_EQ(RTI_Initialize(+[](size_t n) { ++allocations; return std::malloc(n); },
                             +[](void* p) { ++releases; std::free(p); }), 0);
    TempFile f(std::string("BEGMF 'x'; ENDMF;"));
    EXPECT_EQ(ParseAll(f.path()), 0);
    // The reader may keep memory between files, so the counts can be expected to match only after
    // it has been shut down.
    RTI_Terminate();
    // Without a lower bound, hooks that are never called would pass the comparison below with zero
    // on both sides.
    EXPECT_GT(allocations, 2);
    EXPECT_EQ(allocations, releases);
    ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
}

TEST_F(ReaderTest, CallbackTerminatingTheReader)
{
    TempFile a(std::string("BEGMF 'x'; BEGPIC 'p'; BEGPICBODY; ENDMF;"));
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(a.path(), &encoding, &hasHeader);
    RTI_SetElementCallback(file, CGM_ELEM_BEGPIC, +[](const CgmCallbackHeader*, const char*) {
        EXPECT_EQ(RTI_Terminate(), 0);
        // Terminating is accepted while a parse is running, but a new start is refused until that
        // parse has returned. The last line of the test shows that the same call works afterwards.
        EXPECT_EQ(RTI_Initialize(nullptr, nullptr), 1);
        return 1;
    });
    // The callback answers 1, yet the parse must fail, because the file it was reading is gone.
    EXPECT_EQ(RTI_ParseFile(file, 1, nullptr), 1);
    EXPECT_EQ(RTIP_State.openCount, 0);
    ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
}
