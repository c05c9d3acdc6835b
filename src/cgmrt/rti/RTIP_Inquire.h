// The reader's inquiry of a file before opening: existence, rights, encoding and text header.
#pragma once

#include <cstddef>
#include <cstdint>

// Looks at the file: encoding (0 none, 1 character, 2 binary, 3 clear text), hasHeader, the
// number of bytes in front of the metafile and the file size; 0 ok, 1 failure with its message.
int RTIP_InquireCgmFile(const char* path, int32_t* encoding, int32_t* hasHeader, uint64_t* headerSize,
                        uint64_t* fileSize);
// 1 when an encoding start is recognised at these bytes (available of them may be looked at).
int RTIP_DetectEncoding(const uint8_t* bytes, size_t available, int32_t* encoding);
// Fills the reader's CgmFileHeader from a 560- or 800-byte "srcdocid" header and sets hasHeader.
void RTIP_ReadFileHeader(const uint8_t* bytes, int32_t size, int32_t* hasHeader);
