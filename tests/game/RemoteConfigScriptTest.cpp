// The remote advert switch: the fetch when the behaviour is created, the switch copied into "EnableAds"
// with its log line, a second fetch overwriting it, and fetches that bring no configuration at all (no
// file, an answer that is not a configuration, no answer in time), which leave the stored switch alone.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "game/GameSetup.h"
#include "game/menu/RemoteConfigScript.h"
#include "kits/remote/RemoteConfig.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using namespace std::chrono_literals;

// A port that takes connections and never answers: every fetch from it runs into its timeout.
class SilentServer {
  public:
    SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no local port for the silent server");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

  private:
    int fd_;
    int port_ = 0;
};

class RemoteConfigScriptTest : public ::testing::Test {
  protected:
    RemoteConfigScriptTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("salvo-adswitch-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~RemoteConfigScriptTest() override { std::filesystem::remove_all(dir_); }
    void TearDown() override {
        if (engine) {
            printLogIfFailed(*engine);
        }
    }

    std::string writeConfig(const std::string& text, const std::string& name = "remote.json") {
        const std::filesystem::path file = dir_ / name;
        std::ofstream(file) << text;
        return file.string();
    }
    // A fresh engine fetching from `source`, with the stored switch as given.
    void startEngine(const std::string& source, std::optional<int> storedSwitch = std::nullopt) {
        engine = std::make_unique<Engine>(quietSettings());
        RemoteConfigSettings remote;
        remote.source = source;
        remote.timeout = 200ms;
        remote.connectTimeout = 200ms;
        setUpEngine(*engine, remote);
        if (storedSwitch) {
            engine->store().setInt("EnableAds", *storedSwitch);
        }
    }
    // The designer's object: the behaviour with its key, created (and so fetching) as it becomes active.
    Ref<RemoteConfigScript> place(const std::string& key = "ads") {
        const ObjectRef object = engine->world().createObject("RemoteConfig");
        object->setActive(false);
        Ref<RemoteConfigScript> script = object->addComponent<RemoteConfigScript>();
        script->iOSString = key;
        object->setActive(true);
        return script;
    }
    // Steps until the fetch in flight has completed (real time: an http fetch waits on the network).
    void untilFetched() {
        const RemoteConfig& remote = *engine->system<RemoteConfig>();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            engine->step();
            if (remote.fetching()) {
                std::this_thread::sleep_for(1ms);
            }
        } while (remote.fetching() && std::chrono::steady_clock::now() < deadline);
        ASSERT_FALSE(remote.fetching());
    }
    int storedSwitch() { return engine->store().getInt("EnableAds", -1); }
    std::size_t count(LogLevel level) { return engine->log().count(level); }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine;
};

TEST_F(RemoteConfigScriptTest, TheRemoteSwitchIsStoredAsOneOrZeroWithItsLogLine) {
    struct Case {
        const char* config;
        bool value;
    };
    for (const Case c :
         {Case{R"({"ads": true})", true}, Case{R"({"ads": false, "other": true})", false},
          Case{R"({"other": true})", false}, Case{R"({"ads": "true"})", false}, Case{R"({})", false}}) {
        SCOPED_TRACE(c.config);
        startEngine(writeConfig(c.config), 7);
        const Ref<RemoteConfigScript> script = place();
        EXPECT_EQ(storedSwitch(), 7) << "a fetch completes on a later frame, never at once";
        untilFetched();
        EXPECT_EQ(script->Adbool, c.value);
        EXPECT_EQ(storedSwitch(), c.value ? 1 : 0);
        EXPECT_TRUE(engine->log().contains(LogLevel::Error, c.value ? "Adbool True" : "Adbool False"));
        EXPECT_EQ(count(LogLevel::Error), 1u) << "one line per completed fetch";
        EXPECT_EQ(count(LogLevel::Warning), 0u);
    }
}

TEST_F(RemoteConfigScriptTest, ASecondFetchOverwritesTheStoredSwitch) {
    const std::string config = writeConfig(R"({"ads": true})");
    startEngine(config);
    const Ref<RemoteConfigScript> script = place();
    untilFetched();
    ASSERT_EQ(storedSwitch(), 1);

    writeConfig(R"({"ads": false})");
    script->UpdateFunction();
    untilFetched();
    EXPECT_FALSE(script->Adbool);
    EXPECT_EQ(storedSwitch(), 0);
    EXPECT_EQ(count(LogLevel::Error), 2u);
    EXPECT_TRUE(engine->log().contains(LogLevel::Error, "Adbool False"));
}

TEST_F(RemoteConfigScriptTest, AFetchThatBringsNoConfigurationKeepsTheStoredSwitch) {
    const SilentServer silent;
    struct Case {
        std::string source;
        const char* failure;
    };
    for (const Case& c :
         {Case{(dir_ / "missing.json").string(), "missing file"},
          Case{writeConfig("{\"ads\": tru", "cut.json"), "not json"},
          Case{writeConfig("[true]", "list.json"), "not an object"}, Case{silent.address(), "timeout"}}) {
        SCOPED_TRACE(c.failure);
        for (const int stored : {1, 0}) {
            startEngine(c.source, stored);
            const Ref<RemoteConfigScript> script = place();
            script->Adbool = stored == 1;
            untilFetched();
            EXPECT_EQ(storedSwitch(), stored);
            EXPECT_EQ(script->Adbool, stored == 1);
            EXPECT_EQ(count(LogLevel::Error), 0u) << "no \"Adbool\" line: nothing was read";
            EXPECT_TRUE(engine->log().contains(LogLevel::Warning, "\"EnableAds\" keeps its stored value"));
            EXPECT_TRUE(engine->log().contains(LogLevel::Warning, c.failure));
        }
    }
    // With no stored switch at all, none is made up.
    startEngine((dir_ / "missing.json").string());
    place();
    untilFetched();
    EXPECT_FALSE(engine->store().hasKey("EnableAds"));
}

TEST_F(RemoteConfigScriptTest, AnAnswerForABehaviourThatHasGoneIsDropped) {
    const std::string config = writeConfig(R"({"ads": false})");
    startEngine(config);
    const Ref<RemoteConfigScript> script = place();
    untilFetched();
    ASSERT_EQ(storedSwitch(), 0);
    engine->world().destroy(script->gameObject().ref());
    engine->step();
    ASSERT_FALSE(script);

    // The answer to a fetch that someone else asks for reaches the handler the behaviour left behind.
    writeConfig(R"({"ads": true})");
    engine->system<RemoteConfig>()->fetchConfigs({}, {});
    untilFetched();
    EXPECT_EQ(storedSwitch(), 0);
    EXPECT_EQ(count(LogLevel::Error), 1u) << "the first fetch's line only";
}

}  // namespace
}  // namespace salvo::testing
