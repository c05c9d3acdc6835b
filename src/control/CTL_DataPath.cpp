// Data paths: binding, the bind-status callback, and the download member's temporary file.
#include "control/CTL_DataPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/kernel/KRN_File.h"
#include "commands/table/ZC_CommandTable.h"
#include "control/CTL_DrawingName.h"
#include "control/CTL_Identifiers.h"
#include "cgmrt/CGM_Tables.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

// What a bind that could not start says of itself.
std::string _CTL_BindFailureReason(HRESULT hr)
{
    if (hr == INET_E_CANNOT_CONNECT) return "cannot connect (http and https are not built in)";
    if (hr == INET_E_INVALID_URL) return "not an address that can be fetched";
    char text[48];
    std::snprintf(text, sizeof text, "the transfer could not start (0x%08X)", unsigned(hr));
    return text;
}

}  // namespace

// ---- BindCallback ---------------------------------------------------------------------------

BindCallback::~BindCallback()
{
    OLE_Release(stream_);
    OLE_Release(binding_);
}

HRESULT BindCallback::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IBindStatusCallback)) return E_NOINTERFACE;
    *object = static_cast<IBindStatusCallback*>(this);
    AddRef();
    return S_OK;
}

ULONG BindCallback::Release()
{
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT BindCallback::OnStartBinding(DWORD, IBinding* binding)
{
    if (binding) binding->AddRef();
    OLE_Release(binding_);
    binding_ = binding;
    return S_OK;
}

HRESULT BindCallback::GetPriority(LONG* priority)
{
    if (priority) *priority = 0;
    return S_OK;
}

HRESULT BindCallback::OnLowResource(DWORD)
{
    if (binding_) binding_->Abort();
    return S_OK;
}

HRESULT BindCallback::OnStopBinding(HRESULT result, LPCWSTR error)
{
    OLE_Release(binding_);
    // A stream kept from a binding that never sent its last block goes with the binding.
    OLE_Release(stream_);
    if (FAILED(result)) OnBindingFailed(result, OLE_Narrow(error));
    else OnBindingFinished();
    return S_OK;
}

HRESULT BindCallback::GetBindInfo(DWORD* flags, BINDINFO* info)
{
    if (!flags || !info || info->cbSize < 32) return E_FAIL;
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA;
    info->szExtraInfo = nullptr;
    return S_OK;
}

HRESULT BindCallback::OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium)
{
    if ((flags & CTL_FIRST_BLOCK) && medium && medium->tymed == TYMED_ISTREAM && medium->pstm) {
        medium->pstm->AddRef();
        OLE_Release(stream_);
        stream_ = medium->pstm;
        if (format) format_ = *format;
    }
    if (stream_) OnDataNotify(stream_, size, flags);
    if (flags & CTL_LAST_BLOCK) OLE_Release(stream_);
    return S_OK;
}

void BindCallback::OnBeforeBind(IBindCtx* context, IMoniker*, int flag, int asynchronous)
{
    if (flag == 1 && asynchronous == 1) RegisterBindStatusCallback(context, this, nullptr, 0);
}

void BindCallback::OnAfterBind(IBindCtx* context, IMoniker*, int flag, int asynchronous)
{
    if (flag == 1 && asynchronous == 1) RevokeBindStatusCallback(context, this);
}

void BindCallback::CancelBinding() { OLE_AbortBindingsFor(this); }

void BindCallback::BindMoniker(IMoniker* moniker, IBindCtx* context)
{
    if (!moniker) return;
    const int asynchronous = IsAsyncMoniker(moniker) == S_FALSE ? 0 : 1;
    if (context) context->AddRef();
    else if (FAILED(CreateBindCtx(0, &context))) return;
    OnBeforeBind(context, moniker, 1, asynchronous);
    IStream* stream = nullptr;
    const HRESULT hr = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    // Nothing is delivered then, and nothing opened: the reason is still told.
    if (FAILED(hr)) OnBindingFailed(hr, _CTL_BindFailureReason(hr));
    if (SUCCEEDED(hr) && stream && !asynchronous) {
        unsigned long long end = 0;
        stream->Seek(0, STREAM_SEEK_END, &end);
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        STGMEDIUM medium{TYMED_ISTREAM, stream, nullptr};
        OnDataAvailable(CTL_WHOLE, DWORD(end), nullptr, &medium);
    }
    OLE_Release(stream);
    OnAfterBind(context, moniker, 1, asynchronous);
    context->Release();
}

int BindCallback::OpenPath(IBindHost* host, const std::string& path)
{
    if (path.empty()) return 0;
    const std::wstring wide = OLE_Widen(path.c_str());
    IMoniker* moniker = nullptr;
    if (host) {
        // The bind host makes the moniker; its bind context is one of ours.
        IBindCtx* context = nullptr;
        if (FAILED(CreateBindCtx(0, &context))) return 0;
        if (FAILED(host->CreateMoniker(wide.c_str(), context, &moniker, 0)) || !moniker) {
            context->Release();
            return 0;
        }
        BindMoniker(moniker, context);
        context->Release();
        moniker->Release();
        return 1;
    }
    if (SUCCEEDED(CreateURLMoniker(nullptr, wide.c_str(), &moniker)) && moniker) {
        BindMoniker(moniker, nullptr);
        moniker->Release();
        return 1;
    }
    IStream* stream = nullptr;
    const HRESULT opened = OLE_CreateFileStream(path, &stream);
    if (FAILED(opened) || !stream) {
        // Neither a moniker nor a file: most often an address of a scheme nothing here fetches.
        if (opened == STG_E_MEDIUMFULL) OnBindingFailed(opened, "too large");
        else if (!OLE_CanFetch(path))
            OnBindingFailed(INET_E_INVALID_URL, "the scheme '" + OLE_UrlScheme(path) +
                                                    "' cannot be fetched (only http, https, file: and local paths)");
        else OnBindingFailed(opened, "no such file");
        return 0;
    }
    unsigned long long size = 0;
    stream->Seek(0, STREAM_SEEK_END, &size);
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    OnDataNotify(stream, DWORD(size), CTL_WHOLE);
    stream->Release();
    return 1;
}

// ---- UrlDownloader --------------------------------------------------------------------------

void UrlDownloader::SetUrl(const std::string& text, bool reset)
{
    if (text == path_) return;
    path_ = text;
    if (reset) ResetData();
}

IBindHost* UrlDownloader::SetOwner(DataPathControl* owner)
{
    owner_ = owner;
    return owner ? owner->GetBindHost() : nullptr;
}

int UrlDownloader::StartFor(DataPathControl* owner) { return Start(SetOwner(owner)); }

// ---- CgmDownloadCallback --------------------------------------------------------------------

bool CopyFileToStream(IStream* stream, std::FILE* file, DWORD size, size_t* copiedBytes)
{
    size_t copied = 0;
    bool whole = true;
    if (stream && file && size > 0) {
        char block[CTL_COPY_BLOCK];
        while (copied < size) {
            ULONG read = 0;
            const HRESULT hr = stream->Read(block, ULONG(std::min<size_t>(sizeof block, size - copied)), &read);
            if (read > 0) {
                if (std::fwrite(block, 1, read, file) != read) {
                    whole = false;
                    break;
                }
                copied += read;
            }
            if (hr != S_OK || read == 0) break;
        }
    }
    if (copiedBytes) *copiedBytes = copied;
    return whole;
}

// Reads what the stream holds now and lets it go: a download with no file of its own is dropped
// without being kept.
static void _CTL_DropBlock(IStream* stream)
{
    if (!stream) return;
    char block[16 * CTL_COPY_BLOCK];
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(block, sizeof block, &read);
        if (hr != S_OK || read == 0) return;
    }
}

CgmDownloadCallback::~CgmDownloadCallback()
{
    // A binding still under way would report to a member that is gone.
    CancelBinding();
    _DropTempFile();
}

void CgmDownloadCallback::_DropTempFile()
{
    if (temp_) std::fclose(temp_);
    temp_ = nullptr;
    if (!tempName_.empty()) DeleteFileA(tempName_.c_str());
    tempName_.clear();
}

void CgmDownloadCallback::_NewTempFile()
{
    // Only the latest file is of use: an earlier one would stay on disk for good.
    _DropTempFile();
    std::string path;
    if (KRN_TempFileName(CTL_TEMP_FOLDER, CTL_TEMP_PREFIX, path) != 0) return;
    tempName_ = path;
    tempBytes_ = 0;
    temp_ = KRN_FileOpen(path.c_str(), "a+b");
}

void CgmDownloadCallback::_OpenInWindow()
{
    if (ZC_GetCommandSource() == ZC_SOURCE_UNSET) ZC_SetCommandSource(ZC_SOURCE_STARTUP);
    ZC_SetCurrentWindow(window_);
    ++opened_;
    int32_t before = 0, after = 0;
    ZI_GetSheetCount(window_, &before);
    // The words go to the command as they are: a name is never parsed as command text. The
    // runtime opens the temporary copy, but the sheet and the redline files are named after the
    // drawing the user named, so that its redlines are found again the next time it is opened.
    ZC_RunCommandWords(ZC_GetInterpreter(), {"opencgm", "-file", tempName_, "-type", "hotspot", "-sheet",
                                             CTL_DrawingSheetName(GetUrl()), "-drawing",
                                             CTL_RedlineDrawingPath(GetUrl())});
    // What the runtime said of the drawing (why it failed, what it passed over) shows nowhere in
    // the control's window: it is kept for the container.
    // They name the drawing as the user named it, not by its temporary copy.
    messages_.clear();
    for (std::string message : ZC_LastOpenMessages()) {
        for (size_t at = message.find(tempName_); at != std::string::npos; at = message.find(tempName_, at + GetUrl().size()))
            message.replace(at, tempName_.size(), GetUrl());
        messages_.push_back(message);
    }
    ZI_GetSheetCount(window_, &after);
    if (after <= before) {
        failureResult_ = CTL_E_DRAWING_NOT_OPENED;
        failure_ = "the drawing could not be opened";
        return;
    }
    for (int32_t e = 0; e < CGM_ELEMENT_COUNT; ++e)
        if (const uint32_t n = ZLK_SkippedDrawingElements(e))
            messages_.push_back("skipped " + std::to_string(n) + " " + CgmElementTable[e].keyword + " element" +
                                (n == 1 ? "" : "s"));
}

void CgmDownloadCallback::OnDataNotify(IStream* file, DWORD size, DWORD flags)
{
    if (size == 0) {
        // Nothing (the sizes count every byte so far): with the first flag the reset, a fresh
        // temporary file for the path's next download. A download that brings nothing at all is
        // told when its binding stops.
        if (flags & CTL_FIRST_BLOCK) {
            failure_.clear();
            failureResult_ = S_OK;
            messages_.clear();
            _NewTempFile();
        }
        return;
    }
    // Only the download that opened the file fills and opens it: a later one without a file of
    // its own (the same path loaded again) would open the same drawing a second time.
    if (!temp_ || tempName_.empty()) {
        _CTL_DropBlock(file);
        return;
    }
    // Every block carries data, the last one too: a file or a body that arrives in several
    // blocks ends with the bytes the last one brings.
    size_t copied = 0;
    const bool whole = CopyFileToStream(file, temp_, size, &copied);
    tempBytes_ += copied;
    if (!whole) {
        _FailWriting();
        return;
    }
    if (!(flags & CTL_LAST_BLOCK)) return;
    // Closing writes what the buffer still holds: a failure there loses data as well.
    const bool written = std::fclose(temp_) == 0;
    temp_ = nullptr;
    if (!written) {
        _FailWriting();
        return;
    }
    _OpenInWindow();
}

void CgmDownloadCallback::OnBindingFinished()
{
    // A download that ended without a byte opened nothing: that is said instead of showing an
    // empty window as if all went well.
    if (tempBytes_ > 0 || FAILED(failureResult_) || tempName_.empty()) return;
    failureResult_ = CTL_E_DRAWING_EMPTY;
    failure_ = OLE_UrlScheme(GetUrl()).rfind("http", 0) == 0 ? "the response body is empty" : "the file is empty";
}

void CgmDownloadCallback::_FailWriting()
{
    // A drawing cut short on the disk would open as if it were whole: the download fails instead,
    // its file goes, and the blocks still to come are dropped.
    failureResult_ = STG_E_WRITEFAULT;
    failure_ = "the drawing could not be written to its temporary file " + tempName_;
    _DropTempFile();
}

void CgmDownloadCallback::OnBeforeBind(IBindCtx* context, IMoniker* moniker, int flag, int asynchronous)
{
    BindCallback::OnBeforeBind(context, moniker, flag, asynchronous);
}

void CgmDownloadCallback::OnBindingFailed(HRESULT result, const std::string& reason)
{
    // A failed download shows nothing and leaves nothing behind; what it failed on is kept.
    failureResult_ = result;
    failure_ = reason;
    _DropTempFile();
}

void CgmDownloadCallback::RedrawIntoDC(HDC dc)
{
    WindowState* state = ZC_GetWindowState(window_);
    if (!state || !state->windowData) return;
    RuntimeWindowData* data = state->windowData;
    data->painted = 0;
    SetWindowDrawDC(window_, dc, 0);
    RedrawWindow(window_, 1, nullptr, nullptr);
    // The DC is the container's: it is detached, not released.
    data->currentDC = nullptr;
    SetWindowDrawDC(window_, nullptr, 0);
    data->painted = 1;
}

// ---- DataPathControl ------------------------------------------------------------------------

DataPathControl::~DataPathControl() { OLE_Release(bindHost_); }

BOOL DataPathControl::ExchangeDataPath(CPropExchange* exchange, const char* name, UrlDownloader* downloader)
{
    if (!exchange || !downloader) return FALSE;
    std::string value;
    if (!exchange->IsLoading()) value = downloader->GetUrl();
    if (!PX_String(exchange, name, value, "")) return FALSE;
    if (exchange->IsLoading()) downloader->SetUrl(value, true);
    return TRUE;
}

void DataPathControl::LoadDataPaths(bool loading)
{
    if (!loading) {
        OnDataPathsReady(0);
        return;
    }
    dataPathsLoaded_ = 0;
    if (GetClientSite()) {
        OnDataPathsReady(1);
        dataPathsLoaded_ = 1;
    }
}

void DataPathControl::OnSetClientSite()
{
    if (dataPathsLoaded_ || !GetClientSite()) return;
    OnDataPathsReady(1);
    dataPathsLoaded_ = 1;
}

void DataPathControl::StartDataPath(UrlDownloader* downloader, int flag)
{
    if (flag && downloader) downloader->StartFor(this);
}

IBindHost* DataPathControl::GetBindHost()
{
    if (bindHost_) return bindHost_;
    IOleClientSite* site = GetClientSite();
    if (!site) return nullptr;
    IServiceProvider* provider = nullptr;
    if (FAILED(site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider))) || !provider)
        return nullptr;
    IBindHost* host = nullptr;
    if (FAILED(provider->QueryService(SID_IBindHost, IID_IBindHost, reinterpret_cast<void**>(&host)))) host = nullptr;
    provider->Release();
    if (!host && FAILED(site->QueryInterface(IID_IBindHost, reinterpret_cast<void**>(&host)))) host = nullptr;
    bindHost_ = host;
    return bindHost_;
}
