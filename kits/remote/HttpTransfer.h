#pragma once
// One POST of the fetch attributes to a remote-configuration server, moved on a little every frame so
// the frame loop never waits on the network. Only http and https, with a total timeout and a size cap.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "kits/remote/FetchResult.h"

namespace salvo {

struct HttpRequest {
    std::string url;   // http:// or https://; any other scheme fails the transfer without connecting
    std::string body;  // sent as application/json
    std::chrono::milliseconds timeout{5000};
    std::chrono::milliseconds connectTimeout{3000};
    std::size_t maxAnswerBytes = 64 * 1024;
};

struct HttpOutcome {
    FetchFailure failure = FetchFailure::None;
    std::string detail;  // why it failed, empty on success
    std::string answer;  // the body of a 2xx answer
};

class HttpTransfer {
  public:
    // Sets the transfer up without touching the network; the first poll starts it.
    explicit HttpTransfer(HttpRequest request);
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    // Cancels an unfinished transfer: its connection is closed at once.
    ~HttpTransfer();

    // Does whatever network work is ready without blocking. The outcome once the transfer has ended
    // (then again on every later call), nothing while it runs.
    std::optional<HttpOutcome> poll();

  private:
    struct Handles;

    static std::size_t receive(char* data, std::size_t size, std::size_t count, void* self);
    void finish(int code);

    HttpRequest request_;
    std::unique_ptr<Handles> handles_;
    std::string answer_;
    bool overflowed_ = false;
    std::optional<HttpOutcome> outcome_;
};

}  // namespace salvo
