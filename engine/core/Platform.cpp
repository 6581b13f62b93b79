/*
 * Checks web addresses and hands the accepted ones to an external program. The check goes from the
 * whole text to the scheme, the authority and then the rest; each helper returns an empty string
 * when it finds no problem, or else a phrase that completes the warning line. Outside headless
 * mode the program must have started before the address is recorded and the observer told, so a
 * failed start leaves no trace but its warning.
 */
#include "engine/core/Platform.h"

#include "engine/core/LogText.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

// POSIX leaves this declaration to the program; through it the opener gets the game's own
// environment.
extern char** environ;

namespace salvo {

namespace {

constexpr bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
constexpr bool isDelimiter(char c) {
    return std::string_view(":/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A bracketed host is judged by its characters alone and needs at least one between the brackets.
// In a name, '%' is refused too, so percent-encoding is accepted only after the authority.
std::string hostProblem(std::string_view host) {
    if (host.empty()) {
        return "it has no host";
    }
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return "its [IPv6] host is malformed";
        }
        for (const char c : host.substr(1, host.size() - 2)) {
            if (!isHex(c) && c != ':' && c != '.') {
                return "its [IPv6] host is malformed";
            }
        }
        return {};
    }
    bool hasAlnum = false;
    for (const char c : host) {
        if (!isUnreserved(c)) {
            return "its host contains a character a host name may not hold";
        }
        hasAlnum = hasAlnum || isAlpha(c) || isDigit(c);
    }
    // A name made only of punctuation, such as "..." or "-", counts as no host.
    return hasAlnum ? std::string{} : "it has no host";
}

std::string portProblem(std::string_view port) {
    // Five digits at most keep the value at 99999 or less, so the sum below cannot overflow.
    // "65536" gets through here and fails the range check; "00080" passes as 80.
    if (port.empty() || port.size() > 5) {
        return "its port is not a number from 1 to 65535";
    }
    long value = 0;
    for (const char c : port) {
        if (!isDigit(c)) {
            return "its port is not a number from 1 to 65535";
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535 ? std::string{} : "its port is not a number from 1 to 65535";
}

// Splits "host[:port]" where host may be a bracketed IPv6 literal holding colons of its own.
std::string authorityProblem(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) {
        // "https://trusted.example@elsewhere.example" shows one site and opens another.
        return "it carries a user name before the host";
    }
    std::size_t portColon = std::string_view::npos;
    // The search for the port's colon must start after the bracket: in "[::1]:8080" the bracket
    // closes at 4, so the port colon is at 5 and the host is "[::1]".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return "its [IPv6] host is malformed";
        }
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                return "its [IPv6] host is malformed";
            }
            portColon = close + 1;
        }
    } else {
        // The first colon splits the name from the port, so "a:1:2" gives the port "1:2", refused
        // for its second colon.
        portColon = authority.find(':');
    }
    // Without a port portColon is npos, and substr then takes the whole authority.
    const std::string_view host = authority.substr(0, portColon);
    if (std::string problem = hostProblem(host); !problem.empty()) {
        return problem;
    }
    // A colon with no digits after it is refused, since portProblem gets an empty text.
    if (portColon != std::string_view::npos) {
        return portProblem(authority.substr(portColon + 1));
    }
    return {};
}

std::string restProblem(std::string_view rest) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%') {
            // The length is tested first, so a '%' near the end never reads past it: for "/%4", i
            // is 1 and i + 2 equals the size, 3.
            if (i + 2 >= rest.size() || !isHex(rest[i + 1]) || !isHex(rest[i + 2])) {
                return "it has a '%' not followed by two hex digits";
            }
            // Skips the two digits; the loop's own step then moves past them.
            i += 2;
        } else if (!isUnreserved(c) && !isDelimiter(c)) {
            return std::string("it contains '") + c + "', which a web address may not hold";
        }
    }
    return {};
}

}  // namespace

std::string Platform::urlProblem(std::string_view url) {
    if (url.empty()) {
        return "the address is empty";
    }
    // Checked over the whole text first: these would let one address pass for another in a log or a
    // browser bar, and no correct address needs them.
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and the non-ASCII test would
        // never match.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            return "it contains a control character";
        }
        if (u == ' ') {
            return "it contains a space";
        }
        if (u >= 0x80) {
            return "it contains a non-ASCII character (percent-encode it)";
        }
    }
    const std::size_t colon = url.find(':');
    const std::string_view scheme = url.substr(0, colon);
    // Tests only the form of a scheme. "example.com:80" passes with the scheme "example.com" and
    // is refused by the next check; without any colon the form fails at once.
    const bool schemeShaped = colon != std::string_view::npos && !scheme.empty() && isAlpha(scheme.front()) &&
                              scheme.find_first_not_of(
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789+-.") == std::string_view::npos;
    if (!schemeShaped) {
        return "it is not an absolute address (no scheme)";
    }
    if (!equalIgnoringCase(scheme, "http") && !equalIgnoringCase(scheme, "https")) {
        return "only http and https addresses are opened, not " + std::string(scheme) + ":";
    }
    // For "http:" this is an empty view, not an error, because substr accepts a start equal to the
    // size.
    const std::string_view afterScheme = url.substr(colon + 1);
    if (afterScheme.substr(0, 2) != "//") {
        return "it has no host (expected \"//\" after the scheme)";
    }
    const std::string_view afterSlashes = afterScheme.substr(2);
    // The authority ends at the first of these characters, so an '@' or ':' in a path or query is
    // not taken for part of the host.
    const std::size_t authorityEnd = afterSlashes.find_first_of("/?#");
    if (std::string problem = authorityProblem(afterSlashes.substr(0, authorityEnd)); !problem.empty()) {
        return problem;
    }
    if (authorityEnd == std::string_view::npos) {
        return {};
    }
    return restProblem(afterSlashes.substr(authorityEnd));
}

Platform::Platform(Log& log, bool headless, std::string opener)
    : log_(&log), headless_(headless), opener_(std::move(opener)) {}

void Platform::quit() {
    if (quitRequested_) {
        return;
    }
    quitRequested_ = true;
    notify("quit", "");
}

bool Platform::openUrl(std::string_view url) {
    if (const std::string problem = urlProblem(url); !problem.empty()) {
        // The refused text may hold any bytes at all, so it is escaped before it reaches the log.
        log_->warning("Platform: refused to open \"" + printableLine(url) + "\": " + problem);
        return false;
    }
    std::string address(url);
    if (!headless_ && !startOpener(address)) {
        return false;
    }
    openedUrls_.push_back(address);
    notify("url", address);
    return true;
}

bool Platform::startOpener(const std::string& url) {
    // argv needs writable characters, hence the local copies. The address is passed as one
    // argument with no shell between, so '&' or ';' in it has no special meaning.
    std::string program = opener_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    // The opener (and the browser it may become) should not inherit our open files or blocked signals.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Keeps descriptors 0 to 2 and closes the rest in the child only. The call is a glibc
    // extension that came with 2.34.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored in a newly started program, so SIGPIPE is put back to its
    // default action for the opener.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only when their flags are set.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // The error number is the return value, not errno, which is why strerror gets result below.
    const int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    // Both are released before the result is looked at, so neither way out leaks them.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        log_->warning("Platform: could not start " + printableLine(opener_) + " to open " + url + ": " +
                      std::strerror(result));
        return false;
    }
    // The opener may live as long as the browser it starts, so it is waited for on a thread of its own:
    // the frame loop never blocks on it and no zombie is left once it exits. The thread touches only the
    // pid, so it may outlive this Platform.
    try {
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait before the child has exited; only then is it tried
            // again.
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch)
        // No thread to spare: the finished opener stays a zombie until the game exits, which is harmless.
    }
    // True means the opener was started, not that a page was shown.
    return true;
}

void Platform::notify(std::string_view kind, std::string_view detail) const {
    if (observer_) {
        observer_(kind, detail);
    }
}

}  // namespace salvo
