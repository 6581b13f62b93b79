#pragma once
// What the game asks of the operating system: to quit, and to open a web page in the player's browser.
// Headless runs record the requests instead of acting on them, so tests and traces see them without a
// browser appearing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace salvo {

class Platform {
  public:
    // Told of each request that was carried out: kind "quit" (empty detail) or "url" (the address).
    using Observer = std::function<void(std::string_view kind, std::string_view detail)>;

    static constexpr std::string_view DefaultOpener = "xdg-open";

    // `opener` is the program given the address in window mode, looked up on PATH.
    explicit Platform(Log& log, bool headless = true, std::string opener = std::string(DefaultOpener));

    // Asks the game to end after the current frame. Asking again changes nothing and is not reported again.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // Opens an absolute http:// or https:// address. Anything else is refused with one warning line.
    // Headless: the address is recorded and nothing is started. Window mode: the opener is started without a
    // shell and not waited for; if it cannot be started that is one warning line and false.
    bool openUrl(std::string_view url);
    // Addresses that were accepted (headless) or handed to the opener (window mode), in order.
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    bool headless() const { return headless_; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Why the address would be refused, or empty when it is an acceptable web address: scheme http or
    // https (any letter case), "//", a non-empty host (name, or [IPv6] literal) with an optional port
    // 1-65535, no user name, and only printable ASCII characters a web address may hold (others
    // percent-encoded).
    static std::string urlProblem(std::string_view url);

  private:
    bool startOpener(const std::string& url);
    void notify(std::string_view kind, std::string_view detail) const;

    Log* log_;
    bool headless_;
    std::string opener_;
    bool quitRequested_ = false;
    std::vector<std::string> openedUrls_;
    Observer observer_;
};

}  // namespace salvo
