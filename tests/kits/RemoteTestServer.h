#pragma once
// A small http server on 127.0.0.1 for the remote configuration tests: started and stopped by the test
// itself on a free port, recording what reached it, with a way to hold an answer back.

// Match the options the system's cpp-httplib library was built with.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace salvo::testing {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

class RemoteTestServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    RemoteTestServer() = default;
    RemoteTestServer(const RemoteTestServer&) = delete;
    RemoteTestServer& operator=(const RemoteTestServer&) = delete;
    ~RemoteTestServer() {
        release();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    // Routes are added before start(); each records the request before it answers.
    void post(const std::string& path, const Handler& handler) {
        server_.Post(path, [this, handler](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(mutex_);
                received_.push_back(
                    {request.method, request.path, request.get_header_value("Content-Type"), request.body});
            }
            changed_.notify_all();
            handler(request, response);
        });
    }

    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("the test server could not bind a port");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the server runs would be lost, and the join would never end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<ReceivedRequest> received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    }

    // Keeps a handler from answering until release() or the limit, whichever comes first.
    void holdBack(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return released_; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedRequest> received_;
    bool released_ = false;
};

}  // namespace salvo::testing
