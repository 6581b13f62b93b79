#include "app/CommandArguments.h"

#include <algorithm>

namespace salvo {

std::optional<int> parseCommandArguments(CLI::App& app, const std::vector<std::string>& args,
                                         std::ostream& out, std::ostream& err) {
    // CLI11 takes a vector of arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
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

int badArguments(std::ostream& err, std::string_view command, std::string_view problem) {
    std::string line(problem);
    std::replace(line.begin(), line.end(), '\n', ' ');
    err << command << ": " << line << '\n';
    return ExitBadArguments;
}

}  // namespace salvo
