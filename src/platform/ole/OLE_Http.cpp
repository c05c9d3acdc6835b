// http and https transfers through libcurl's multi interface, stepped by the binding's messages.
#include "platform/ole/OLE_Moniker.h"
#include "platform/ole/OLE_Source.h"

#ifdef KARVELIN_HAVE_CURL
#include <curl/curl.h>

#include "platform/kernel/KRN_Library.h"

namespace {

// libcurl, loaded with the first http(s) address: a program that fetches none never loads it.
#define OLE_CURL_FUNCTIONS(F)                                                                              \
    F(global_init) F(easy_init) F(easy_setopt) F(easy_cleanup) F(easy_getinfo) F(easy_strerror)            \
    F(multi_init) F(multi_add_handle) F(multi_remove_handle) F(multi_cleanup) F(multi_perform) F(multi_poll) \
    F(multi_info_read)

// The libcurl entry points as pointers, one for each name in the list, typed from curl.h. The
// functions are named only inside decltype, so the module does not need libcurl to link.
struct CurlLibrary {
#define OLE_CURL_SLOT(name) decltype(&::curl_##name) name = nullptr;
    OLE_CURL_FUNCTIONS(OLE_CURL_SLOT)
#undef OLE_CURL_SLOT
    bool loaded = false;
    std::string failure;   // why it could not be loaded
};

const CurlLibrary& _OLE_Curl()
{
    // Runs once, for the first HttpSource, and the outcome is kept: after a failed load each later
    // transfer fails with the same reason. The library is not closed, as the pointers lead into
    // it.
    static const CurlLibrary library = [] {
        CurlLibrary made;
        void* handle = KRN_OpenLibrary("libcurl.so.4", &made.failure);
        if (!handle) return made;
#define OLE_CURL_BIND(name)                                                                                 \
    made.name = reinterpret_cast<decltype(made.name)>(KRN_LibrarySymbol(handle, "curl_" #name));           \
    if (!made.name && made.failure.empty()) made.failure = "libcurl.so.4 has no curl_" #name;
        // For easy_init this looks up curl_easy_init. Only the first missing name is reported, and
        // with one missing global_init is not called at all.
        OLE_CURL_FUNCTIONS(OLE_CURL_BIND)
#undef OLE_CURL_BIND
        made.loaded = made.failure.empty() && made.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!made.loaded && made.failure.empty()) made.failure = "libcurl could not start";
        return made;
    }();
    return library;
}

class HttpSource : public OleSource {
public:
    explicit HttpSource(const std::string& url)
        : url_(url), byteLimit_(OLE_DownloadByteLimit()), seconds_(OLE_DownloadSecondLimit())
    {
        // A constructor has no result to return, so it stops early here and below; Pump finds what
        // is missing and reports the failure.
        if (!curl_.loaded) return;
        easy_ = curl_.easy_init();
        multi_ = curl_.multi_init();
        if (!easy_ || !multi_) return;
        curl_.easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_.easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_.easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed, at most five, and only to http or https. The numbers are passed
        // as long because libcurl reads these options from a variadic argument.
        curl_.easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_.easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
        curl_.easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, OLE_CONNECT_SECONDS);
        curl_.easy_setopt(easy_, CURLOPT_TIMEOUT, seconds_);
        curl_.easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_.easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpSource::Received);
        // libcurl keeps this address and hands it back to Received, so the source must stay where
        // it is until the destructor ends the transfer.
        curl_.easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_.multi_add_handle(multi_, easy_);
    }
    ~HttpSource() override
    {
        // The order matters to libcurl: the easy handle leaves the multi handle before either is
        // cleaned up.
        if (multi_ && easy_) curl_.multi_remove_handle(multi_, easy_);
        if (easy_) curl_.easy_cleanup(easy_);
        if (multi_) curl_.multi_cleanup(multi_);
    }

    Step Pump(std::string& chunk, HRESULT& failure, std::string& reason) override
    {
        if (!curl_.loaded) {
            failure = INET_E_CANNOT_CONNECT;
            reason = "http and https cannot be fetched: " + curl_.failure;
            return Failed;
        }
        if (!easy_ || !multi_) {
            failure = E_OUTOFMEMORY;
            reason = "cannot start the transfer";
            return Failed;
        }
        int running = 0;
        // Does what is possible without waiting; Received is called from inside it and fills
        // pending_.
        curl_.multi_perform(multi_, &running);
        if (running && pending_.empty()) {
            // A short wait keeps the pump from spinning while the peer is slow.
            curl_.multi_poll(multi_, nullptr, 0, 20, nullptr);
            curl_.multi_perform(multi_, &running);
        }
        // Bytes are handed over before the outcome is looked at, so the last ones travel with the
        // Done step.
        chunk += pending_;
        pending_.clear();
        int left = 0;
        while (CURLMsg* message = curl_.multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) return Finish(message->data.result, failure, reason);
        }
        return More;
    }

private:
    static size_t Received(char* data, size_t size, size_t count, void* self)
    {
        auto* source = static_cast<HttpSource*>(self);
        const size_t bytes = size * count;
        // A total equal to the limit still passes: with 1000 bytes allowed and 900 received, a
        // block of 100 is taken and one of 101 is refused.
        if (source->total_ + bytes > source->byteLimit_) {
            source->tooLarge_ = true;
            return 0;  // stops the transfer
        }
        source->total_ += bytes;
        source->pending_.append(data, bytes);
        return bytes;
    }

    Step Finish(CURLcode result, HRESULT& failure, std::string& reason)
    {
        long status = 0;
        curl_.easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        // An error page is a complete transfer to libcurl, so a 404 also arrives with CURLE_OK and
        // the status has to be checked as well.
        if (result == CURLE_OK && status < 400) return Done;
        // Asked before the result codes: the block refused in Received ends the transfer as a
        // write error, which would otherwise fall through to libcurl's general text.
        if (tooLarge_) {
            failure = STG_E_MEDIUMFULL;
            reason = "too large (more than " + std::to_string(byteLimit_) + " bytes)";
        } else if (result == CURLE_OK) {
            failure = status == 404 || status == 410 ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
            reason = "HTTP status " + std::to_string(status);
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            failure = INET_E_CONNECTION_TIMEOUT;
            reason = "timed out";
        } else if (result == CURLE_COULDNT_RESOLVE_HOST) {
            failure = INET_E_CANNOT_CONNECT;
            reason = "no such host";
        } else if (result == CURLE_COULDNT_CONNECT) {
            failure = INET_E_CANNOT_CONNECT;
            reason = "no server";
        } else {
            failure = INET_E_DOWNLOAD_FAILURE;
            reason = curl_.easy_strerror(result);
        }
        return Failed;
    }

    const CurlLibrary& curl_ = _OLE_Curl();
    std::string url_;
    unsigned long long byteLimit_;
    long seconds_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    std::string pending_;
    unsigned long long total_ = 0;
    bool tooLarge_ = false;
};

}  // namespace

std::unique_ptr<OleSource> OLE_OpenHttpSource(const std::string& url)
{
    return std::make_unique<HttpSource>(url);
}

#else

std::unique_ptr<OleSource> OLE_OpenHttpSource(const std::string&)
{
    // BindToStorage answers INET_E_CANNOT_CONNECT for the null.
    return nullptr;
}

#endif
