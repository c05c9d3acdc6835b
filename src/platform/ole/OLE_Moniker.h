// Streams, bind contexts, URL monikers and asynchronous bindings.
//
// A URL moniker names a plain path, a "file:" URL, or an "http:"/"https:" URL. Bound for a stream
// with a bind-status callback registered on the bind context that asks for an asynchronous binding,
// it answers MK_S_ASYNCHRONOUS at once and delivers the data later, from the message queue: the
// callback hears OnStartBinding, then OnDataAvailable for each block (flags: first 1, intermediate
// 2, last 4; a stream that answers E_PENDING while more is to come), then OnStopBinding with S_OK
// or the failure and a text naming its reason. Without such a callback the binding reads the
// whole resource before it answers. The binding keeps its callback referenced until it stops, so
// the callback may be revoked from the context as soon as the bind call has returned.
//
// http and https go through libcurl (certificates verified, OLE_MAX_DOWNLOAD bytes at most,
// OLE_DOWNLOAD_SECONDS in all, unless OLE_SetDownloadLimits says otherwise); without libcurl in
// the build they fail with INET_E_CANNOT_CONNECT.
#pragma once

#include <string>

#include "platform/ole/OLE_Com.h"

constexpr HRESULT MK_S_ASYNCHRONOUS = 0x000401E8;
constexpr HRESULT INET_E_INVALID_URL = HRESULT(0x800C0002u);
constexpr HRESULT INET_E_CANNOT_CONNECT = HRESULT(0x800C0004u);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = HRESULT(0x800C0005u);
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = HRESULT(0x800C0008u);
constexpr HRESULT INET_E_CONNECTION_TIMEOUT = HRESULT(0x800C000Bu);
constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070u);    // the download passed its size limit
constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001Du);    // the data could not be written where they go

constexpr unsigned long long OLE_MAX_DOWNLOAD = 256ull << 20;  // bytes one download may bring
constexpr long OLE_DOWNLOAD_SECONDS = 120;                     // how long one download may take
constexpr long OLE_CONNECT_SECONDS = 20;                       // how long connecting may take

// The scheme of a URL in lower case ("http", "file", "ftp"), "" for a plain path (a drive letter
// is no scheme).
std::string OLE_UrlScheme(const std::string& url);
// True when a URL moniker can fetch it: a plain path, "file:", "http:" or "https:".
bool OLE_CanFetch(const std::string& url);
// The local path that a plain name or a "file:" URL names (escapes decoded); false for an
// address of another scheme.
bool OLE_LocalPath(const std::string& url, std::string* path);
// Why a file could not be read, in a few words ("no such file", "permission denied").
std::string OLE_FileReason(int error);

// The limits of the downloads started from now on: at most bytes, in at most seconds (0 for
// either: its default above). Tests make them small.
void OLE_SetDownloadLimits(unsigned long long bytes, long seconds);
unsigned long long OLE_DownloadByteLimit();
long OLE_DownloadSecondLimit();

constexpr DWORD BSCF_FIRSTDATANOTIFICATION = 1;
constexpr DWORD BSCF_INTERMEDIATEDATANOTIFICATION = 2;
constexpr DWORD BSCF_LASTDATANOTIFICATION = 4;
constexpr DWORD BINDF_ASYNCHRONOUS = 0x01;
constexpr DWORD BINDF_ASYNCSTORAGE = 0x02;
constexpr DWORD BINDF_PULLDATA = 0x80;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IBinding = {0x79EAC9C0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IBindStatusCallback = {0x79EAC9C1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
inline constexpr IID IID_IBindCtx = {0x0000000E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IServiceProvider = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
inline constexpr IID IID_IBindHost = {0xFC4801A1, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
inline constexpr GUID SID_IBindHost = IID_IBindHost;

// A stream of bytes.
class IStream : public IUnknown {
public:
    // Up to size bytes: S_OK with some, S_FALSE at the end, E_PENDING while more is to come.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
    // Moves the position: STREAM_SEEK_SET, _CUR or _END; the new position into *position.
    virtual HRESULT Seek(long long move, DWORD origin, unsigned long long* position) = 0;
};

// A binding under way.
class IBinding : public IUnknown {
public:
    virtual HRESULT Abort() = 0;      // stops it: OnStopBinding(E_ABORT) follows
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;
};

struct FORMATETC {
    WORD cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
struct STGMEDIUM {
    DWORD tymed;
    IStream* pstm;
    IUnknown* pUnkForRelease;
};
struct BINDINFO {
    ULONG cbSize;
    LPWSTR szExtraInfo;
    STGMEDIUM stgmedData;
    DWORD grfBindInfoF;
    DWORD dwBindVerb;
    LPWSTR szCustomVerb;
    DWORD cbstgmedData;
    DWORD dwOptions;
};

// What a binding tells its caller, in the component model's method order.
class IBindStatusCallback : public IUnknown {
public:
    virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
    virtual HRESULT GetPriority(LONG* priority) = 0;
    virtual HRESULT OnLowResource(DWORD reserved) = 0;
    virtual HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, LPCWSTR error) = 0;
    virtual HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) = 0;
    virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT OnObjectAvailable(REFIID iid, IUnknown* object) = 0;
};

// The context of one binding: it holds the registered bind-status callback.
class IBindCtx : public IUnknown {};

class IMoniker : public IUnknown {
public:
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, std::wstring* name) = 0;
};

class IServiceProvider : public IUnknown {
public:
    virtual HRESULT QueryService(REFGUID service, REFIID iid, void** object) = 0;
};

// A container's service that makes monikers and bind contexts for its controls.
class IBindHost : public IUnknown {
public:
    virtual HRESULT CreateMoniker(LPCWSTR name, IBindCtx* context, IMoniker** moniker, DWORD reserved) = 0;
    virtual HRESULT MonikerBindToStorage(IMoniker* moniker, IBindCtx* context, IBindStatusCallback* callback,
                                         REFIID iid, void** object) = 0;
};

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context);
HRESULT CreateURLMoniker(IMoniker* base, LPCWSTR url, IMoniker** moniker);   // base must be null
HRESULT IsAsyncMoniker(IMoniker* moniker);                                   // S_OK for URL monikers
HRESULT RegisterBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback,
                                   IBindStatusCallback** previous, DWORD reserved);
HRESULT RevokeBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback);
// A stream over a copy of the bytes (S_FALSE past them).
HRESULT OLE_CreateMemoryStream(const void* bytes, size_t size, IStream** stream);
// A stream over the whole of a local file (a Windows-style name, mapped as every file name is), read
// at once: STG_E_MEDIUMFULL when it holds more than OLE_DownloadByteLimit() bytes, like a download
// that passes the limit; INET_E_RESOURCE_NOT_FOUND when it cannot be read.
HRESULT OLE_CreateFileStream(const std::string& path, IStream** stream);
// Bindings still under way (tests wait for none).
int OLE_BindingsUnderWay();
// Aborts every binding under way that reports to callback (each stops with E_ABORT at once), so
// that an object about to go hears nothing more.
void OLE_AbortBindingsFor(IBindStatusCallback* callback);
