#pragma once
// The game's remote configuration: switches such as the advert switch, fetched from a JSON file or an
// http(s) server without ever holding up a frame. A finished fetch is announced at the start of a later
// frame; a failed one leaves an empty configuration, so every read gives the caller's default.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/EngineSystem.h"
#include "kits/remote/ConfigValues.h"
#include "kits/remote/FetchResult.h"
#include "kits/remote/RemoteAttributes.h"

namespace salvo {

class Engine;
class HttpTransfer;

struct RemoteConfigSettings {
    static constexpr std::string_view DefaultSource = "remote-config.json";
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};
    static constexpr std::chrono::milliseconds DefaultConnectTimeout{3000};
    static constexpr std::size_t DefaultMaxAnswerBytes = 64 * 1024;

    // Where the configuration comes from:
    //  - an http:// or https:// address: the attributes are POSTed to it as JSON, and the answer's body
    //    must be a JSON object of key -> value;
    //  - anything without "://": a JSON file holding such an object, read on the main thread (it is small
    //    and capped); a relative path is taken inside the engine's content folder. The attributes are
    //    not used.
    // Any other scheme (file://, ftp://, ...) is refused without being opened.
    std::string source = std::string(DefaultSource);
    // Why a source would be refused, as the fetch would log it; empty for a file path or a usable http(s)
    // address. Lets a command line refuse a bad source before anything runs.
    static std::string sourceProblem(std::string_view source);

    // The whole transfer, connection included; non-positive values fall back to the defaults.
    std::chrono::milliseconds timeout = DefaultTimeout;
    std::chrono::milliseconds connectTimeout = DefaultConnectTimeout;
    // A larger answer or file is refused (the transfer is aborted as soon as it goes over); 0 = default.
    std::size_t maxAnswerBytes = DefaultMaxAnswerBytes;
};

class RemoteConfig : public EngineSystem {
  public:
    using FetchCompleted = std::function<void(const FetchResult&)>;

    explicit RemoteConfig(Engine& engine, RemoteConfigSettings settings = {});
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;
    // A fetch still in flight is cancelled: its connection is closed and its handler never called. No
    // thread of ours is involved; only a host name lookup that libcurl's resolver thread has not finished
    // yet is waited for (a numeric address has none).
    ~RemoteConfig() override;

    // The one handler told of each completed fetch, on the main thread at the start of a frame; an empty
    // function removes it. A handler that captures a behaviour should capture a Ref to it, since the
    // behaviour may be gone by the time the answer arrives. An exception from it is one error line.
    void setFetchCompleted(FetchCompleted handler);

    // Requests a fetch; it completes at the start of the next frame at the earliest, never inside this
    // call. A fetch still in flight is cancelled and replaced, so one completion answers the latest
    // request.
    void fetchConfigs(const UserAttributes& user, const AppAttributes& app);
    bool fetching() const { return pending_.has_value(); }

    // Read the last completed configuration (empty before the first and after a failed one). A missing
    // key or a value of another type gives the default; see ConfigValues for the exact rules.
    bool getBool(std::string_view key, bool defaultValue) const { return values_.getBool(key, defaultValue); }
    int getInt(std::string_view key, int defaultValue) const { return values_.getInt(key, defaultValue); }
    float getFloat(std::string_view key, float defaultValue) const {
        return values_.getFloat(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string defaultValue) const {
        return values_.getString(key, std::move(defaultValue));
    }
    const ConfigValues& values() const { return values_; }

    const RemoteConfigSettings& settings() const { return settings_; }

    // Moves a fetch in flight on without waiting, and completes it when its answer is in.
    void beginFrame() override;

  private:
    enum class SourceKind { File, Http, Refused };
    struct Pending {
        std::unique_ptr<HttpTransfer> transfer;  // http sources only
    };

    void complete(ParsedConfig parsed);

    Engine& engine_;
    RemoteConfigSettings settings_;
    SourceKind kind_ = SourceKind::Refused;
    std::filesystem::path file_;  // file sources
    std::string shown_;           // the source as log lines and the trace name it
    std::string refusal_;         // refused sources: why
    FetchCompleted handler_;
    std::optional<Pending> pending_;
    ConfigValues values_;
};

}  // namespace salvo
