// The http transfer on its own: addresses of other schemes are never carried out, even when the caller
// did not filter them first.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

#include "kits/remote/HttpTransfer.h"

namespace salvo {
namespace {

using namespace std::chrono_literals;

// Polls every 2 ms until an outcome appears or two seconds have passed. On a timeout the result is
// empty, so a caller must check has_value() before it reads through it.
std::optional<HttpOutcome> pollUntilDone(HttpTransfer& transfer) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    std::optional<HttpOutcome> outcome;
    while (!(outcome = transfer.poll()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    return outcome;
}

TEST(RemoteHttpTransfer, OnlyHttpAndHttpsAreCarriedOut) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("salvo-remote-transfer-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the transfer begins. With a readable file in place, the empty answer checked below
    // shows that the address was refused rather than that there was nothing to read.
    std::ofstream(file) << R"({"EnableAds": true})";
    for (const std::string& url : {"file://" + file.string(), std::string("dict://127.0.0.1:1/x")}) {
        SCOPED_TRACE(url);
        HttpTransfer transfer(HttpRequest{url, "{}"});
        const std::optional<HttpOutcome> outcome = pollUntilDone(transfer);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->failure, FetchFailure::UnsupportedSource)
            << toString(outcome->failure) << ": " << outcome->detail;
        // Had the file been read, its JSON would show up here.
        EXPECT_TRUE(outcome->answer.empty());
        EXPECT_TRUE(transfer.poll().has_value()) << "the outcome stays once the transfer has ended";
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace salvo
