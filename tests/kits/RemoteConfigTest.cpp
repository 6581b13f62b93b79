// The remote configuration system inside a running engine: fetches from a file and from a local http
// server, the failures that must leave an empty configuration with one warning, and shutdown mid-fetch.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Engine.h"
#include "kits/remote/RemoteConfig.h"
#include "tests/kits/RemoteTestServer.h"

namespace salvo {
namespace {

using namespace std::chrono_literals;
using testing::RemoteTestServer;

// Keeps the engine from echoing its log while the tests run. The lines are still stored, so the
// tests can count them and TearDown can print them when a test has failed.
EngineSettings quietSettings() {
    EngineSettings settings;
    settings.echoLog = false;
    return settings;
}

// Writes the frame phases it sees, so a test can tell where in the frame the handler ran.
class PhaseProbe : public EngineSystem {
  public:
    explicit PhaseProbe(std::vector<std::string>& journal) : journal_(journal) {}
    // The handler writes "completed" to the same journal, so the order of the two entries shows
    // whether it ran before or after the physics step of that frame.
    void physicsStep() override { journal_.emplace_back("physics"); }

  private:
    std::vector<std::string>& journal_;
};

class RemoteConfigTest : public ::testing::Test {
  protected:
    RemoteConfigTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run in parallel processes out of each
        // other's folders. Process ids are reused, so a folder left by an earlier run is removed
        // first.
        dir_ = std::filesystem::temp_directory_path() /
               ("salvo-remote-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The observer belongs to this one engine. A test that replaces engine_ has to set it
        // again, or trace_ stays empty.
        engine_->setTraceObserver([this](const TraceEvent& event) { trace_.push_back(event); });
    }
    ~RemoteConfigTest() override { std::filesystem::remove_all(dir_); }

    void TearDown() override {
        // engine_ may be null here, because a test can destroy its engine to watch the shutdown.
        if (HasFailure() && engine_) {
            for (const LogLine& line : engine_->log().lines()) {
                std::fprintf(stderr, "  log %s: %s\n", std::string(toString(line.level)).c_str(),
                             line.text.c_str());
            }
        }
    }

    // Adds the system under test, then the probe, then a handler that notes the result, its place
    // in the frame and the frame number. The engine owns the system, so remote_ is valid only as
    // long as that engine lives; after replacing engine_, call this again before using remote_ or
    // fetch().
    RemoteConfig& addRemote(RemoteConfigSettings settings) {
        remote_ = &engine_->addSystem(std::make_unique<RemoteConfig>(*engine_, std::move(settings)));
        engine_->addSystem(std::make_unique<PhaseProbe>(journal_));
        remote_->setFetchCompleted([this](const FetchResult& result) {
            results_.push_back(result);
            journal_.emplace_back("completed");
            completedFrames_.push_back(engine_->clock().frameCount());
        });
        return *remote_;
    }
    // The short default timeout keeps a test that waits for it quick. A test that needs the
    // request to stay open passes a longer one.
    RemoteConfig& addRemote(std::string source, std::chrono::milliseconds timeout = 300ms) {
        RemoteConfigSettings settings;
        settings.source = std::move(source);
        settings.timeout = timeout;
        return addRemote(std::move(settings));
    }

    void fetch(const UserAttributes& user = {}, const AppAttributes& app = {}) {
        remote_->fetchConfigs(user, app);
    }

    // Steps frames until `count` fetches have completed, pausing between frames so that time measured by
    // the network (timeouts) passes; gives up after a bound. Returns the frames stepped.
    int stepUntilCompleted(std::size_t count = 1) {
        // Reaching the bound is not reported here: the loop just ends, so callers check the size
        // of results_ or what the fetch left behind.
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        int frames = 0;
        // The count is the total held in results_, not the number of new completions, so a test
        // passes 1, 2 and 3 for its successive fetches.
        while (results_.size() < count && std::chrono::steady_clock::now() < deadline) {
            engine_->step();
            ++frames;
            std::this_thread::sleep_for(2ms);
        }
        return frames;
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before a fetch can open it. A file of the same name is overwritten.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::size_t warnings() const { return engine_->log().count(LogLevel::Warning); }
    std::vector<TraceEvent> traced(const std::string& kind) const {
        std::vector<TraceEvent> found;
        for (const TraceEvent& event : trace_) {
            if (event.kind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }

    // A failed fetch: told once, not from the remote, nothing readable, one warning naming the source.
    void expectEmptyAfterFailure(FetchFailure expected, const std::string& source) {
        // A failed ASSERT leaves only this helper and the calling test runs on. The counts of one
        // below also need a fresh engine and cleared results_ and trace_, so a test that loops
        // over cases resets them for each one.
        ASSERT_EQ(results_.size(), 1u);
        const FetchResult& result = results_.front();
        EXPECT_FALSE(result.fromRemote());
        EXPECT_EQ(result.failure, expected) << toString(result.failure) << ": " << result.detail;
        EXPECT_FALSE(result.detail.empty());
        EXPECT_EQ(result.keyCount, 0u);
        EXPECT_EQ(remote_->values().size(), 0u);
        // The default is passed as true and must come back, since no key is left to answer.
        EXPECT_TRUE(remote_->getBool("EnableAds", true));
        EXPECT_FALSE(remote_->fetching());
        EXPECT_EQ(warnings(), 1u);
        EXPECT_TRUE(engine_->log().contains(LogLevel::Warning, source));
        const auto completed = traced("remote.completed");
        ASSERT_EQ(completed.size(), 1u);
        // value() with a default turns a missing field into a plain mismatch, where at() would
        // throw and end the test.
        EXPECT_EQ(completed[0].fields.value("origin", ""), "default");
        EXPECT_EQ(completed[0].fields.value("failure", ""), toString(expected));
    }

    std::filesystem::path dir_;
    // Held by pointer so that a test can replace the engine for each case, or destroy it in the
    // middle of a fetch.
    std::unique_ptr<Engine> engine_ = std::make_unique<Engine>(quietSettings());
    RemoteConfig* remote_ = nullptr;
    std::vector<FetchResult> results_;
    // Frame numbers read inside the handler. The loops over cases do not clear this list, so there
    // only its last entry belongs to the current case.
    std::vector<std::int64_t> completedFrames_;
    std::vector<std::string> journal_;
    std::vector<TraceEvent> trace_;
};

TEST_F(RemoteConfigTest, FileFetchCompletesAtTheStartOfTheNextFrame) {
    const auto file =
        writeFile("config.json", R"({"EnableAds": true, "Waves": 4, "Speed": 1.5, "Name": "x"})");
    addRemote(file.string());
    // A frame is run first and its journal entry dropped, so the journal checked below holds the
    // entries of the fetch's frame alone.
    engine_->step();
    journal_.clear();

    fetch();
    // Even a local file is not answered inside the call. A caller can therefore set up its own
    // state after asking, without the handler cutting in.
    EXPECT_TRUE(results_.empty()) << "the handler ran inside fetchConfigs";
    EXPECT_TRUE(remote_->fetching());
    EXPECT_FALSE(remote_->getBool("EnableAds", false)) << "values before the fetch completed";

    const std::int64_t fetchFrame = engine_->clock().frameCount();
    engine_->step();
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(completedFrames_[0], fetchFrame + 1);
    // The values are in place before physics runs, so that step of the same frame can already use
    // them.
    EXPECT_EQ(journal_, (std::vector<std::string>{"completed", "physics"}));
    EXPECT_TRUE(results_[0].fromRemote());
    EXPECT_EQ(results_[0].keyCount, 4u);
    EXPECT_EQ(results_[0].source, file.string());
    EXPECT_TRUE(remote_->getBool("EnableAds", false));
    EXPECT_EQ(remote_->getInt("Waves", 0), 4);
    EXPECT_FLOAT_EQ(remote_->getFloat("Speed", 0.f), 1.5f);
    EXPECT_EQ(remote_->getString("Name", ""), "x");
    // The key exists but holds a string, so the integer read gives the caller's default, 7, and
    // neither converts nor throws.
    EXPECT_EQ(remote_->getInt("Name", 7), 7) << "a value of another type reads as the default";
    EXPECT_EQ(warnings(), 0u);

    const auto fetched = traced("remote.fetch");
    const auto completed = traced("remote.completed");
    ASSERT_EQ(fetched.size(), 1u);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(fetched[0].fields.at("source"), file.string());
    EXPECT_EQ(completed[0].fields.at("source"), file.string());
    EXPECT_EQ(completed[0].fields.at("origin"), "remote");
    EXPECT_EQ(completed[0].fields.at("keys"), 4);
    EXPECT_EQ(completed[0].frame, fetchFrame + 1);

    engine_->run(3);
    EXPECT_EQ(results_.size(), 1u) << "one fetch, one completion";
}

TEST_F(RemoteConfigTest, DefaultSourceIsTheContentFolderFile) {
    // The settings are left as they come, so this reads the configuration file of the content
    // folder itself. The test fails if that file is gone or loses its EnableAds key.
    addRemote(RemoteConfigSettings{});
    fetch();
    engine_->step();
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_TRUE(results_[0].fromRemote()) << results_[0].detail;
    EXPECT_EQ(results_[0].source, "content/remote-config.json");
    EXPECT_TRUE(remote_->values().contains("EnableAds"));
}

TEST_F(RemoteConfigTest, EachFetchReplacesTheConfigurationAndAFailureEmptiesIt) {
    const auto file = writeFile("config.json", R"({"EnableAds": true})");
    addRemote(file.string());

    fetch();
    stepUntilCompleted(1);
    EXPECT_TRUE(remote_->getBool("EnableAds", false));

    // The same path with new text: the second fetch must read the file again and not keep what it
    // read the first time.
    writeFile("config.json", R"({"EnableAds": false, "Other": 1})");
    fetch();
    stepUntilCompleted(2);
    ASSERT_EQ(results_.size(), 2u);
    // The default here is true, so false can only have come from the file.
    EXPECT_FALSE(remote_->getBool("EnableAds", true));
    EXPECT_EQ(results_[1].keyCount, 2u);

    std::filesystem::remove(file);
    fetch();
    stepUntilCompleted(3);
    ASSERT_EQ(results_.size(), 3u);
    EXPECT_EQ(results_[2].failure, FetchFailure::MissingFile);
    EXPECT_FALSE(remote_->values().contains("Other")) << "the old configuration survived a failed fetch";
    // The last value stored was false. Getting the default, true, shows that the failed fetch
    // cleared it instead of keeping the last good configuration.
    EXPECT_TRUE(remote_->getBool("EnableAds", true));
    EXPECT_EQ(warnings(), 1u);
}

struct FileCase {
    const char* name;
    std::string content;  // written as the file; empty name below means no file at all
    // Kept apart from the content, because a file that is absent and a file that cannot be parsed
    // end in different failures: MissingFile and NotJson.
    bool create;
    FetchFailure expected;
};

TEST_F(RemoteConfigTest, BadFilesLeaveAnEmptyConfigurationAndOneWarning) {
    // The text over the cap is well-formed JSON with more than 200 bytes against a cap of 128, so
    // its size alone can fail it. The array and the bare value parse as well and fail only because
    // the top level must be an object.
    const std::vector<FileCase> cases = {
        {"missing", "", false, FetchFailure::MissingFile},
        {"not json", "EnableAds = true", true, FetchFailure::NotJson},
        {"empty", "", true, FetchFailure::NotJson},
        {"truncated", R"({"EnableAds": tr)", true, FetchFailure::NotJson},
        {"array", R"([{"EnableAds": true}])", true, FetchFailure::NotObject},
        {"bare value", "true", true, FetchFailure::NotObject},
        {"over the cap", R"({"EnableAds": true, "Padding": ")" + std::string(200, 'x') + R"("})", true,
         FetchFailure::TooLarge},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine starts with an empty log, which the check for exactly one warning depends
        // on. It also destroys the previous RemoteConfig, so addRemote has to run again before the
        // next fetch.
        engine_ = std::make_unique<Engine>(quietSettings());
        engine_->setTraceObserver([this](const TraceEvent& event) { trace_.push_back(event); });
        trace_.clear();
        results_.clear();
        const std::filesystem::path file = dir_ / (std::string(c.name) + ".json");
        if (c.create) {
            writeFile(file.filename().string(), c.content);
        }
        RemoteConfigSettings settings;
        settings.source = file.string();
        settings.maxAnswerBytes = 128;
        addRemote(settings);
        fetch();
        // One frame is enough for a file, so no waiting loop is needed here.
        engine_->step();
        expectEmptyAfterFailure(c.expected, file.string());
    }
}

TEST_F(RemoteConfigTest, DirectoryIsNotAConfigurationFile) {
    addRemote(dir_.string());
    fetch();
    engine_->step();
    // A directory exists but is no regular file, and it is reported in the same way as a path with
    // nothing there.
    expectEmptyAfterFailure(FetchFailure::MissingFile, dir_.string());
}

TEST_F(RemoteConfigTest, HttpFetchPostsTheAttributesAndReadsTheAnswer) {
    RemoteTestServer server;
    // The route is added before start(), so the server can answer from its first request on.
    server.post("/config", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"EnableAds": false, "Waves": 3})", "application/json");
    });
    server.start();
    addRemote(server.url("/config"));

    // The outer braces build the attributes struct, the middle ones its map and the inner ones a
    // single key and value.
    fetch(UserAttributes{{{"player", "p1"}}}, AppAttributes{{{"build", "42"}}});
    EXPECT_TRUE(results_.empty());
    const int frames = stepUntilCompleted();
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(results_[0].fromRemote()) << results_[0].detail;
    EXPECT_EQ(results_[0].keyCount, 2u);
    EXPECT_FALSE(remote_->getBool("EnableAds", true));
    EXPECT_EQ(remote_->getInt("Waves", 0), 3);
    EXPECT_EQ(warnings(), 0u);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].contentType, "application/json");
    // Both sides are parsed before they are compared, so key order and spacing in the request body
    // do not matter.
    EXPECT_EQ(nlohmann::json::parse(received[0].body),
              nlohmann::json::parse(R"({"user": {"player": "p1"}, "app": {"build": "42"}})"));
    EXPECT_EQ(traced("remote.completed").at(0).fields.at("origin"), "remote");
}

TEST_F(RemoteConfigTest, AnotherFetchInFlightIsReplacedAndAnsweredOnce) {
    RemoteTestServer server;
    server.post("/config", [](const httplib::Request& request, httplib::Response& response) {
        const auto body = nlohmann::json::parse(request.body);
        // The answer repeats the attribute it was sent, so the stored value tells which of the two
        // requests it came from.
        response.set_content(nlohmann::json{{"Seen", body["user"].value("n", "")}}.dump(),
                             "application/json");
    });
    server.start();
    addRemote(server.url("/config"));

    fetch(UserAttributes{{{"n", "first"}}});
    // No frame runs between the two calls, so the first request is still open when the second
    // takes its place.
    fetch(UserAttributes{{{"n", "second"}}});
    stepUntilCompleted();
    // The extra frames give a late answer to the first request a chance to show up as a second
    // completion.
    engine_->run(5);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(remote_->getString("Seen", ""), "second");
    // Both fetches are traced although only one completes, so the two kinds of event need not come
    // in pairs.
    EXPECT_EQ(traced("remote.fetch").size(), 2u);
}

struct HttpCase {
    const char* name;
    // Adds the route for this case. It takes the server as an argument because the loop makes a
    // new one for each case after this table is built.
    std::function<void(RemoteTestServer&)> routes;
    FetchFailure expected;
};

TEST_F(RemoteConfigTest, BadAnswersLeaveAnEmptyConfigurationAndOneWarning) {
    // Builds the route for a plain answer. The lambdas capture by value because they run long
    // after this call has returned, when its string arguments are gone.
    const auto answer = [](int status, const std::string& body, const std::string& type) {
        return [=](RemoteTestServer& server) {
            server.post("/config", [=](const httplib::Request&, httplib::Response& response) {
                response.status = status;
                response.set_content(body, type.c_str());
            });
        };
    };
    const std::string oversized = R"({"Padding": ")" + std::string(2000, 'x') + R"("})";
    // The 500 answer carries a usable configuration, which shows that the status is judged first
    // and the body of a failed request is not taken over.
    const std::vector<HttpCase> cases = {
        {"garbage", answer(200, "<html>surprise</html>", "text/html"), FetchFailure::NotJson},
        {"empty body", answer(200, "", "application/json"), FetchFailure::NotJson},
        {"json array", answer(200, "[1, 2, 3]", "application/json"), FetchFailure::NotObject},
        {"server error", answer(500, R"({"EnableAds": true})", "application/json"), FetchFailure::HttpStatus},
        {"not found", answer(404, "missing", "text/plain"), FetchFailure::HttpStatus},
        {"over the cap, announced", answer(200, oversized, "application/json"), FetchFailure::TooLarge},
        {"over the cap, streamed",
         [=](RemoteTestServer& server) {
             server.post("/config", [=](const httplib::Request&, httplib::Response& response) {
                 // A chunked answer states no length up front, so the cap has to be applied to the
                 // bytes as they arrive. The case before this one does announce its length.
                 response.set_chunked_content_provider("application/json",
                                                       [=](std::size_t, httplib::DataSink& sink) {
                                                           sink.write(oversized.data(), oversized.size());
                                                           sink.done();
                                                           return true;
                                                       });
             });
         },
         FetchFailure::TooLarge},
        {"never answers",
         [](RemoteTestServer& server) {
             server.post("/config", [&server](const httplib::Request&, httplib::Response& response) {
                 // Three seconds is ten times the 300 ms timeout set below, so the client gives up
                 // long before the answer is sent.
                 server.holdBack(3s);
                 response.set_content(R"({"EnableAds": true})", "application/json");
             });
         },
         FetchFailure::Timeout},
        {"redirect to a local file",
         [](RemoteTestServer& server) {
             server.post("/config", [](const httplib::Request&, httplib::Response& response) {
                 // The source itself is http, so the failure comes from the address it is sent on
                 // to: the limit to http and https holds for redirects too.
                 response.set_redirect("file:///etc/hostname");
             });
         },
         FetchFailure::UnsupportedSource},
    };
    for (const HttpCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine_ = std::make_unique<Engine>(quietSettings());
        engine_->setTraceObserver([this](const TraceEvent& event) { trace_.push_back(event); });
        trace_.clear();
        results_.clear();
        RemoteTestServer server;
        c.routes(server);
        server.start();
        RemoteConfigSettings settings;
        settings.source = server.url("/config");
        settings.timeout = 300ms;
        // The oversized answer has more than 2000 bytes, about twice this cap, while the other
        // bodies stay far below it.
        settings.maxAnswerBytes = 1024;
        addRemote(settings);

        fetch();
        const int frames = stepUntilCompleted();
        expectEmptyAfterFailure(c.expected, server.url("/config"));
        // Exactly one request also means that a failed fetch is not tried again.
        EXPECT_EQ(server.received().size(), 1u) << "the request did not reach the server";
        if (c.expected == FetchFailure::Timeout) {
            // The loop went on stepping while the server kept quiet.
            EXPECT_GT(frames, 10);
            // With a pause of 2 ms between frames, up to about 150 frames fit into 300 ms. Asking
            // for just over ten leaves room for a slow machine and still fails if the fetch blocks
            // the loop.
            EXPECT_GT(completedFrames_.back(), traced("remote.fetch").at(0).frame + 10);
        }
        engine_.reset();  // before the server, so its connection is closed first
    }
}

// A port bound but not listening: connections to it are refused, and no one else can take it meanwhile.
class RefusingPort {
  public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // The address starts out zeroed, so the port is 0 and the system picks a free one.
        // getsockname then writes the chosen port back into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: each call needs the one before it to have succeeded, and the first
        // failure skips the rest.
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no free port");
        }
        // The port is stored in network byte order and has to be converted before it can go into a
        // URL.
        port_ = ntohs(address.sin_port);
    }
    // The object owns its socket descriptor. A copy would close the same descriptor a second time.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    ~RefusingPort() { ::close(socket_); }
    int port() const { return port_; }

  private:
    int socket_;
    int port_ = 0;
};

TEST_F(RemoteConfigTest, RefusedConnectionLeavesAnEmptyConfiguration) {
    // This has to live until the fetch has completed, since the port is given up when it goes out
    // of scope.
    const RefusingPort port;
    const std::string url = "http://127.0.0.1:" + std::to_string(port.port()) + "/config";
    addRemote(url);
    fetch();
    stepUntilCompleted();
    expectEmptyAfterFailure(FetchFailure::Unreachable, url);
}

TEST_F(RemoteConfigTest, OtherSchemesAreRefusedWithoutBeingOpened) {
    // A readable configuration the refused file:// address points at: it must not be read.
    const auto file = writeFile("config.json", R"({"EnableAds": true})");
    // The upper-case FILE shows that the scheme is compared without regard to case. The http and
    // https entries have an allowed scheme but an address that is refused all the same: one has no
    // host, the other has a user name in it.
    const std::vector<std::string> sources = {
        "file://" + file.string(),       "ftp://127.0.0.1/config.json",
        "FILE://" + file.string(),       "http://",
        "https://user@127.0.0.1/config", "",
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        engine_ = std::make_unique<Engine>(quietSettings());
        engine_->setTraceObserver([this](const TraceEvent& event) { trace_.push_back(event); });
        trace_.clear();
        results_.clear();
        addRemote(source);
        fetch();
        // A refusal takes the same path as other results: it is known at once, yet the handler
        // hears of it only in the next frame.
        EXPECT_TRUE(results_.empty());
        engine_->step();
        expectEmptyAfterFailure(FetchFailure::UnsupportedSource, source.empty() ? "(no source)" : source);
    }
}

// The same rule, asked before any engine exists (the play command's check of --remote-config).
TEST(RemoteConfigSourceTest, TheProblemOfASourceIsKnownUpFront) {
    for (const char* usable : {"remote-config.json", "configs/a.json", "/etc/salvo/config.json", "ftp:x",
                               "http://127.0.0.1/config", "HTTPS://example.com/config"}) {
        EXPECT_EQ(RemoteConfigSettings::sourceProblem(usable), "") << usable;
    }
    EXPECT_EQ(RemoteConfigSettings::sourceProblem(""), "no source is set");
    EXPECT_EQ(RemoteConfigSettings::sourceProblem("ftp://x"),
              "only http and https addresses are fetched, not ftp");
    EXPECT_EQ(RemoteConfigSettings::sourceProblem("file:///etc/passwd"),
              "only http and https addresses are fetched, not file");
    // Only the start of the message is compared, so the wording of the reason after the colon may
    // change.
    EXPECT_THAT(RemoteConfigSettings::sourceProblem("https://user@127.0.0.1/config"),
                ::testing::StartsWith("the address is not usable: "));
}

TEST_F(RemoteConfigTest, DestroyedWhileAnAnswerIsPending) {
    RemoteTestServer server;
    server.post("/config", [&server](const httplib::Request&, httplib::Response& response) {
        server.holdBack(3s);
        response.set_content(R"({"EnableAds": true})", "application/json");
    });
    server.start();
    // The longer timeout keeps the fetch from ending by itself before the engine is destroyed.
    addRemote(server.url("/config"), 2000ms);
    fetch();
    // Step until the request is in the server's hands, so the transfer is truly mid-flight.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // The engine must keep stepping while the test waits, and the deadline stops the loop if the
    // request never arrives.
    while (server.received().empty() && std::chrono::steady_clock::now() < deadline) {
        engine_->step();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(server.received().size(), 1u);
    ASSERT_TRUE(remote_->fetching());

    // Destroys the RemoteConfig while its request is open. remote_ points at nothing valid from
    // here on, so only results_ is looked at afterwards.
    engine_.reset();
    EXPECT_TRUE(results_.empty()) << "a cancelled fetch called its handler";
}

TEST_F(RemoteConfigTest, HandlerMayFetchAgainAndItsErrorsAreOneLine) {
    const auto file = writeFile("config.json", R"({"EnableAds": true})");
    addRemote(file.string());
    int calls = 0;
    // Replaces the handler addRemote set, so results_ stays empty in this test. That is why the
    // frames are stepped by hand and the calls counted here.
    remote_->setFetchCompleted([&](const FetchResult&) {
        ++calls;
        // Only the first call asks again; without this condition each completion would start
        // another fetch.
        if (calls == 1) {
            remote_->fetchConfigs({}, {});
        }
        throw std::runtime_error("handler broke");
    });
    fetch();
    engine_->step();
    // The fetch made inside the handler is not completed in the same frame. It waits for the next
    // step, so a handler that keeps asking cannot hold up a single frame forever.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(remote_->fetching()) << "the fetch asked for inside the handler was lost";
    EXPECT_TRUE(remote_->getBool("EnableAds", false)) << "the values must be in place despite the error";
    engine_->step();
    EXPECT_EQ(calls, 2);
    // Both calls throw, and each adds one line. The first error does not keep the second fetch
    // from completing.
    EXPECT_EQ(engine_->log().count(LogLevel::Error), 2u);
    EXPECT_TRUE(
        engine_->log().contains(LogLevel::Error, "Error in the remote config handler: handler broke"));
}

TEST_F(RemoteConfigTest, AHandlerThrowingANonStandardExceptionIsOneLine) {
    addRemote(writeFile("config.json", R"({"EnableAds": true})").string());
    // An int does not derive from std::exception, so catching that type alone would let it escape
    // from step(). It carries no message, hence the fixed text in the log line.
    remote_->setFetchCompleted([](const FetchResult&) { throw 7; });
    fetch();
    engine_->step();
    EXPECT_EQ(engine_->log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(
        engine_->log().contains(LogLevel::Error, "Error in the remote config handler: unknown exception"));
    EXPECT_TRUE(remote_->getBool("EnableAds", false));
}

TEST_F(RemoteConfigTest, NonPositiveSettingsFallBackToDefaults) {
    RemoteConfigSettings settings;
    // Zero and a negative value are both tried, and each of the three settings is replaced and
    // warned about separately, which makes three warnings. This happens without any fetch being
    // made.
    settings.timeout = 0ms;
    settings.connectTimeout = -5ms;
    settings.maxAnswerBytes = 0;
    addRemote(settings);
    EXPECT_EQ(remote_->settings().timeout, RemoteConfigSettings::DefaultTimeout);
    EXPECT_EQ(remote_->settings().connectTimeout, RemoteConfigSettings::DefaultConnectTimeout);
    EXPECT_EQ(remote_->settings().maxAnswerBytes, RemoteConfigSettings::DefaultMaxAnswerBytes);
    EXPECT_EQ(warnings(), 3u);
}

}  // namespace
}  // namespace salvo
