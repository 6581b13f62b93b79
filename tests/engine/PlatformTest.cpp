#include "engine/core/Platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Keys.h"
#include "engine/core/Log.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;

struct Request {
    std::string kind;
    std::string detail;
    bool operator==(const Request&) const = default;
};

class PlatformTest : public ::testing::Test {
  protected:
    PlatformTest() { log_.setEcho(nullptr); }

    // A Platform whose observer writes into requests_.
    Platform make(bool headless, std::string opener = std::string(Platform::DefaultOpener)) {
        Platform platform(log_, headless, std::move(opener));
        platform.setObserver([this](std::string_view kind, std::string_view detail) {
            requests_.push_back({std::string(kind), std::string(detail)});
        });
        return platform;
    }

    Log log_;
    std::vector<Request> requests_;
};

// ---- addresses ----

TEST_F(PlatformTest, AcceptsAbsoluteWebAddresses) {
    const std::vector<std::string> accepted = {
        "http://example.com",
        "https://example.com/",
        "https://example.com/path/to/page?q=1&r=two#section",
        "HTTPS://Example.COM/Mixed",
        "HtTp://example.com:8080/",
        "https://127.0.0.1:65535",
        "https://[::1]/",
        "https://[2001:db8::7]:443/x",
        "https://sub.example-site.co.uk/a_b~c/%20d?e=%2F",
        // Characters a shell would act on are fine: the opener gets the address as one argument.
        "https://example.com/?a=$(id);b='c'&d=*!",
    };
    Platform platform = make(true, "/nonexistent/opener");
    for (const std::string& url : accepted) {
        EXPECT_TRUE(platform.openUrl(url)) << url;
        EXPECT_EQ(Platform::urlProblem(url), "") << url;
    }
    EXPECT_EQ(platform.openedUrls(), accepted);
    EXPECT_EQ(log_.count(LogLevel::Warning), 0u);
    ASSERT_EQ(requests_.size(), accepted.size());
    EXPECT_EQ(requests_.front(), (Request{"url", accepted.front()}));
}

struct RejectedCase {
    std::string url;
    std::string reason;  // part of the warning
};

TEST_F(PlatformTest, RefusesEverythingElseWithOneWarningEach) {
    const std::vector<RejectedCase> rejected = {
        {"", "empty"},
        {"file:///etc/passwd", "not file:"},
        {"javascript:alert(1)", "not javascript:"},
        {"ftp://example.com/", "not ftp:"},
        {"mailto:someone@example.com", "not mailto:"},
        {"/relative/path", "not an absolute address"},
        {"www.example.com/page", "not an absolute address"},
        {"://example.com", "not an absolute address"},
        {"http://", "no host"},
        {"https://", "no host"},
        {"http:///path", "no host"},
        {"https://?q=1", "no host"},
        {"https://.../", "no host"},
        {"http:example.com", "no host"},
        {"https://exa mple.com", "space"},
        {"https://example.com/ page", "space"},
        {"https://example.com/\nrm -rf", "control character"},
        {"https://example.com/\t", "control character"},
        {std::string("https://example.com/\0x", 22), "control character"},
        {"https://ex\xC3\xA4mple.com/", "non-ASCII"},
        {"https://user:secret@example.com/", "user name"},
        {"https://trusted.example@elsewhere.example/", "user name"},
        {"https://example.com:0/", "port"},
        {"https://example.com:65536/", "port"},
        {"https://example.com:/", "port"},
        {"https://example.com:8o/", "port"},
        {"https://[zz::1]/", "IPv6"},
        {"https://[::1/", "IPv6"},
        {"https://[::1]x/", "IPv6"},
        {"https://exa%41mple.com/", "host"},
        {"https://example.com/%zz", "'%'"},
        {"https://example.com/100%", "'%'"},
        {"https://example.com/a\"b", "'\"'"},
        {"https://example.com/a\\b", "'\\'"},
        {"https://example.com/<script>", "'<'"},
    };
    Platform platform = make(true);
    for (const RejectedCase& c : rejected) {
        SCOPED_TRACE(c.url);
        log_.clear();
        EXPECT_FALSE(platform.openUrl(c.url));
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_EQ(log_.lines().front().level, LogLevel::Warning);
        EXPECT_TRUE(log_.contains(LogLevel::Warning, c.reason)) << log_.lines().front().text;
    }
    EXPECT_TRUE(platform.openedUrls().empty());
    EXPECT_TRUE(requests_.empty());
}

TEST_F(PlatformTest, WarningShowsControlCharactersAndShortensLongAddresses) {
    Platform platform = make(true);
    platform.openUrl("https://example.com/\nINFO fake line");
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "https://example.com/\\nINFO fake line"));

    log_.clear();
    platform.openUrl("gopher://" + std::string(5000, 'a'));
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_LT(log_.lines().front().text.size(), 400u);
}

// ---- starting the opener ----

TEST_F(PlatformTest, HeadlessRecordsWithoutStartingAnything) {
    // Were the opener started, this one would fail and say so.
    Platform platform = make(true, "/nonexistent/opener");
    EXPECT_TRUE(platform.headless());
    EXPECT_TRUE(platform.openUrl("https://example.com/credits"));
    EXPECT_EQ(platform.openedUrls(), std::vector<std::string>{"https://example.com/credits"});
    EXPECT_EQ(log_.count(LogLevel::Warning), 0u);
    EXPECT_EQ(requests_, (std::vector<Request>{{"url", "https://example.com/credits"}}));
}

TEST_F(PlatformTest, DefaultsToHeadless) {
    const Platform platform(log_);
    EXPECT_TRUE(platform.headless());
}

TEST_F(PlatformTest, WindowModeReportsAnOpenerThatCannotStart) {
    Platform platform = make(false, "/nonexistent/opener");
    EXPECT_FALSE(platform.openUrl("https://example.com/"));
    EXPECT_EQ(log_.lines().size(), 1u);
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "could not start /nonexistent/opener"));
    EXPECT_TRUE(platform.openedUrls().empty());
    EXPECT_TRUE(requests_.empty());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for something the opener does on its own time; the limit only keeps a broken run from hanging.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(PlatformTest, WindowModeHandsTheAddressOverAsOneArgumentAndReapsTheOpener) {
    const fs::path dir = fs::temp_directory_path() / ("salvo_platform_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path opener = dir / "opener.sh";
    const fs::path output = dir / "received";
    {
        // Writes its pid, its argument count and its first argument, then exits. The rename makes the
        // file appear complete.
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s\\n%s\\n%s' \"$$\" \"$#\" \"$1\" > '" << output.string()
               << ".tmp' && mv '" << output.string() << ".tmp' '" << output.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);

    Platform platform = make(false, opener.string());
    // Through a shell this would create a file named pwned.
    const std::string accepted = "https://example.com/?q=$(touch$IFS'pwned')&x='y';z";
    ASSERT_TRUE(platform.openUrl(accepted));
    EXPECT_EQ(log_.lines().size(), 0u);
    EXPECT_EQ(platform.openedUrls(), std::vector<std::string>{accepted});
    EXPECT_EQ(requests_, (std::vector<Request>{{"url", accepted}}));

    ASSERT_TRUE(eventually([&] { return fs::exists(output); }));
    const std::string received = readFile(output);
    const std::size_t first = received.find('\n');
    const std::size_t second = received.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << received;
    const std::string pid = received.substr(0, first);
    EXPECT_EQ(received.substr(first + 1, second - first - 1), "1");
    EXPECT_EQ(received.substr(second + 1), accepted);
    EXPECT_FALSE(fs::exists("pwned"));

    // Once it has exited nothing of it is left: a zombie would keep its /proc entry.
    EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + pid); })) << "opener " << pid << " not reaped";
    fs::remove_all(dir);
}

// ---- quitting ----

TEST_F(PlatformTest, QuitIsRecordedAndReportedOnce) {
    Platform platform = make(true);
    EXPECT_FALSE(platform.quitRequested());
    platform.quit();
    EXPECT_TRUE(platform.quitRequested());
    platform.quit();
    EXPECT_TRUE(platform.quitRequested());
    EXPECT_EQ(requests_, (std::vector<Request>{{"quit", ""}}));
}

// ---- keys ----

TEST(KeysTest, EveryKeyHasAUniqueNameThatReadsBack) {
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        const std::string_view name = keyName(key);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(keyFromName(name), key) << name;
        for (const std::string_view other : names) {
            EXPECT_NE(name, other);
        }
        names.push_back(name);
    }
}

TEST(KeysTest, NamesAsWrittenInTimelines) {
    EXPECT_EQ(keyName(Key::Escape), "Escape");
    EXPECT_EQ(keyName(Key::Delete), "Delete");
    EXPECT_EQ(keyName(Key::Q), "Q");
    EXPECT_EQ(keyName(Key::Num7), "Num7");
    EXPECT_EQ(keyName(Key::Return), "Return");
    EXPECT_EQ(keyFromName("escape"), Key::Escape);
    EXPECT_EQ(keyFromName("DELETE"), Key::Delete);
    EXPECT_EQ(keyFromName("z"), Key::Z);
    for (const std::string_view unknown : {"", "Esc", "Num10", "AA", "Escape "}) {
        EXPECT_EQ(keyFromName(unknown), std::nullopt) << unknown;
    }
}

TEST(KeyInputTest, PressShowsForExactlyTheNextFrame) {
    KeyInput input;
    input.press(Key::Escape);
    EXPECT_FALSE(input.pressedThisFrame(Key::Escape));  // not before the frame it belongs to
    input.beginFrame();
    EXPECT_TRUE(input.pressedThisFrame(Key::Escape));
    EXPECT_TRUE(input.anyPressedThisFrame());
    EXPECT_FALSE(input.pressedThisFrame(Key::Delete));
    input.beginFrame();
    EXPECT_FALSE(input.pressedThisFrame(Key::Escape));
    EXPECT_FALSE(input.anyPressedThisFrame());
}

TEST(KeyInputTest, HeldUntilReleasedAndPressingAgainCounts) {
    KeyInput input;
    input.press(Key::W);
    input.beginFrame();
    input.beginFrame();
    EXPECT_TRUE(input.held(Key::W));
    EXPECT_FALSE(input.pressedThisFrame(Key::W));

    input.press(Key::W);  // a timeline pressing again without a release
    input.beginFrame();
    EXPECT_TRUE(input.pressedThisFrame(Key::W));

    input.release(Key::W);
    input.beginFrame();
    EXPECT_FALSE(input.held(Key::W));
    EXPECT_TRUE(input.releasedThisFrame(Key::W));
    input.beginFrame();
    EXPECT_FALSE(input.releasedThisFrame(Key::W));

    input.release(Key::A);  // never held: nothing to release
    input.beginFrame();
    EXPECT_FALSE(input.releasedThisFrame(Key::A));
}

TEST(KeyInputTest, TapWithinOneFrameIsSeenAsPressAndRelease) {
    KeyInput input;
    input.press(Key::Space);
    input.release(Key::Space);
    input.beginFrame();
    EXPECT_TRUE(input.pressedThisFrame(Key::Space));
    EXPECT_TRUE(input.releasedThisFrame(Key::Space));
    EXPECT_FALSE(input.held(Key::Space));
}

}  // namespace
}  // namespace salvo
