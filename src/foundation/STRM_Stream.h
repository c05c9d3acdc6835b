// Stream classes: a small byte-stream layer with two classes behind one table of operations.
// A file stream reads or writes a file, a command pipe or an already open stdio file; a
// push-back stream lets a reader return bytes it has read and passes everything else on to an
// underlying stream. Results are 0 or one of the STRM_ codes below.
//
// A file name that begins with "|" is a command run through the shell (/bin/sh) with the
// stream on its standard input or output. That is the layer's job, so it stays; but it means
// names from outside (documents, sockets, scripts, users) must never reach a file stream
// unchecked: only the program's own, fixed command texts may.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int STRM_OK = 0;                 // success
constexpr int STRM_NO_MEMORY = 5001;       // no memory
constexpr int STRM_BAD_ATTRIBUTE = 5002;   // unknown attribute tag
constexpr int STRM_SHORT_READ = 5003;      // fewer bytes read than asked
constexpr int STRM_SHORT_WRITE = 5004;     // fewer bytes written than asked
constexpr int STRM_OPEN_FAILED = 5005;     // the file or pipe could not be opened
constexpr int STRM_WRONG_DIRECTION = 5006; // read on a write stream or the reverse
constexpr int STRM_NO_ROOM = 5007;         // no room to push back (or the class cannot push back)
constexpr int STRM_NO_UNDERLYING = 5008;   // no underlying stream

constexpr int STRM_READ = 0;               // direction: reading
constexpr int STRM_WRITE = 1;              // direction: writing

constexpr int STRM_TAG_END = 0;            // attribute tag: end of the list
constexpr int STRM_TAG_UNDERLYING = 1;     // attribute tag: the underlying StreamObject* (push-back stream)
constexpr int STRM_TAG_BUFFER_SIZE = 1000; // attribute tag: the push-back buffer size in bytes
constexpr int STRM_TAG_FILE_NAME = 2000;   // attribute tag: a file name (const char*), "|command" for a pipe
constexpr int STRM_TAG_FILE = 2001;        // attribute tag: an open FILE*, which close leaves open

struct StreamObject;

// One (tag, value) pair of an open; the value is a pointer or a number by the tag.
struct StreamAttribute {
    int tag;          // STRM_TAG_*
    uintptr_t value;  // the stream, size, name or FILE*
};

// The table of a class's operations, followed by a pointer to the table itself.
struct StreamClass {
    int (*open)(StreamObject* stream, const StreamAttribute* attributes, int count);      // sets up the private record
    int (*close)(StreamObject* stream);                                                   // releases the private record
    int (*read)(StreamObject* stream, void* buffer, size_t count, size_t* got);           // reads up to count bytes
    int (*unread)(StreamObject* stream, const void* bytes, size_t count);                 // pushes bytes back
    int (*write)(StreamObject* stream, const void* buffer, size_t count, size_t* put);    // writes count bytes
    int (*flush)(StreamObject* stream);                                                   // flushes
    const StreamClass* self;                                                              // this table
};

// A stream: its direction, class and the class's private record.
struct StreamObject {
    int direction;                    // STRM_READ or STRM_WRITE
    const StreamClass* streamClass;   // the operations
    void* privateRecord;              // the class's state, set by open
};

extern const StreamClass FileStreamClass;    // file, pipe or open-file streams
extern const StreamClass BufferStreamClass;  // push-back streams

// Makes a stream of the class and direction and opens it with the attributes (count pairs, or up
// to a tag 0): 0 with *stream set, else the open's code with *stream null and nothing left open.
int STRM_Open(const StreamClass* streamClass, int direction, const StreamAttribute* attributes, int count,
              StreamObject** stream);
int STRM_Close(StreamObject* stream);                                          // the class's close, then frees the stream
int STRM_Read(StreamObject* stream, void* buffer, size_t count, size_t* got);  // the class's read
int STRM_Unread(StreamObject* stream, const void* bytes, size_t count);        // the class's unread
int STRM_Write(StreamObject* stream, const void* buffer, size_t count, size_t* put);  // the class's write
int STRM_Flush(StreamObject* stream);                                          // the class's flush

int STRM_FileOpen(StreamObject* stream, const StreamAttribute* attributes, int count);  // file stream: open
int STRM_FileClose(StreamObject* stream);                                      // file stream: close (a given file stays open)
int STRM_FileRead(StreamObject* stream, void* buffer, size_t count, size_t* got);      // file stream: read; 5003 when short
int STRM_FileWrite(StreamObject* stream, const void* buffer, size_t count, size_t* put);  // file stream: write; 5004 when short
int STRM_FileUnread(StreamObject* stream, const void* bytes, size_t count);    // file stream: cannot push back (5006/5007)
int STRM_FileFlush(StreamObject* stream);                                      // file stream: fflush; 0

int STRM_BufOpen(StreamObject* stream, const StreamAttribute* attributes, int count);  // push-back stream: open
int STRM_BufClose(StreamObject* stream);                                       // push-back stream: flush, then free
int STRM_BufRead(StreamObject* stream, void* buffer, size_t count, size_t* got);       // pushed-back bytes first, then the underlying stream
int STRM_BufUnread(StreamObject* stream, const void* bytes, size_t count);     // push back; 5007 when they do not fit
int STRM_BufWrite(StreamObject* stream, const void* buffer, size_t count, size_t* put);  // straight to the underlying stream
int STRM_BufFlush(StreamObject* stream);                                       // writes held bytes (write stream), then empties
