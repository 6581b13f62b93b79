/*
 * Fetches the configuration from the one source chosen at construction and publishes it at the
 * start of a frame. The constructor sorts the source into file, http or refused, and that kind
 * stays fixed. fetchConfigs() only records a pending request, creating a transfer for http;
 * beginFrame() then reads the file, polls the transfer or reports the refusal. All three end in
 * complete(), which replaces the stored values, logs and traces the result and calls the handler.
 * A failure travels the same path with an empty configuration, so values from an earlier success
 * do not survive it.
 */
#include "kits/remote/RemoteConfig.h"

#include "engine/core/LogText.h"

#include <fstream>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/core/GuardedCall.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Engine.h"
#include "kits/remote/HttpTransfer.h"

namespace salvo {

namespace {

// ASCII only, so the result does not depend on the locale and bytes of other characters pass
// unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lower(c);
    }
    return out;
}

ParsedConfig failed(FetchFailure failure, std::string detail) {
    ParsedConfig parsed;
    parsed.failure = failure;
    parsed.detail = std::move(detail);
    return parsed;
}

ParsedConfig readConfigFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        return failed(FetchFailure::MissingFile, "the file does not exist");
    }
    // Not a directory, pipe or device: those could be empty, endless or block the frame.
    if (!std::filesystem::is_regular_file(status)) {
        return failed(FetchFailure::MissingFile, "it is not a regular file");
    }
    // An error here is not final: the capped read below enforces the limit anyway.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > maxBytes) {
        return failed(FetchFailure::TooLarge, fmt::format("the file is over {} bytes", maxBytes));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return failed(FetchFailure::MissingFile, "the file cannot be opened");
    }
    // One byte more than allowed tells a file that grew since its size was taken.
    std::string text(maxBytes + 1, '\0');
    // Reaching the end early sets eof and fail but not bad, so a short file is the normal case;
    // gcount() then gives its real length. With a cap of 65,536 the buffer holds 65,537 bytes, and
    // only a full one means the file is too large.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return failed(FetchFailure::MissingFile, "the file cannot be read");
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes) {
        return failed(FetchFailure::TooLarge, fmt::format("the file is over {} bytes", maxBytes));
    }
    return parseConfig(text);
}

}  // namespace

RemoteConfig::RemoteConfig(Engine& engine, RemoteConfigSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
    const auto fallBack = [this](auto& value, auto fallback, std::string_view name) {
        using Value = std::decay_t<decltype(value)>;
        // For the unsigned size cap this is true only at 0; the time limits are also replaced when
        // negative.
        if (value <= Value{}) {
            engine_.log().warning(fmt::format("Remote config {} must be positive; using the default", name));
            value = fallback;
        }
    };
    fallBack(settings_.timeout, RemoteConfigSettings::DefaultTimeout, "timeout");
    fallBack(settings_.connectTimeout, RemoteConfigSettings::DefaultConnectTimeout, "connect timeout");
    fallBack(settings_.maxAnswerBytes, RemoteConfigSettings::DefaultMaxAnswerBytes, "answer size cap");

    // A view of the stored setting, as the parameter has been moved from.
    const std::string_view source = settings_.source;
    if (source.empty()) {
        shown_ = "(no source)";
        // kind_ stays Refused from its initialiser, so each fetch completes with this reason.
        refusal_ = RemoteConfigSettings::sourceProblem(source);
    } else if (source.find("://") == std::string_view::npos) {
        kind_ = SourceKind::File;
        file_ = std::filesystem::path(settings_.source);
        if (file_.is_relative()) {
            file_ = engine_.settings().contentDir / file_;
        }
        shown_ = printableLine(contentFileName(engine_.settings().contentDir, file_));
    } else {
        shown_ = printableLine(source);
        refusal_ = RemoteConfigSettings::sourceProblem(source);
        if (refusal_.empty()) {
            kind_ = SourceKind::Http;
        }
    }
}

std::string RemoteConfigSettings::sourceProblem(std::string_view source) {
    if (source.empty()) {
        return "no source is set";
    }
    const std::size_t schemeEnd = source.find("://");
    if (schemeEnd == std::string_view::npos) {
        return {};  // a file
    }
    // The scheme is compared in lower case, so one written HTTPS is accepted as https.
    const std::string scheme = lowered(source.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") {
        return fmt::format("only http and https addresses are fetched, not {}", printableLine(scheme));
    }
    if (const std::string problem = Platform::urlProblem(source); !problem.empty()) {
        return fmt::format("the address is not usable: {}", problem);
    }
    return {};
}

RemoteConfig::~RemoteConfig() = default;

void RemoteConfig::setFetchCompleted(FetchCompleted handler) {
    handler_ = std::move(handler);
}

void RemoteConfig::fetchConfigs(const UserAttributes& user, const AppAttributes& app) {
    static constexpr std::string_view KindNames[] = {"file", "http", "refused"};
    // Indexed by SourceKind, so the names must keep the order of its enumerators.
    engine_.trace("remote.fetch", {{"source", shown_}, {"kind", KindNames[static_cast<int>(kind_)]}});
    // Dropping the fetch in flight first closes its connection before the next one opens.
    pending_.reset();
    // For file and refused sources the transfer stays null; the presence of pending_ alone makes
    // beginFrame() act.
    Pending pending;
    if (kind_ == SourceKind::Http) {
        pending.transfer = std::make_unique<HttpTransfer>(
            HttpRequest{settings_.source, requestBody(user, app), settings_.timeout, settings_.connectTimeout,
                        settings_.maxAnswerBytes});
    }
    pending_ = std::move(pending);
}

void RemoteConfig::beginFrame() {
    if (!pending_) {
        return;
    }
    switch (kind_) {
        case SourceKind::Refused:
            return complete(failed(FetchFailure::UnsupportedSource, refusal_));
        case SourceKind::File:
            return complete(readConfigFile(file_, settings_.maxAnswerBytes));
        case SourceKind::Http: {
            // The transfer is never null here, because fetchConfigs() creates one for each http
            // request. The outcome is a copy of its own, so it outlives the transfer that
            // complete() destroys.
            std::optional<HttpOutcome> outcome = pending_->transfer->poll();
            if (!outcome) {
                return;
            }
            if (outcome->failure != FetchFailure::None) {
                return complete(failed(outcome->failure, std::move(outcome->detail)));
            }
            return complete(parseConfig(outcome->answer));
        }
    }
}

void RemoteConfig::complete(ParsedConfig parsed) {
    // Settled before the handler runs, so the handler may read the values or ask for another fetch.
    pending_.reset();
    // Built before the next line moves the values out, as it needs their count.
    FetchResult result{parsed.failure, printableLine(parsed.detail), shown_, parsed.values.size()};
    values_ = std::move(parsed.values);

    if (!result.fromRemote()) {
        engine_.log().warning(fmt::format("Remote config from {} failed ({}); using an empty configuration",
                                          shown_, result.detail));
    }
    Json fields = {{"source", shown_},
                   {"origin", result.fromRemote() ? "remote" : "default"},
                   {"keys", result.keyCount}};
    if (!result.fromRemote()) {
        fields["failure"] = toString(result.failure);
    }
    engine_.trace("remote.completed", std::move(fields));

    // A copy: the handler may replace itself.
    const FetchCompleted handler = handler_;
    if (!handler) {
        return;
    }
    // The result is a local, so a handler that wants it later must copy it. An exception is logged
    // here; the values are already in place and stay so.
    if (const std::optional<CaughtError> error = guardedCall([&] { handler(result); })) {
        engine_.log().error(fmt::format("Error in the remote config handler: {}", error->what));
    }
}

}  // namespace salvo
