/*
 * Turns the words after a command's name into checked values, and failures into one line on the
 * error stream with an exit code. parseCommandArguments leaves the options to CLI11, while the two
 * number parsers check the spelling themselves before std::from_chars works out the value.
 * badArguments gives the other checks the same form of message, and chosenContentFolder reports
 * through it.
 */
#include "app/CommandArguments.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <variant>

#include "app/ContentFolder.h"

namespace salvo {

std::optional<int> parseCommandArguments(CLI::App& app, const std::vector<std::string>& args,
                                         std::ostream& out, std::ostream& err) {
    // CLI11 takes a vector of arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CLI11 signals help by exceptions that derive from ParseError, so their handlers must stand
    // before the general one, or --help would be reported as a bad argument.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return ExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return ExitOk;
    } catch (const CLI::ParseError& e) {
        std::string line = e.what();
        std::replace(line.begin(), line.end(), '\n', ' ');
        err << app.get_name() << ": " << line << " (see " << app.get_name() << " --help)\n";
        return ExitBadArguments;
    }
    return std::nullopt;
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves `at` past a run of digits; tells how many there were.
std::size_t skipDigits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at - start;
}

}  // namespace

// The spelling is checked first, so a lone "-" or "12x" stops there. 9223372036854775808 passes
// that check but is one too large for int64, and from_chars refuses it.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    std::size_t at = text.starts_with('-') ? 1 : 0;
    if (skipDigits(text, at) == 0 || at != text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimalNumber(std::string_view text) {
    std::size_t at = text.starts_with('-') ? 1 : 0;
    std::size_t digits = skipDigits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        // Digits on both sides of the point are counted together: ".5" and "2." have one and pass,
        // "." has none and fails. Asking for digits also keeps out "inf" and "nan", which
        // from_chars would take.
        digits += skipDigits(text, at);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            ++at;
        }
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (skipDigits(text, at) == 0) {
            return std::nullopt;
        }
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;  // too large (1e400) or too small to be told from 0 (1e-400)
    }
    return value;
}

int badArguments(std::ostream& err, std::string_view command, std::string_view problem) {
    std::string line(problem);
    // A problem text may hold line breaks; as spaces they keep the message on one line.
    std::replace(line.begin(), line.end(), '\n', ' ');
    err << command << ": " << line << '\n';
    return ExitBadArguments;
}

std::optional<std::filesystem::path> chosenContentFolder(const CLI::Option& contentOption,
                                                         const std::string& given, std::ostream& err,
                                                         std::string_view command) {
    const std::variant<ContentFolder, std::string> found =
        findContentFolder(contentSearchHere(contentOption.count() > 0 ? std::optional(given) : std::nullopt));
    if (const std::string* problem = std::get_if<std::string>(&found)) {
        badArguments(err, command, *problem);
        return std::nullopt;
    }
    return std::get<ContentFolder>(found).folder;
}

}  // namespace salvo
