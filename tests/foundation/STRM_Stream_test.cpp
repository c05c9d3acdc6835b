/*
 * Puts two stream classes through one set of calls: a file stream, which can also run a command,
 * and a buffer stream that holds pushed-back bytes in front of another stream. A stream is opened
 * from a list of tag and value pairs, and each call reports a status, with the number of bytes
 * moved in a separate result. The buffer stream does not own the stream beneath it, so the tests
 * close the upper one first and then the lower one. Scratch files supply the input and show what
 * was really written.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/STRM_Stream.h"

namespace {

// A scratch file holding the given bytes, removed afterwards.
class ScratchFile {
public:
    // mkstemp writes the chosen name over the X characters, so the pattern must be a writable
    // array and not a literal.
    explicit ScratchFile(const std::string& content)
    {
        char pattern[] = "/tmp/strm-XXXXXX";
        int fd = ::mkstemp(pattern);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(fd);
        path = pattern;
    }
    ~ScratchFile() { ::unlink(path.c_str()); }
    // Opens the file afresh by name, so it sees only bytes that have left the stream's own
    // buffers. Flush or close the stream before calling it.
    std::string Read() const
    {
        std::string text;
        FILE* f = std::fopen(path.c_str(), "rb");
        // An int keeps EOF apart from the byte 0xFF.
        int c;
        while (f && (c = std::fgetc(f)) != EOF)
            text += static_cast<char>(c);
        if (f)
            std::fclose(f);
        return text;
    }
    std::string path;
};

StreamObject* OpenFile(const std::string& name, int direction)
{
    // Values travel as pointer-sized integers, so the name is passed as an address and must live
    // until STRM_Open returns. The list itself is local and is gone once this helper returns.
    StreamAttribute attributes[] = {{STRM_TAG_FILE_NAME, reinterpret_cast<uintptr_t>(name.c_str())}, {STRM_TAG_END, 0}};
    StreamObject* stream = nullptr;
    EXPECT_EQ(STRM_Open(&FileStreamClass, direction, attributes, 2, &stream), STRM_OK) << name;
    return stream;
}

StreamObject* OpenBuffer(size_t size, StreamObject* underlying, int direction)
{
    // There is no end tag here: the count of 2 passed to STRM_Open bounds the list. A null
    // underlying stream is allowed and gives a buffer that stands alone.
    StreamAttribute attributes[] = {{STRM_TAG_BUFFER_SIZE, size}, {STRM_TAG_UNDERLYING, reinterpret_cast<uintptr_t>(underlying)}};
    StreamObject* stream = nullptr;
    EXPECT_EQ(STRM_Open(&BufferStreamClass, direction, attributes, 2, &stream), STRM_OK);
    return stream;
}

TEST(Stream, ClassTablesPointAtThemselves)
{
    EXPECT_EQ(FileStreamClass.self, &FileStreamClass);
    EXPECT_EQ(BufferStreamClass.self, &BufferStreamClass);
}

TEST(Stream, FileReadShortAndWrongDirection)
{
    ScratchFile file("abcdef");
    StreamObject* stream = OpenFile(file.path, STRM_READ);
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    size_t got = 0;
    EXPECT_EQ(STRM_Read(stream, buffer, 4, &got), STRM_OK);
    EXPECT_EQ(got, 4u);
    // Only "ef" is left of the six bytes. A short read still delivers what there was, so callers
    // have to look at the count as well as the status.
    EXPECT_EQ(STRM_Read(stream, buffer, 4, &got), STRM_SHORT_READ);
    EXPECT_EQ(got, 2u);
    size_t put = 0;
    EXPECT_EQ(STRM_Write(stream, "x", 1, &put), STRM_WRONG_DIRECTION);
    // The direction is right this time, but a plain file stream has no place to keep returned
    // bytes.
    EXPECT_EQ(STRM_Unread(stream, "x", 1), STRM_NO_ROOM);
    EXPECT_EQ(STRM_Close(stream), STRM_OK);
}

TEST(Stream, FileWriteAndGivenFile)
{
    ScratchFile file("");
    StreamObject* stream = OpenFile(file.path, STRM_WRITE);
    ASSERT_NE(stream, nullptr);
    size_t put = 0;
    EXPECT_EQ(STRM_Write(stream, "hello", 5, &put), STRM_OK);
    EXPECT_EQ(put, 5u);
    EXPECT_EQ(STRM_Unread(stream, "x", 1), STRM_WRONG_DIRECTION);
    // Without the flush, the bytes could still be waiting in memory when the file is read by name.
    EXPECT_EQ(STRM_Flush(stream), STRM_OK);
    EXPECT_EQ(file.Read(), "hello");
    STRM_Close(stream);

    FILE* given = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(given, nullptr);
    StreamAttribute attributes[] = {{STRM_TAG_FILE, reinterpret_cast<uintptr_t>(given)}};
    ASSERT_EQ(STRM_Open(&FileStreamClass, STRM_READ, attributes, 1, &stream), STRM_OK);
    STRM_Close(stream);
    // The caller keeps ownership of a FILE it passes in, unlike one the stream opens by name.
    // Reading the first byte also shows that opening consumed nothing.
    EXPECT_EQ(std::fgetc(given), 'h') << "a given file stays open";
    std::fclose(given);
}

TEST(Stream, OpenFailures)
{
    // A non-null start value shows that a failed open clears the result.
    StreamObject* stream = reinterpret_cast<StreamObject*>(1);
    StreamAttribute wrongTag[] = {{3, 0}};
    EXPECT_EQ(STRM_Open(&FileStreamClass, STRM_READ, wrongTag, 1, &stream), STRM_BAD_ATTRIBUTE);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(STRM_Open(&BufferStreamClass, STRM_READ, wrongTag, 1, &stream), STRM_BAD_ATTRIBUTE);
    EXPECT_EQ(stream, nullptr);
    std::string missing = "/tmp/no/such/folder/file";
    StreamAttribute name[] = {{STRM_TAG_FILE_NAME, reinterpret_cast<uintptr_t>(missing.c_str())}};
    EXPECT_EQ(STRM_Open(&FileStreamClass, STRM_READ, name, 1, &stream), STRM_OPEN_FAILED);
    std::string longName(300, 'a');
    StreamAttribute tooLong[] = {{STRM_TAG_FILE_NAME, reinterpret_cast<uintptr_t>(longName.c_str())}};
    // Opening for writing would normally create a missing file, so here the failure comes from the
    // 300-character name and not from the file's absence.
    EXPECT_EQ(STRM_Open(&FileStreamClass, STRM_WRITE, tooLong, 1, &stream), STRM_OPEN_FAILED);
    EXPECT_EQ(STRM_Open(&FileStreamClass, STRM_READ, nullptr, 0, &stream), STRM_OPEN_FAILED);
    EXPECT_EQ(stream, nullptr);
}

TEST(Stream, PipeRunsTheCommand)
{
    // A leading bar makes the rest of the name a shell command, whose output is read or whose
    // input is written, depending on the direction.
    StreamObject* stream = OpenFile("|printf 'piped'", STRM_READ);
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    size_t got = 0;
    EXPECT_EQ(STRM_Read(stream, buffer, 5, &got), STRM_OK);
    EXPECT_STREQ(buffer, "piped");
    STRM_Close(stream);

    ScratchFile file("");
    StreamObject* out = OpenFile("|cat > '" + file.path + "'", STRM_WRITE);
    ASSERT_NE(out, nullptr);
    size_t put = 0;
    EXPECT_EQ(STRM_Write(out, "through", 7, &put), STRM_OK);
    STRM_Close(out);  // waits for the command
    EXPECT_EQ(file.Read(), "through");
}

TEST(Stream, PushBackDeliversReturnedBytesFirst)
{
    ScratchFile file("abcdef");
    StreamObject* underlying = OpenFile(file.path, STRM_READ);
    StreamObject* stream = OpenBuffer(4, underlying, STRM_READ);
    char buffer[8] = {};
    size_t got = 0;
    ASSERT_EQ(STRM_Read(stream, buffer, 3, &got), STRM_OK);
    EXPECT_EQ(std::string(buffer, got), "abc");
    EXPECT_EQ(STRM_Unread(stream, "bc", 2), STRM_OK);
    ASSERT_EQ(STRM_Read(stream, buffer, 4, &got), STRM_OK);
    // The held "bc" comes first and the file supplies "de", which leaves just "f" in it.
    EXPECT_EQ(std::string(buffer, got), "bcde");
    // Filling the ring across its end keeps the order.
    EXPECT_EQ(STRM_Unread(stream, "wxyz", 4), STRM_OK);
    EXPECT_EQ(STRM_Unread(stream, "q", 1), STRM_NO_ROOM) << "nothing more fits beside four";
    ASSERT_EQ(STRM_Read(stream, buffer, 2, &got), STRM_OK);
    EXPECT_EQ(std::string(buffer, got), "wx");
    // "yz" is still held, and the new bytes go behind it, not in front. Pushed-back bytes form a
    // queue, so the next read gives "yz12" and then the file's "f".
    EXPECT_EQ(STRM_Unread(stream, "12", 2), STRM_OK);
    EXPECT_EQ(STRM_Read(stream, buffer, 6, &got), STRM_SHORT_READ) << "the file ends after f";
    EXPECT_EQ(std::string(buffer, got), "yz12f");
    size_t put = 0;
    EXPECT_EQ(STRM_Write(stream, "x", 1, &put), STRM_WRONG_DIRECTION);
    STRM_Close(stream);
    STRM_Close(underlying);
}

TEST(Stream, PushBackOfTooManyBytesKeepsWhatIsHeld)
{
    StreamObject* stream = OpenBuffer(4, nullptr, STRM_READ);
    EXPECT_EQ(STRM_Unread(stream, "ab", 2), STRM_OK);
    // Pushing back is all or nothing. None of the five bytes is taken, which the later one-byte
    // read shows: it finds no "c" and has no stream to turn to.
    EXPECT_EQ(STRM_Unread(stream, "cdefg", 5), STRM_NO_ROOM);
    char buffer[4] = {};
    size_t got = 0;
    EXPECT_EQ(STRM_Read(stream, buffer, 2, &got), STRM_OK);
    EXPECT_EQ(std::string(buffer, got), "ab");
    EXPECT_EQ(STRM_Read(stream, buffer, 1, &got), STRM_NO_UNDERLYING);
    STRM_Close(stream);
}

TEST(Stream, PushBackReadIntoNoBufferIsRefusedAndKeepsTheHeldBytes)
{
    StreamObject* stream = OpenBuffer(4, nullptr, STRM_READ);
    EXPECT_EQ(STRM_Unread(stream, "ab", 2), STRM_OK);
    // The 9 must be overwritten with 0, so the count can be relied on even after a refused read.
    size_t got = 9;
    EXPECT_EQ(STRM_Read(stream, nullptr, 2, &got), STRM_SHORT_READ);
    EXPECT_EQ(got, 0u);
    char buffer[4] = {};
    EXPECT_EQ(STRM_Read(stream, buffer, 2, &got), STRM_OK);
    EXPECT_EQ(std::string(buffer, got), "ab");
    STRM_Close(stream);
}

TEST(Stream, PushBackWriteStreamPassesOnAndFlushesHeldBytes)
{
    ScratchFile file("");
    StreamObject* underlying = OpenFile(file.path, STRM_WRITE);
    StreamObject* stream = OpenBuffer(8, underlying, STRM_WRITE);
    size_t put = 0;
    EXPECT_EQ(STRM_Write(stream, "head-", 5, &put), STRM_OK);
    // Written bytes go down at once, while bytes pushed back on a write stream wait for a flush or
    // close. That is why "tail" lands after "head-".
    EXPECT_EQ(STRM_Unread(stream, "tail", 4), STRM_OK);
    EXPECT_EQ(STRM_Close(stream), STRM_OK);  // flushes the held bytes
    // Closing this one earlier would leave the held bytes with nowhere to go.
    STRM_Close(underlying);
    EXPECT_EQ(file.Read(), "head-tail");

    StreamObject* alone = OpenBuffer(8, nullptr, STRM_WRITE);
    EXPECT_EQ(STRM_Write(alone, "lost?", 5, &put), STRM_NO_UNDERLYING);
    STRM_Close(alone);
}

}  // namespace
