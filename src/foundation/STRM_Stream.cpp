/*
 * Routes each stream call through the function table the stream carries. STRM_Open allocates the
 * stream and the class's open hangs a private record on it; later calls find their state there,
 * and STRM_Close lets the class release it before freeing the stream. The file class moves bytes
 * through stdio, while the push-back class keeps returned bytes in a ring and calls the same
 * dispatchers on its underlying stream, so streams can be stacked. The underlying stream is
 * borrowed: it must be closed separately, and after the upper one, whose close may still write to
 * it.
 */
#include "foundation/STRM_Stream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_Process.h"

// ---- dispatchers ----------------------------------------------------------------------------

int STRM_Open(const StreamClass* streamClass, int direction, const StreamAttribute* attributes, int count,
              StreamObject** stream)
{
    if (!stream)
        return STRM_OPEN_FAILED;
    *stream = nullptr;
    if (!streamClass || !streamClass->open)
        return STRM_OPEN_FAILED;
    // Any direction other than STRM_WRITE is stored as STRM_READ, so later comparisons meet just
    // two values. The private record starts null, which the calls of both classes below take to
    // mean "not opened".
    StreamObject* made = new (std::nothrow) StreamObject{direction == STRM_WRITE ? STRM_WRITE : STRM_READ, streamClass, nullptr};
    if (!made)
        return STRM_NO_MEMORY;
    int result = streamClass->open(made, attributes, count);
    // A failed open gets no matching close: only the stream itself is deleted here, so a class's
    // open must free its own record before it returns an error.
    if (result != STRM_OK) {
        delete made;
        return result;
    }
    *stream = made;
    return STRM_OK;
}

int STRM_Close(StreamObject* stream)
{
    if (!stream)
        return STRM_OK;
    // The class's close runs while the stream still exists because it needs the record and
    // direction. The stream is then deleted whatever code comes back, so the caller must not use
    // it again even after an error.
    int result = stream->streamClass && stream->streamClass->close ? stream->streamClass->close(stream) : STRM_OK;
    delete stream;
    return result;
}

int STRM_Read(StreamObject* stream, void* buffer, size_t count, size_t* got)
{
    if (got)
        *got = 0;
    if (!stream || !stream->streamClass || !stream->streamClass->read)
        return STRM_NO_UNDERLYING;
    return stream->streamClass->read(stream, buffer, count, got);
}

int STRM_Unread(StreamObject* stream, const void* bytes, size_t count)
{
    if (!stream || !stream->streamClass || !stream->streamClass->unread)
        return STRM_NO_ROOM;
    return stream->streamClass->unread(stream, bytes, count);
}

int STRM_Write(StreamObject* stream, const void* buffer, size_t count, size_t* put)
{
    if (put)
        *put = 0;
    if (!stream || !stream->streamClass || !stream->streamClass->write)
        return STRM_NO_UNDERLYING;
    return stream->streamClass->write(stream, buffer, count, put);
}

int STRM_Flush(StreamObject* stream)
{
    // A class without a flush counts as having nothing pending, so this is success, unlike a
    // missing read or write.
    if (!stream || !stream->streamClass || !stream->streamClass->flush)
        return STRM_OK;
    return stream->streamClass->flush(stream);
}

// Walks the attribute pairs: count of them, or up to a tag 0.
template <typename Visit>
static int _STRM_EachAttribute(const StreamAttribute* attributes, int count, Visit visit)
{
    if (!attributes)
        return STRM_OK;
    // The count is tested before the tag, so a list of exact length needs no end tag. With count 3
    // and tag 0 in the second pair, one pair is visited. The first visit that fails ends the walk
    // and its code becomes the result.
    for (int i = 0; i < count && attributes[i].tag != STRM_TAG_END; ++i) {
        int result = visit(attributes[i]);
        if (result != STRM_OK)
            return result;
    }
    return STRM_OK;
}

// ---- file stream ----------------------------------------------------------------------------

static constexpr size_t _STRM_MaxName = 259;

struct _StrmFile {
    int flags = 0;          // 1: the file was given (tag 2001) and stays open on close
    FILE* file = nullptr;   // the open file or pipe
    std::string name;       // the name it was opened with (at most 259 characters)
    bool pipe = false;      // opened through a command pipe
};

// The start the file and buffer classes' reads and writes share: nothing is done until bytes
// move, a stream without its record has nothing under it, and one opened the other way is refused.
static int _STRM_Ready(const StreamObject* stream, int direction, size_t* done)
{
    if (done)
        *done = 0;
    if (!stream || !stream->privateRecord)
        return STRM_NO_UNDERLYING;
    if (stream->direction != direction)
        return STRM_WRONG_DIRECTION;
    return STRM_OK;
}

int STRM_FileOpen(StreamObject* stream, const StreamAttribute* attributes, int count)
{
    if (!stream)
        return STRM_OPEN_FAILED;
    _StrmFile* record = new (std::nothrow) _StrmFile;
    if (!record)
        return STRM_NO_MEMORY;
    const char* name = nullptr;
    FILE* given = nullptr;
    // The attributes are only collected here and nothing is opened until the whole list is
    // accepted, so an unknown tag late in the list cannot leave a file open. When a tag is
    // repeated, the last value wins.
    int result = _STRM_EachAttribute(attributes, count, [&](const StreamAttribute& a) {
        if (a.tag == STRM_TAG_FILE_NAME)
            name = reinterpret_cast<const char*>(a.value);
        else if (a.tag == STRM_TAG_FILE)
            given = reinterpret_cast<FILE*>(a.value);
        else
            return STRM_BAD_ATTRIBUTE;
        return STRM_OK;
    });
    if (result == STRM_OK) {
        // A given FILE takes precedence over a name. Without one, a name of 259 characters is
        // accepted and one of 260 is refused.
        if (given) {
            record->flags = 1;
            record->file = given;
        } else if (!name || std::strlen(name) > _STRM_MaxName) {
            result = STRM_OPEN_FAILED;  // a longer name would be cut into another file's name
        } else {
            record->name = name;
            const char* mode = stream->direction == STRM_WRITE ? "wb" : "rb";
            // The bar is a marker and not part of the command: "|sort" passes "sort" to
            // KRN_PipeOpen. The pipe flag must be set with it, because close chooses its call by
            // that flag.
            if (name[0] == '|') {
                record->pipe = true;
                record->file = KRN_PipeOpen(name + 1, mode);
            } else {
                record->file = KRN_FileOpen(name, mode);
            }
            if (!record->file)
                result = STRM_OPEN_FAILED;
        }
    }
    // On each failing path the record holds no open file and is not yet attached to the stream, so
    // deleting it is the whole cleanup.
    if (result != STRM_OK) {
        delete record;
        return result;
    }
    stream->privateRecord = record;
    return STRM_OK;
}

int STRM_FileClose(StreamObject* stream)
{
    if (!stream || !stream->privateRecord)
        return STRM_OK;
    _StrmFile* record = static_cast<_StrmFile*>(stream->privateRecord);
    // What KRN_PipeOpen opened goes back to KRN_PipeClose, a file opened by name goes to fclose,
    // and a given file goes to neither.
    if (record->file && !(record->flags & 1)) {
        if (record->pipe)
            KRN_PipeClose(record->file);
        else
            std::fclose(record->file);
    }
    delete record;
    // With the record null, a second close does nothing and later reads or writes are refused by
    // _STRM_Ready.
    stream->privateRecord = nullptr;
    return STRM_OK;
}

int STRM_FileRead(StreamObject* stream, void* buffer, size_t count, size_t* got)
{
    if (const int ready = _STRM_Ready(stream, STRM_READ, got); ready != STRM_OK)
        return ready;
    if (count > 0 && !buffer)
        return STRM_SHORT_READ;
    _StrmFile* record = static_cast<_StrmFile*>(stream->privateRecord);
    // An item size of 1 makes the result a byte count. Asking for 100 bytes with 40 left gives got
    // 40 and STRM_SHORT_READ, and those 40 bytes are valid. The end of the file and a read error
    // give the same code.
    size_t done = std::fread(buffer, 1, count, record->file);
    if (got)
        *got = done;
    return done < count ? STRM_SHORT_READ : STRM_OK;
}

int STRM_FileWrite(StreamObject* stream, const void* buffer, size_t count, size_t* put)
{
    if (const int ready = _STRM_Ready(stream, STRM_WRITE, put); ready != STRM_OK)
        return ready;
    if (count > 0 && !buffer)
        return STRM_SHORT_WRITE;
    _StrmFile* record = static_cast<_StrmFile*>(stream->privateRecord);
    // The count is what stdio accepted; the bytes may stay in its buffer until a flush or close.
    size_t done = std::fwrite(buffer, 1, count, record->file);
    if (put)
        *put = done;
    return done < count ? STRM_SHORT_WRITE : STRM_OK;
}

int STRM_FileUnread(StreamObject* stream, const void* /*bytes*/, size_t /*count*/)
{
    if (stream && stream->direction == STRM_WRITE)
        return STRM_WRONG_DIRECTION;
    return STRM_NO_ROOM;
}

int STRM_FileFlush(StreamObject* stream)
{
    if (stream && stream->privateRecord)
        std::fflush(static_cast<_StrmFile*>(stream->privateRecord)->file);
    return STRM_OK;
}

// ---- push-back stream -----------------------------------------------------------------------

struct _StrmBuffer {
    // The two positions are equal both when the ring is empty and when it is full, so held is what
    // tells these apart. Between calls, held is at most size and, for a size above 0,
    // writePosition equals (readPosition + held) % size.
    size_t size = 0;                     // ring size in bytes
    std::vector<unsigned char> ring;     // the pushed-back bytes
    size_t readPosition = 0;             // next byte to deliver
    size_t writePosition = 0;            // where the next pushed-back byte goes
    size_t held = 0;                     // bytes held
    StreamObject* underlying = nullptr;  // where reads and writes go on
};

int STRM_BufOpen(StreamObject* stream, const StreamAttribute* attributes, int count)
{
    if (!stream)
        return STRM_OPEN_FAILED;
    // Without a size attribute the ring has no room: each push-back of one or more bytes is
    // refused and the stream only passes data through.
    size_t size = 0;
    StreamObject* underlying = nullptr;
    int result = _STRM_EachAttribute(attributes, count, [&](const StreamAttribute& a) {
        if (a.tag == STRM_TAG_BUFFER_SIZE)
            size = static_cast<size_t>(a.value);
        else if (a.tag == STRM_TAG_UNDERLYING)
            underlying = reinterpret_cast<StreamObject*>(a.value);
        else
            return STRM_BAD_ATTRIBUTE;
        return STRM_OK;
    });
    if (result != STRM_OK)
        return result;
    _StrmBuffer* record = new (std::nothrow) _StrmBuffer;
    if (!record)
        return STRM_NO_MEMORY;
    // The nothrow new covers the record alone; the ring's own allocation reports a lack of memory
    // by throwing, so it is turned into a result code here.
    try {
        record->ring.resize(size);
    } catch (const std::bad_alloc&) {
        delete record;
        return STRM_NO_MEMORY;
    }
    record->size = size;
    record->underlying = underlying;
    stream->privateRecord = record;
    return STRM_OK;
}

int STRM_BufRead(StreamObject* stream, void* buffer, size_t count, size_t* got)
{
    if (const int ready = _STRM_Ready(stream, STRM_READ, got); ready != STRM_OK)
        return ready;
    if (count > 0 && !buffer)
        return STRM_SHORT_READ;
    _StrmBuffer* record = static_cast<_StrmBuffer*>(stream->privateRecord);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    // Bytes leave in the order they were pushed, across separate push-backs too: "ab" and then "c"
    // are read as "abc". A held count above 0 implies a size above 0, so the modulo is defined.
    while (done < count && record->held > 0) {
        out[done++] = record->ring[record->readPosition];
        record->readPosition = (record->readPosition + 1) % record->size;
        --record->held;
    }
    int result = STRM_OK;
    // A request the ring can fill does not touch the underlying stream and works without one. With
    // count 10 and 3 bytes held, the other 7 are asked for at out + 3; got becomes 3 plus what
    // arrived, and the underlying stream's code is the result.
    if (done < count) {
        if (!record->underlying) {
            result = STRM_NO_UNDERLYING;
        } else {
            size_t more = 0;
            result = STRM_Read(record->underlying, out + done, count - done, &more);
            done += more;
        }
    }
    if (got)
        *got = done;
    return result;
}

int STRM_BufUnread(StreamObject* stream, const void* bytes, size_t count)
{
    if (!stream || !stream->privateRecord)
        return STRM_NO_ROOM;
    _StrmBuffer* record = static_cast<_StrmBuffer*>(stream->privateRecord);
    // Push-back is all or nothing: with size 8 and 5 held, 3 bytes fit, while 4 are refused and
    // the ring is unchanged. The subtraction cannot wrap because held never exceeds size. A ring
    // of size 0 is refused here for any bytes, which keeps the modulo below from dividing by zero.
    if (count > record->size - record->held || (count > 0 && !bytes))
        return STRM_NO_ROOM;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        record->ring[record->writePosition] = in[i];
        record->writePosition = (record->writePosition + 1) % record->size;
    }
    record->held += count;
    return STRM_OK;
}

int STRM_BufWrite(StreamObject* stream, const void* buffer, size_t count, size_t* put)
{
    if (const int ready = _STRM_Ready(stream, STRM_WRITE, put); ready != STRM_OK)
        return ready;
    _StrmBuffer* record = static_cast<_StrmBuffer*>(stream->privateRecord);
    // Without an underlying stream the bytes would vanish; say so instead of claiming success.
    if (!record->underlying)
        return STRM_NO_UNDERLYING;
    // The ring is not consulted, so bytes pushed back on a write stream wait for a flush and land
    // after anything written in the meantime.
    return STRM_Write(record->underlying, buffer, count, put);
}

// Hands held bytes on to the underlying stream but does not flush that stream, so its own buffered
// data needs a separate flush.
int STRM_BufFlush(StreamObject* stream)
{
    if (!stream || !stream->privateRecord)
        return STRM_OK;
    _StrmBuffer* record = static_cast<_StrmBuffer*>(stream->privateRecord);
    int result = STRM_OK;
    // Only a write stream sends its held bytes on; on a read stream a flush simply discards them.
    if (stream->direction == STRM_WRITE && record->held > 0) {
        if (!record->underlying) {
            result = STRM_NO_UNDERLYING;
        } else {
            // The held bytes in order: from the read position, wrapping at the ring's end.
            std::vector<unsigned char> pending(record->held);
            // With size 4, readPosition 3 and 2 bytes held, this copies ring[3] and then ring[0].
            for (size_t i = 0; i < record->held; ++i)
                pending[i] = record->ring[(record->readPosition + i) % record->size];
            size_t put = 0;
            result = STRM_Write(record->underlying, pending.data(), pending.size(), &put);
        }
    }
    // The ring is emptied whatever the write returned, so a second flush finds nothing to send.
    record->held = 0;
    record->readPosition = 0;
    record->writePosition = 0;
    return result;
}

int STRM_BufClose(StreamObject* stream)
{
    if (!stream || !stream->privateRecord)
        return STRM_OK;
    // The flush must come before the delete because it reads the ring. Its code is kept as the
    // result, but the record is freed in either case.
    int result = stream->streamClass && stream->streamClass->flush ? stream->streamClass->flush(stream) : STRM_OK;
    delete static_cast<_StrmBuffer*>(stream->privateRecord);
    stream->privateRecord = nullptr;
    return result;
}

// The entries are positional, so their order must follow the fields of StreamClass.
const StreamClass FileStreamClass = {STRM_FileOpen,   STRM_FileClose, STRM_FileRead,   STRM_FileUnread,
                                     STRM_FileWrite,  STRM_FileFlush, &FileStreamClass};
const StreamClass BufferStreamClass = {STRM_BufOpen,  STRM_BufClose,  STRM_BufRead,    STRM_BufUnread,
                                       STRM_BufWrite, STRM_BufFlush,  &BufferStreamClass};
