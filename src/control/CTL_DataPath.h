// Data paths: a control property that names a drawing by URL or local path, fetched through the
// platform's URL monikers (through the container's bind host when it offers one), or read as a
// local file when no moniker can be made, and handed to the runtime block by block.
//
// DataPathControl is the control base that knows data paths and the bind host; BindCallback the
// bind-status callback with a data hook and two bind hooks; UrlDownloader a callback that knows
// its path and its control; CgmDownloadCallback the control's download member, which appends the
// blocks to a temporary file of its own and opens it in the control's runtime window.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ole/OLE_Control.h"
#include "platform/ole/OLE_Moniker.h"

struct ZI_Window;
class DataPathControl;

// Notification flags of the data hook.
constexpr DWORD CTL_FIRST_BLOCK = BSCF_FIRSTDATANOTIFICATION;
constexpr DWORD CTL_MIDDLE_BLOCK = BSCF_INTERMEDIATEDATANOTIFICATION;
constexpr DWORD CTL_LAST_BLOCK = BSCF_LASTDATANOTIFICATION;
constexpr DWORD CTL_WHOLE = CTL_FIRST_BLOCK | CTL_LAST_BLOCK;   // first and last at once, or a reset
constexpr size_t CTL_COPY_BLOCK = 1024;

class BindCallback : public IBindStatusCallback {
public:
    BindCallback() = default;
    BindCallback(const BindCallback&) = delete;
    BindCallback& operator=(const BindCallback&) = delete;
    virtual ~BindCallback();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT OnStartBinding(DWORD reserved, IBinding* binding) override;
    HRESULT GetPriority(LONG* priority) override;
    HRESULT OnLowResource(DWORD reserved) override;
    HRESULT OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
    HRESULT OnStopBinding(HRESULT result, LPCWSTR error) override;
    HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override;
    HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    // The data: file is the stream to read (null for a reset), size what it holds in all.
    virtual void OnDataNotify(IStream* file, DWORD size, DWORD flags) = 0;
    virtual void OnBeforeBind(IBindCtx* context, IMoniker* moniker, int flag, int asynchronous);
    virtual void OnAfterBind(IBindCtx* context, IMoniker* moniker, int flag, int asynchronous);
    // A binding that stopped without its data (the reason as the platform gives it).
    virtual void OnBindingFailed(HRESULT result, const std::string& reason) { (void)result, (void)reason; }
    // A binding that stopped with all its data delivered.
    virtual void OnBindingFinished() {}

    int OpenPath(IBindHost* host, const std::string& path);    // 1 started, 0 not
    void BindMoniker(IMoniker* moniker, IBindCtx* context);
    void ResetData() { OnDataNotify(nullptr, 0, CTL_WHOLE); }
    ULONG References() const { return references_; }
    bool BindingUnderWay() const { return binding_ != nullptr; }   // started and not stopped yet

protected:
    // Stops a binding still under way: no notification reaches this callback afterwards.
    void CancelBinding();

private:
    ULONG references_ = 1;
    IBinding* binding_ = nullptr;
    IStream* stream_ = nullptr;
    FORMATETC format_{};
};

class UrlDownloader : public BindCallback {
public:
    void SetUrl(const std::string& text, bool reset);
    std::string GetUrl() const { return path_; }
    int StartFor(DataPathControl* owner);
    IBindHost* SetOwner(DataPathControl* owner);
    int Start(IBindHost* host) { return OpenPath(host, path_); }

private:
    std::string path_;
    DataPathControl* owner_ = nullptr;
};

// Copies what the stream holds now, in blocks, into file: stops when a read gives nothing or
// size bytes were copied in this call; the bytes copied into *copied. False when the file took
// fewer bytes than were read (a full disk, a file not open for writing): the copy stops there.
bool CopyFileToStream(IStream* stream, std::FILE* file, DWORD size, size_t* copied = nullptr);

class CgmDownloadCallback : public UrlDownloader {
public:
    ~CgmDownloadCallback() override;
    void OnDataNotify(IStream* file, DWORD size, DWORD flags) override;
    void OnBeforeBind(IBindCtx* context, IMoniker* moniker, int flag, int asynchronous) override;
    void OnBindingFailed(HRESULT result, const std::string& reason) override;
    void OnBindingFinished() override;

    void SetWindowId(ZI_Window* window) { window_ = window; }
    ZI_Window* WindowId() const { return window_; }
    // Paints the runtime window into dc (the container's).
    void RedrawIntoDC(HDC dc);

    // What the container may ask after pumping: the temporary file's name ("" for none), how
    // many times the drawing was handed to the runtime, and the last failure ("" for none).
    const std::string& TempFileName() const { return tempName_; }
    int OpenedCount() const { return opened_; }
    const std::string& FailureText() const { return failure_; }
    HRESULT FailureResult() const { return failureResult_; }
    // What the runtime said when it opened the drawing: why it failed, or what it passed over
    // although the drawing opened; a message each.
    const std::vector<std::string>& Messages() const { return messages_; }

private:
    void _NewTempFile();
    void _DropTempFile();
    void _OpenInWindow();
    void _FailWriting();

    std::FILE* temp_ = nullptr;
    std::string tempName_;
    size_t tempBytes_ = 0;   // written into the temporary file by this download
    ZI_Window* window_ = nullptr;
    int opened_ = 0;
    std::vector<std::string> messages_;
    std::string failure_;
    HRESULT failureResult_ = S_OK;
};

class DataPathControl : public COleControl {
public:
    ~DataPathControl() override;
    BOOL ExchangeDataPath(CPropExchange* exchange, const char* name, UrlDownloader* downloader);
    void EndDataPathExchange(CPropExchange* exchange) { LoadDataPaths(exchange->IsLoading() != FALSE); }
    void LoadDataPaths(bool loading);
    void StartDataPath(UrlDownloader* downloader, int flag);
    IBindHost* GetBindHost();

protected:
    void OnSetClientSite() override;
    virtual void OnDataPathsReady(int loading) { (void)loading; }

private:
    int dataPathsLoaded_ = 1;
    IBindHost* bindHost_ = nullptr;
};

// The temporary files go here (or where TMP names an existing folder).
constexpr const char* CTL_TEMP_FOLDER = "\\Karvelin";
constexpr const char* CTL_TEMP_PREFIX = "cgm";
