/*
 * Rebuilds a run's options from the header of a recording, plays them again and lets a ReplayCheck
 * compare the world state after each frame. The reader supplies the header first and then, through
 * the check, the frame lines, so one open file serves both. The exit code comes from the check,
 * except when the arguments, the recording or the run's options are refused.
 */
#include "app/ReplayCommand.h"

#include <filesystem>
#include <sstream>
#include <variant>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/ContentFolder.h"
#include "app/PlaySession.h"
#include "app/ReplayCheck.h"
#include "app/ReplayFile.h"
#include "engine/state/WorldSnapshot.h"

namespace salvo {

namespace {

constexpr std::string_view Command = "salvo replay";

}  // namespace

int runReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::string contentText;
    CLI::App app{"Runs a recorded run again and compares it frame by frame with the recording.",
                 std::string(Command)};
    app.add_option("FILE", file, "the recording (salvo play --record FILE)")->required()->type_name("FILE");
    CLI::Option* contentOption =
        app.add_option("--content", contentText, contentOptionHelp())->type_name("DIR");
    if (std::optional<int> exit = parseCommandArguments(app, args, out, err)) {
        return *exit;
    }
    const std::optional<std::filesystem::path> chosen =
        chosenContentFolder(*contentOption, contentText, err, Command);
    if (!chosen) {
        return ExitBadArguments;
    }
    const std::filesystem::path& content = *chosen;
    std::string problem;
    std::optional<ReplayReader> reader = ReplayReader::open(file, problem);
    if (!reader) {
        return badArguments(err, Command, fmt::format("{}: {}", file, problem));
    }
    const ReplayHeader& header = reader->header();

    PlayOptions options;
    options.command = Command;
    options.scene = header.scene;
    options.frames = header.frames;
    options.seed = header.seed;
    options.step = header.step;
    options.content = content;
    options.remoteConfig = header.remoteConfig;
    options.storePage = header.storePage;
    options.mode = header.mode;
    options.chapter = header.chapter;
    options.level = header.level;
    options.timelineData = header.timeline;
    options.presetStore = header.store;
    // The check keeps a reference to the reader, and the callback below one to the check, so both
    // must stay alive until play() has returned and the report is written.
    ReplayCheck check(*reader);
    // The callback passes on the check's answer: false at the first difference, since later frames
    // would add nothing to the report.
    options.afterFrame = [&check](Engine& engine, std::int64_t frame) {
        return check.frame(frame, flatten(worldSnapshot(engine)));
    };
    // The run's own summary lines are the recording's business, not the replay's.
    std::ostringstream summary;
    const int ran = play(options, summary, err);
    // Other codes are not looked at: a run that stopped early leaves recorded frames unread, and
    // finish() turns that into a failure.
    if (ran == ExitBadArguments) {
        return ran;
    }
    // A changed content folder or program is a hint at why frames differ, not a failure: if every
    // frame still matches, the exit code stays ExitOk.
    if (const std::string now = contentFolderHash(content); now != header.contentHash) {
        out << "replay: the content has changed since the recording\n";
    }
    if (programHash() != header.buildHash) {
        out << "replay: the program has changed since the recording\n";
    }
    const bool matched = check.finish();
    check.report(out);
    return matched ? ExitOk : ExitFailed;
}

}  // namespace salvo
