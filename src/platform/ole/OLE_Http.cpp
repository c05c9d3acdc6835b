// http and https transfers through libcurl's multi interface, stepped by the binding's messages.
#include "platform/ole/OLE_Moniker.h"
#include "platform/ole/OLE_Source.h"

#ifdef KARVELIN_HAVE_CURL
#include <curl/curl.h>

namespace {

class HttpSource : public OleSource {
public:
    explicit HttpSource(const std::string& url)
        : url_(url), byteLimit_(OLE_DownloadByteLimit()), seconds_(OLE_DownloadSecondLimit())
    {
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        (void)initialised;
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (!easy_ || !multi_) return;
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, OLE_CONNECT_SECONDS);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT, seconds_);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpSource::Received);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_multi_add_handle(multi_, easy_);
    }
    ~HttpSource() override
    {
        if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
    }

    Step Pump(std::string& chunk, HRESULT& failure, std::string& reason) override
    {
        if (!easy_ || !multi_) {
            failure = E_OUTOFMEMORY;
            reason = "cannot start the transfer";
            return Failed;
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        if (running && pending_.empty()) {
            // A short wait keeps the pump from spinning while the peer is slow.
            curl_multi_poll(multi_, nullptr, 0, 20, nullptr);
            curl_multi_perform(multi_, &running);
        }
        chunk += pending_;
        pending_.clear();
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) return Finish(message->data.result, failure, reason);
        }
        return More;
    }

private:
    static size_t Received(char* data, size_t size, size_t count, void* self)
    {
        auto* source = static_cast<HttpSource*>(self);
        const size_t bytes = size * count;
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
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_OK && status < 400) return Done;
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
            reason = curl_easy_strerror(result);
        }
        return Failed;
    }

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
    return nullptr;
}

#endif
