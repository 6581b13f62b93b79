/*
 * Carries out one HTTP POST on libcurl's multi interface, advanced by repeated calls from the
 * frame loop. The constructor prepares the handles and options, and a failure there is stored as
 * the outcome straight away, so poll() reports it like any other. While the transfer runs, poll()
 * drives libcurl, which hands body chunks to receive(); the end message goes to finish(), which
 * turns the result into the stored outcome. libcurl keeps pointers to this object, its request
 * body and the error buffer, so the object must stay where it is for the whole transfer.
 */
#include "kits/remote/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace salvo {

namespace {

// libcurl's process-wide set-up is reference counted by libcurl itself, so each transfer may hold one.
struct CurlGlobal {
    // Only a successful set-up is paired with a cleanup, which keeps libcurl's count balanced.
    CurlGlobal() : ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
    ~CurlGlobal() {
        if (ok) {
            curl_global_cleanup();
        }
    }
    bool ok;
};

long milliseconds(std::chrono::milliseconds value) {
    // libcurl takes 0 as "no limit"; a transfer must always have one.
    constexpr std::chrono::milliseconds::rep Longest = 24LL * 60 * 60 * 1000;
    // Zero and negative values become 1 ms, and 48 hours (172,800,000 ms) becomes 86,400,000; that
    // ceiling also fits a 32-bit long, so the cast loses nothing.
    return static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(value.count(), 1, Longest));
}

FetchFailure classify(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return FetchFailure::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return FetchFailure::Unreachable;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return FetchFailure::UnsupportedSource;
        case CURLE_FILESIZE_EXCEEDED:
            return FetchFailure::TooLarge;
        default:
            return FetchFailure::TransferError;
    }
}

}  // namespace

// Owns what libcurl allocates. The destructor body detaches the easy handle before cleaning it up
// and then frees the multi handle; the header list goes last because the easy handle refers to it.
// The global set-up, being a member, is released after all of them. Null handles are allowed,
// since the constructor can stop half-way.
struct HttpTransfer::Handles {
    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        if (attached) {
            curl_multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        curl_slist_free_all(headers);
    }

    CurlGlobal global;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool attached = false;
    char errors[CURL_ERROR_SIZE] = {};
};

HttpTransfer::HttpTransfer(HttpRequest request)
    : request_(std::move(request)), handles_(std::make_unique<Handles>()) {
    const auto fail = [this](std::string detail) {
        outcome_ = HttpOutcome{FetchFailure::TransferError, std::move(detail), {}};
    };
    Handles& h = *handles_;
    if (!h.global.ok) {
        fail("libcurl could not be initialised");
        return;
    }
    h.multi = curl_multi_init();
    h.easy = curl_easy_init();
    for (const char* header : {"Content-Type: application/json", "Accept: application/json"}) {
        // A failed append returns null but leaves the old list intact, so the list is replaced
        // only on success and Handles can still free it.
        curl_slist* longer = curl_slist_append(h.headers, header);
        if (longer == nullptr) {
            fail("out of memory setting up the transfer");
            return;
        }
        h.headers = longer;
    }
    if (h.multi == nullptr || h.easy == nullptr) {
        fail("out of memory setting up the transfer");
        return;
    }

    CURLcode first = CURLE_OK;
    // Keeps the first error only; later options are still applied but cannot hide it.
    const auto set = [&first](CURLcode code) {
        if (first == CURLE_OK) {
            first = code;
        }
    };
    CURL* easy = h.easy;
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, h.errors));
    // Before the address, so a file:// or other address is never even parsed as something to act on.
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L));
    // No signals: the game's frame loop owns the process, and libcurl's resolver runs on its own thread.
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(request_.timeout)));
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request_.connectTimeout)));
    // Refuses an announced oversized answer before its body arrives; receive() catches the unannounced.
    set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(std::min<std::size_t>(
                             request_.maxAnswerBytes, std::numeric_limits<curl_off_t>::max()))));
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, h.headers));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size())));
    set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.body.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_USERAGENT, "salvo-remote-config/1"));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::receive));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
    if (first != CURLE_OK) {
        outcome_ = HttpOutcome{classify(first),
                               fmt::format("the transfer could not be set up: {}", curl_easy_strerror(first)),
                               {}};
        return;
    }
    if (curl_multi_add_handle(h.multi, easy) != CURLM_OK) {
        fail("the transfer could not be started");
        return;
    }
    h.attached = true;
}

HttpTransfer::~HttpTransfer() = default;

std::size_t HttpTransfer::receive(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const std::size_t bytes = size * count;
    // The stored answer never exceeds the cap, so the subtraction cannot wrap. With a cap of
    // 65,536 and 60,000 bytes held, a chunk of 5,536 still fits and one of 5,537 aborts.
    if (bytes > transfer.request_.maxAnswerBytes - transfer.answer_.size()) {
        transfer.overflowed_ = true;
        return 0;  // anything but `bytes` makes libcurl abort the transfer
    }
    transfer.answer_.append(data, bytes);
    return bytes;
}

std::optional<HttpOutcome> HttpTransfer::poll() {
    if (outcome_) {
        return outcome_;
    }
    Handles& h = *handles_;
    int running = 0;
    const CURLMcode progress = curl_multi_perform(h.multi, &running);
    if (progress != CURLM_OK) {
        outcome_ = HttpOutcome{FetchFailure::TransferError, curl_multi_strerror(progress), {}};
        return outcome_;
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(h.multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == h.easy) {
            // The result is passed by value because finish() removes the easy handle, after which
            // the message may no longer be read.
            finish(static_cast<int>(message->data.result));
        }
    }
    return outcome_;
}

void HttpTransfer::finish(int result) {
    const auto code = static_cast<CURLcode>(result);
    Handles& h = *handles_;
    HttpOutcome outcome;
    // Checked before the general errors: an abort by receive() reaches here as a write error,
    // which classify() would report as TransferError.
    if (overflowed_ || code == CURLE_FILESIZE_EXCEEDED) {
        outcome.failure = FetchFailure::TooLarge;
        outcome.detail = fmt::format("the answer is over {} bytes", request_.maxAnswerBytes);
    } else if (code != CURLE_OK) {
        outcome.failure = classify(code);
        // libcurl does not fill the buffer for every error, so the generic text stands in when it
        // is empty.
        const std::string said = h.errors[0] != '\0' ? std::string(h.errors) : curl_easy_strerror(code);
        outcome.detail =
            outcome.failure == FetchFailure::Timeout
                ? fmt::format("no answer within {} ms ({})", milliseconds(request_.timeout), said)
                : said;
    } else {
        long status = 0;
        curl_easy_getinfo(h.easy, CURLINFO_RESPONSE_CODE, &status);
        // An HTTP error status is still a successful transfer to libcurl, so it is told apart
        // here: 204 passes with an empty answer, 404 becomes HttpStatus.
        if (status < 200 || status > 299) {
            outcome.failure = FetchFailure::HttpStatus;
            outcome.detail = fmt::format("the server answered with HTTP status {}", status);
        } else {
            outcome.answer = std::move(answer_);
        }
    }
    answer_.clear();
    outcome_ = std::move(outcome);
    // The connection is not needed any more; let it go now rather than when the transfer is dropped.
    curl_multi_remove_handle(h.multi, h.easy);
    // Keeps ~Handles from removing the handle a second time.
    h.attached = false;
}

}  // namespace salvo
