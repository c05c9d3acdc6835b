// Memory streams, bind contexts, URL monikers and bindings stepped through the message queue.
#include "platform/ole/OLE_Moniker.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/kernel/KRN_File.h"
#include "platform/ole/OLE_Source.h"
#include "platform/ole/OLE_State.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"


namespace {

// ---- streams ----------------------------------------------------------------------------------

// Bytes that may still be arriving: reading past what is there answers E_PENDING until the
// binding has completed it. What a reader has taken is let go (a download is read once, front to
// back), so a stream that is read as it grows holds only what arrived since the last read, however
// large the resource; a seek back into what was let go fails.
class GrowingStream : public OLE_Object<IStream> {
public:
    // With 10 bytes held, a read of 16 gives 10 and S_FALSE. The next read gives none: E_PENDING
    // while more may come, S_FALSE once the stream is complete. A reader therefore has to look at
    // the count as well as the result.
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        if (read) *read = 0;
        if (!buffer && size) return E_POINTER;
        const size_t at = position_ - dropped_;
        // A seek may have gone past the end, so the position can lie beyond the bytes held; that
        // counts as nothing available.
        const size_t available = at < data_.size() ? data_.size() - at : 0;
        const size_t n = available < size ? available : size;
        if (n) std::memcpy(buffer, data_.data() + at, n);
        position_ += n;
        if (read) *read = ULONG(n);
        LetGoOfWhatWasRead();
        if (n == size) return S_OK;
        if (n > 0) return S_FALSE;
        return complete_ ? S_FALSE : E_PENDING;
    }
    // Adds at the end wherever the read position stands, and does not move that position.
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override
    {
        if (!buffer && size) return E_POINTER;
        Append(static_cast<const char*>(buffer), size);
        if (written) *written = size;
        return S_OK;
    }
    HRESULT Seek(long long move, DWORD origin, unsigned long long* position) override
    {
        // An unknown origin becomes -1 and is refused below. The end is that of the bytes received
        // so far, which can still move while a download runs.
        long long base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? (long long)position_
                       : origin == STREAM_SEEK_END ? (long long)Size() : -1;
        // Keeps position_ from falling below dropped_, which the unsigned subtractions in Read and
        // LetGoOfWhatWasRead rely on. Going past the end is allowed.
        if (base < 0 || base + move < (long long)dropped_) return E_INVALIDARG;
        position_ = size_t(base + move);
        if (position) *position = position_;
        return S_OK;
    }
    void Append(const char* bytes, size_t size) { data_.append(bytes, size); }
    void Complete() { complete_ = true; }
    // Every byte the stream was given, read or not.
    size_t Size() const { return dropped_ + data_.size(); }
    // Bytes held in memory now.
    size_t Held() const { return data_.size(); }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IStream); }
    void LetGoOfWhatWasRead()
    {
        // The smaller of the two, because after a seek past the end the position is further on
        // than the bytes held: at position 50 with 30 held, 30 are let go.
        const size_t read = std::min(position_ - dropped_, data_.size());
        // Whole when everything was read (the usual case: nothing is moved); else once the read
        // part is large enough that moving the rest costs less than keeping it.
        if (read == 0 || (read < data_.size() && read < kLetGoAt)) return;
        data_.erase(0, read);
        dropped_ += read;
    }
    // 1,048,576 bytes: a reader taking 64 KB at a time from a larger backlog causes a move at
    // every sixteenth read.
    static constexpr size_t kLetGoAt = 1 << 20;
    // The bytes from dropped_ up to Size(). Erasing at the front and raising dropped_ by the same
    // amount keeps Size() and all positions unchanged.
    std::string data_;
    size_t dropped_ = 0;    // bytes before data_'s first, read and let go
    size_t position_ = 0;   // counted from the stream's first byte
    bool complete_ = false;
};

// ---- bind contexts --------------------------------------------------------------------------

class BindContext : public OLE_Object<IBindCtx> {
public:
    ~BindContext() override { OLE_Release(callback); }
    // The context's own reference, taken in RegisterBindStatusCallback.
    IBindStatusCallback* callback = nullptr;

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IBindCtx); }
};

// The cast is unchecked: the context must be one that CreateBindCtx made.
BindContext* _OLE_Context(IBindCtx* context) { return static_cast<BindContext*>(context); }

// ---- bindings -------------------------------------------------------------------------------

constexpr UINT kStepMessage = WM_USER + 50;
constexpr const char* kWindowClass = "OleBindingWindow";

// An asynchronous download driven by posted messages. Each message leads _OLE_StepProc to one
// Step, which posts the next, so other messages get their turn in between. The table's reference
// keeps the binding alive from the constructor until Stop, the one place where it ends, whether by
// success, failure or abort.
class Binding : public OLE_Object<IBinding> {
public:
    Binding(std::unique_ptr<OleSource> source, IBindStatusCallback* callback)
        : source_(std::move(source)), callback_(callback), stream_(new GrowingStream)
    {
        callback_->AddRef();
        // Messages carry this number and not a pointer, so one that is still queued after the
        // binding has stopped finds no entry and is ignored.
        id_ = OLE_State().nextBinding++;
        OLE_State().bindings[id_] = this;
        AddRef();  // held by the table until it stops
    }
    ~Binding() override
    {
        OLE_Release(callback_);
        stream_->Release();
    }
    // The callback hears OnStopBinding with E_ABORT before this returns. A binding that has
    // already stopped answers S_FALSE and the callback is not told again.
    HRESULT Abort() override
    {
        if (stopped_) return S_FALSE;
        Stop(E_ABORT, "aborted");
        return S_OK;
    }
    HRESULT Suspend() override { return E_NOTIMPL; }
    bool Reports(const IBindStatusCallback* callback) const { return callback_ == callback; }
    HRESULT Resume() override { return E_NOTIMPL; }

    void Post() { PostMessageA(OLE_State().stepWindow, kStepMessage, WPARAM(id_), 0); }

    // One step: start, take what has arrived, tell the callback, and stop or go on.
    void Step()
    {
        if (stopped_) return;
        if (!started_) {
            started_ = true;
            callback_->OnStartBinding(0, this);
            if (stopped_) return;  // aborted from OnStartBinding
        }
        std::string chunk;
        HRESULT failure = S_OK;
        std::string reason;
        const OleSource::Step step = source_->Pump(chunk, failure, reason);
        // Bytes that came with a failing step are dropped; the callback learns only the failure
        // and its reason.
        if (step == OleSource::Failed) {
            Stop(failure, reason);
            return;
        }
        stream_->Append(chunk.data(), chunk.size());
        // Comes before the notification, so that a callback reading to the end inside
        // OnDataAvailable gets S_FALSE there and not E_PENDING.
        if (step == OleSource::Done) stream_->Complete();
        // A step that brought nothing stays silent, but the last one is always announced, even for
        // an empty resource.
        if (!chunk.empty() || step == OleSource::Done) Notify(step == OleSource::Done);
        // The callback may have aborted from OnDataAvailable. Going on would stop the binding
        // twice and release the table's reference twice.
        if (stopped_) return;
        if (step == OleSource::Done) Stop(S_OK, "");
        else Post();
    }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IBinding); }

    void Notify(bool last)
    {
        // Three notifications carry first, intermediate and last; a single one carries first and
        // last together. A file of exactly 65536 bytes gives two: a full buffer, then an empty
        // last step.
        DWORD flags = notified_ ? BSCF_INTERMEDIATEDATANOTIFICATION : BSCF_FIRSTDATANOTIFICATION;
        if (last) flags = (notified_ ? 0 : BSCF_FIRSTDATANOTIFICATION) | BSCF_LASTDATANOTIFICATION;
        notified_ = true;
        FORMATETC format{0, nullptr, 1, -1, TYMED_ISTREAM};
        // The stream is passed without a reference of its own, so a callback that keeps it after
        // the call must add one.
        STGMEDIUM medium{TYMED_ISTREAM, stream_, nullptr};
        callback_->OnDataAvailable(flags, DWORD(stream_->Size()), &format, &medium);
    }

    void Stop(HRESULT result, const std::string& reason)
    {
        // Set before the callback runs, so that an Abort from inside OnStopBinding returns S_FALSE
        // instead of coming back here.
        stopped_ = true;
        // Out of the table before the callback is told, so OLE_BindingsUnderWay no longer counts
        // this binding during OnStopBinding.
        OLE_State().bindings.erase(id_);
        const std::wstring text = OLE_Widen(reason.c_str());
        IBindStatusCallback* callback = callback_;
        callback->AddRef();
        callback->OnStopBinding(result, SUCCEEDED(result) ? nullptr : text.c_str());
        callback->Release();
        // May destroy the binding, so no member may be touched after this, here or in the callers,
        // unless they hold a reference.
        Release();  // the table's reference
    }

    std::unique_ptr<OleSource> source_;
    IBindStatusCallback* callback_;
    GrowingStream* stream_;
    uintptr_t id_ = 0;
    bool started_ = false;
    bool notified_ = false;
    bool stopped_ = false;
};

LRESULT _OLE_StepProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kStepMessage) return DefWindowProcA(hwnd, message, wParam, lParam);
    const auto found = OLE_State().bindings.find(uintptr_t(wParam));
    if (found == OLE_State().bindings.end()) return 0;
    Binding* binding = static_cast<Binding*>(found->second);
    // Step may stop the binding and drop the table's reference; this one keeps the object alive
    // until Step has returned.
    binding->AddRef();
    binding->Step();
    binding->Release();
    return 0;
}

// Makes the window that receives the step messages at the first asynchronous binding and uses it
// again afterwards, or makes a new one if it has been destroyed.
bool _OLE_StepWindow()
{
    HWND& stepWindow = OLE_State().stepWindow;
    if (stepWindow && IsWindow(stepWindow)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = _OLE_StepProc;
    wc.lpszClassName = kWindowClass;
    // The result is not looked at, since the class is already registered when the window is made a
    // second time; CreateWindowExA decides.
    RegisterClassA(&wc);
    stepWindow = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    return stepWindow != nullptr;
}

// ---- files ------------------------------------------------------------------------------------

class FileSource : public OleSource {
public:
    explicit FileSource(const std::string& path) : path_(path) {}
    ~FileSource() override
    {
        if (file_) std::fclose(file_);
    }
    Step Pump(std::string& chunk, HRESULT& failure, std::string& reason) override
    {
        // Opened at the first step and not in the constructor, so a missing file is reported like
        // any other failed transfer, for an asynchronous binding through OnStopBinding.
        if (!file_) {
            errno = 0;
            file_ = KRN_FileOpen(path_.c_str(), "rb");
            if (!file_) {
                failure = INET_E_RESOURCE_NOT_FOUND;
                reason = OLE_FileReason(errno);
                return Failed;
            }
        }
        char buffer[64 * 1024];
        // Cleared so that a code left by an earlier call is not taken for the reason;
        // OLE_FileReason has its own text for 0.
        errno = 0;
        const size_t n = std::fread(buffer, 1, sizeof buffer, file_);
        chunk.append(buffer, n);
        // A full buffer says nothing about the end, so a further step finds out. A short read is
        // either an error or the end of the file.
        if (n == sizeof buffer) return More;
        if (std::ferror(file_)) {
            failure = INET_E_DOWNLOAD_FAILURE;
            reason = OLE_FileReason(errno);
            return Failed;
        }
        return Done;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// ---- URL monikers -----------------------------------------------------------------------------

bool _OLE_HasPrefix(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    // Only the text is lowered, so the prefix has to be given in lower case.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// "%20" and the like in a file URL.
std::string _OLE_Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two hexadecimal digits after the sign: "a%20b" becomes "a b", while "50%" and
        // "%zz" stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
            std::isxdigit((unsigned char)text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The path of a plain name or a "file:" URL; false for another scheme.
bool _OLE_LocalPath(const std::string& url, std::string* path)
{
    if (!OLE_UrlScheme(url).empty() && !_OLE_HasPrefix(url, "file:")) return false;
    if (_OLE_HasPrefix(url, "file:")) {
        std::string rest = url.substr(5);
        if (rest.rfind("//localhost/", 0) == 0) rest = rest.substr(11);
        else if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
        *path = _OLE_Unescape(rest);
        return true;
    }
    *path = url;
    // A plain name is taken as it stands: a "%20" in it is part of the name.
    return true;
}

// Holds an address and opens a new source for each bind. The callback's flags choose between a
// Binding stepped by messages and a loop that fetches everything before it returns.
class UrlMoniker : public OLE_Object<IMoniker> {
public:
    explicit UrlMoniker(const std::string& url) : url_(url) {}

    HRESULT BindToStorage(IBindCtx* context, IMoniker*, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(iid, IID_IStream)) return E_NOINTERFACE;
        // Null only for an http or https address in a build without libcurl.
        std::unique_ptr<OleSource> source = OpenSource();
        if (!source) return INET_E_CANNOT_CONNECT;
        IBindStatusCallback* callback = context ? _OLE_Context(context)->callback : nullptr;
        DWORD flags = 0;
        if (callback) {
            BINDINFO info{};
            info.cbSize = sizeof info;
            callback->GetBindInfo(&flags, &info);
        }
        if (callback && (flags & BINDF_ASYNCHRONOUS)) {
            if (!_OLE_StepWindow()) return E_OUTOFMEMORY;
            auto* binding = new Binding(std::move(source), callback);
            // Only posts, so the callback hears nothing before this method has returned, and
            // nothing at all unless the caller dispatches messages. The object stays null; the
            // stream comes through OnDataAvailable.
            binding->Post();
            binding->Release();  // the table holds it until it stops
            return MK_S_ASYNCHRONOUS;
        }
        return BindNow(*source, object);
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, std::wstring* name) override
    {
        if (!name) return E_POINTER;
        *name = OLE_Widen(url_.c_str());
        return S_OK;
    }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IMoniker); }

    std::unique_ptr<OleSource> OpenSource() const
    {
        std::string path;
        if (_OLE_LocalPath(url_, &path)) return OLE_OpenFileSource(path);
        return OLE_OpenHttpSource(url_);
    }

    // A synchronous binding: the whole resource, then the stream.
    static HRESULT BindNow(OleSource& source, void** object)
    {
        // Blocks until the source is done and does not notify a callback. A failure releases the
        // partial stream and returns the code alone, without the reason text.
        auto* stream = new GrowingStream;
        for (;;) {
            std::string chunk;
            HRESULT failure = S_OK;
            std::string reason;
            const OleSource::Step step = source.Pump(chunk, failure, reason);
            if (step == OleSource::Failed) {
                stream->Release();
                return failure;
            }
            stream->Append(chunk.data(), chunk.size());
            if (step == OleSource::Done) break;
        }
        stream->Complete();
        *object = static_cast<IStream*>(stream);
        return S_OK;
    }

    std::string url_;
};

}  // namespace

bool OLE_LocalPath(const std::string& url, std::string* path) { return path && _OLE_LocalPath(url, path); }

std::string OLE_UrlScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    // A drive letter ("C:\\...") is a path, a longer scheme before the colon is not; nor is a
    // path whose folders come before a colon.
    if (colon == std::string::npos || colon < 2 || url.find_first_of("/\\") < colon) return "";
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && !(i > 0 && (c == '+' || c == '-' || c == '.'))) return "";
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// Judges by the scheme alone: it does not tell whether the file exists or libcurl can be loaded.
bool OLE_CanFetch(const std::string& url)
{
    const std::string scheme = OLE_UrlScheme(url);
    return scheme.empty() || scheme == "file" || scheme == "http" || scheme == "https";
}

std::string OLE_FileReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "no such file";
    case EISDIR: return "a folder, not a file";
    case 0: return "cannot be read";
    default: break;
    }
    std::string text = std::strerror(error);
    // Lowered to read like the fixed texts above: "Permission denied" becomes "permission denied".
    if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::unique_ptr<OleSource> OLE_OpenFileSource(const std::string& path)
{
    return std::make_unique<FileSource>(path);
}

HRESULT CreateBindCtx(DWORD, IBindCtx** context)
{
    if (!context) return E_POINTER;
    *context = new BindContext;
    return S_OK;
}

HRESULT CreateURLMoniker(IMoniker* base, LPCWSTR url, IMoniker** moniker)
{
    if (!moniker) return E_POINTER;
    *moniker = nullptr;
    // Relative addresses are not resolved, so a base moniker is refused.
    if (base) return E_NOTIMPL;
    const std::string text = OLE_Narrow(url);
    std::string path;
    if (text.empty()) return INET_E_INVALID_URL;
    if (!_OLE_LocalPath(text, &path) && !_OLE_HasPrefix(text, "http://") && !_OLE_HasPrefix(text, "https://"))
        return INET_E_INVALID_URL;
    *moniker = new UrlMoniker(text);
    return S_OK;
}

HRESULT IsAsyncMoniker(IMoniker* moniker)
{
    // Tells whether the moniker was made here, not how it will bind; that depends on the
    // callback's flags.
    return moniker && dynamic_cast<UrlMoniker*>(moniker) ? S_OK : S_FALSE;
}

HRESULT RegisterBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback, IBindStatusCallback** previous,
                                   DWORD)
{
    if (!context || !callback) return E_INVALIDARG;
    BindContext* c = _OLE_Context(context);
    if (previous) *previous = c->callback;  // handed over with its reference
    else OLE_Release(c->callback);
    c->callback = callback;
    callback->AddRef();
    return S_OK;
}

HRESULT RevokeBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback)
{
    if (!context || !callback) return E_INVALIDARG;
    BindContext* c = _OLE_Context(context);
    // Only the callback that is registered now can be revoked. A binding already under way has its
    // own reference and goes on reporting to it.
    if (c->callback != callback) return E_FAIL;
    OLE_Release(c->callback);
    return S_OK;
}

// Copies the bytes, so the caller may free them afterwards. Null with size 0 gives an empty
// stream, already complete, so its end answers S_FALSE.
HRESULT OLE_CreateMemoryStream(const void* bytes, size_t size, IStream** stream)
{
    if (!stream || (!bytes && size)) return E_POINTER;
    auto* s = new GrowingStream;
    s->Append(static_cast<const char*>(bytes), size);
    s->Complete();
    *stream = s;
    return S_OK;
}

// Zero bytes, or seconds of zero or less, bring back the default. An HttpSource copies both limits
// when it is made, so a change does not reach a transfer already begun.
void OLE_SetDownloadLimits(unsigned long long bytes, long seconds)
{
    OLE_State().byteLimit = bytes ? bytes : OLE_MAX_DOWNLOAD;
    OLE_State().secondLimit = seconds > 0 ? seconds : OLE_DOWNLOAD_SECONDS;
}

unsigned long long OLE_DownloadByteLimit() { return OLE_State().byteLimit; }
long OLE_DownloadSecondLimit() { return OLE_State().secondLimit; }

HRESULT OLE_CreateFileStream(const std::string& path, IStream** stream)
{
    if (!stream) return E_POINTER;
    *stream = nullptr;
    std::vector<unsigned char> bytes;
    const int err = KRN_ReadFile(path.c_str(), bytes, size_t(OLE_DownloadByteLimit()));
    // Too large is told apart from the other errors, which all become "not found".
    if (err == EFBIG) return STG_E_MEDIUMFULL;
    if (err != 0) return INET_E_RESOURCE_NOT_FOUND;
    return OLE_CreateMemoryStream(bytes.data(), bytes.size(), stream);
}

// Counts a binding from its construction until Stop takes it from the table; PumpUntilIdle goes on
// while this is not zero.
int OLE_BindingsUnderWay()
{
    return int(OLE_State().bindings.size());
}

void OLE_AbortBindingsFor(IBindStatusCallback* callback)
{
    // Gathered first, because Abort erases from the table and would invalidate the iterator of a
    // loop running over it.
    std::vector<Binding*> doomed;
    for (const auto& entry : OLE_State().bindings) {
        Binding* binding = static_cast<Binding*>(entry.second);
        if (binding->Reports(callback)) doomed.push_back(binding);
    }
    for (Binding* binding : doomed) binding->Abort();
}
