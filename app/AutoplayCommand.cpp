/*
 * Plays a list of levels with a bot and reports how each one went. runAutoplay turns the arguments
 * into a plan and refuses bad input and locked levels before a frame is run, then gives play() a
 * set of callbacks: setUp adds the bot and the tally to the engine, traceListener feeds the tally,
 * and afterFrame decides when to stop. Both systems belong to the engine, so take() copies their
 * results while it still exists. After play() returns, only those copies feed the timeline file,
 * the report, the printed lines and the exit code.
 */
#include "app/AutoplayCommand.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/ContentFolder.h"
#include "app/PlayCommand.h"
#include "app/PlaySession.h"
#include "autoplay/AutoplayBot.h"
#include "autoplay/LevelPlan.h"
#include "autoplay/LevelTally.h"
#include "autoplay/report/AutoplayReport.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/runtime/Engine.h"
#include "engine/store/PreferenceStore.h"
#include "game/level/StoredKeys.h"

namespace salvo {

namespace {

constexpr std::string_view Command = "salvo autoplay";
// Frames one level may take from the menu to its end before the run is given up: twenty minutes of play
// at the default step, longer than any level's countdown.
constexpr std::int64_t FramesPerLevel = 20LL * 60 * 60;

struct AutoplayOptions {
    // In playing order. A position in this list identifies a level for the rest of the run: the
    // result rows, the journeys and the bot's level index all refer to it, so a level named twice
    // keeps two separate results.
    std::vector<LevelChoice> plan;
    std::uint32_t seed = 0;
    std::filesystem::path store;  // empty: a fresh store in memory
    std::filesystem::path record;
    std::filesystem::path content;
    bool quiet = false;
};

// No path, or a file that is not there yet, gives the default OpenLevels. The three stored values
// are passed by position, so their order must stay that of the fields of OpenLevels.
OpenLevels storedOpenLevels(const std::filesystem::path& store) {
    if (store.empty() || !std::filesystem::exists(store)) {
        return {};
    }
    Log log;
    const PreferenceStore kept(store, log);
    return {kept.getInt(StoredKeys::UnlockedWave, 0), kept.getInt(StoredKeys::UnlockedLevel_Snow, 0),
            kept.getInt(StoredKeys::UnlockedLevel_City, 0)};
}

std::string rowLine(const LevelRow& row) {
    // Built only for its modeName(), so that a result line names the mode as the progress bar
    // does.
    const LevelChoice choice{row.mode, row.chapter, row.level};
    return fmt::format(
        "{} | level {} | {} | {:.1f} s | kills {} / {} | shots {} hit {} | head shots {} | score {} | cash "
        "{}",
        choice.modeName(), row.level, row.outcome, row.simulatedSeconds, row.kills, row.totalEnemies,
        row.shotsFired, row.shotsHit, row.headShots, row.score, row.cash);
}

// The bar on a terminal: "[#####-----] 5 / 10 snow level 4".
void showProgress(std::ostream& err, std::size_t done, std::size_t total, const LevelChoice& next) {
    constexpr std::size_t Width = 30;
    // Whole-number division: 5 of 10 fills 15 of the 30 places. A total of 0 shows a full bar
    // instead of dividing by zero. `done` must not exceed `total`, or the unsigned Width - filled
    // below would wrap to a huge length.
    const std::size_t filled = total == 0 ? Width : done * Width / total;
    // The carriage return writes each bar over the last one, and the trailing spaces cover the end
    // of a slightly longer text. Without a line end, the flush is what makes it appear at once.
    err << fmt::format("\r[{}{}] {} / {} {} level {}   ", std::string(filled, '#'),
                       std::string(Width - filled, '-'), done, total, next.modeName(), next.level)
        << std::flush;
}

}  // namespace

int runAutoplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The numeric options are taken as text, so that parseWholeNumber and parseLevelList decide
    // what is accepted and the messages can quote what was typed.
    std::string mode;
    std::string chapter;
    std::string levels;
    std::string seed;
    std::string store;
    std::string record;
    std::string report;
    std::string content;
    std::string trace;
    std::string timelineFile;
    bool all = false;
    AutoplayOptions options;

    CLI::App app{
        "Plays levels through the game's own controls with a player of our own, from the main menu on.",
        std::string(Command)};
    CLI::Option* modeOption =
        app.add_option("--mode", mode, "the mode: 1 waves (default), 2 chapter missions")->type_name("N");
    CLI::Option* chapterOption =
        app.add_option("--chapter", chapter, "the chapter of the missions: 1 Snow (default), 2 City")
            ->type_name("N");
    CLI::Option* levelsOption =
        app.add_option("--levels", levels,
                       "the levels to play in that order, 0 to 9, such as 0,3,5-7 (default: 0)")
            ->type_name("LIST");
    CLI::Option* allOption =
        app.add_flag("--all", all, "the whole campaign: waves 0-9, then snow 0-9, then city 0-9");
    CLI::Option* seedOption =
        app.add_option("--seed", seed, "seed of the game's and the player's random numbers (default: 0)")
            ->type_name("N");
    app.add_option("--store", store,
                   "the preference store file to play on (default: a fresh store in memory)")
        ->type_name("FILE");
    CLI::Option* recordOption =
        app.add_option("--record", record,
                       "record the run for `salvo replay` (the player's input as its timeline)")
            ->type_name("FILE");
    CLI::Option* reportOption =
        app.add_option("--report", report, "write a report of the levels played into this folder")
            ->type_name("DIR");
    app.add_flag("--quiet", options.quiet, "no progress bar");
    CLI::Option* timelineOption =
        app.add_option("--timeline", timelineFile,
                       "write the player's input, as the input timeline `salvo play MainMenu --input` takes")
            ->type_name("FILE");
    CLI::Option* traceOption =
        app.add_option("--trace", trace,
                       "write what happens to this file, one JSON object per line (as play's)")
            ->type_name("FILE");
    CLI::Option* contentOption = app.add_option("--content", content, contentOptionHelp())->type_name("DIR");
    // --all already fixes the mode, chapter and levels. Giving one of them beside it is a parse
    // error, which parseCommandArguments turns into one line and exit code 2.
    modeOption->excludes(allOption);
    chapterOption->excludes(allOption);
    levelsOption->excludes(allOption);
    app.footer(
        "Exit: 0 every level played was completed, 1 otherwise, 2 bad arguments or a locked level (nothing "
        "run).");
    if (std::optional<int> exit = parseCommandArguments(app, args, out, err)) {
        return *exit;
    }

    std::string problem;
    if (all) {
        options.plan = wholeCampaign();
    } else {
        int chosenMode = 1;
        int chosenChapter = 1;
        // One check serves both options. The tuples hold pointers, so the write through `target`
        // reaches chosenMode or chosenChapter; an option that was not given keeps its default of
        // 1.
        for (auto [option, name, text, target] :
             {std::tuple{modeOption, "--mode", &mode, &chosenMode},
              std::tuple{chapterOption, "--chapter", &chapter, &chosenChapter}}) {
            if (option->count() == 0) {
                continue;
            }
            const std::optional<std::int64_t> value = parseWholeNumber(*text);
            if (!value || (*value != 1 && *value != 2)) {
                return badArguments(err, Command,
                                    fmt::format("{} expects 1 or 2, not \"{}\"", name, printableLine(*text)));
            }
            *target = static_cast<int>(*value);
        }
        // Tests whether the option was given and not its value, so even an explicit --chapter 1 is
        // refused with waves. It has to follow the loop, which sets chosenMode.
        if (chapterOption->count() > 0 && chosenMode != 2) {
            return badArguments(err, Command, "--chapter is for the chapter missions (--mode 2)");
        }
        std::vector<int> chosenLevels = {0};
        if (levelsOption->count() > 0) {
            std::optional<std::vector<int>> parsed = parseLevelList(levels, problem);
            if (!parsed) {
                return badArguments(err, Command, printableLine(problem));
            }
            chosenLevels = std::move(*parsed);
        }
        for (const int level : chosenLevels) {
            // With --mode 2 --chapter 2, the levels 3 and 5 become {2, 2, 3} and {2, 2, 5}. Waves
            // carry chapter 1.
            options.plan.push_back({chosenMode, chosenMode == 2 ? chosenChapter : 1, level});
        }
    }
    if (seedOption->count() > 0) {
        const std::optional<std::int64_t> value = parseWholeNumber(seed);
        // The range is tested while the value is still 64 bits wide: after the cast, -1 would have
        // become 4294967295 and 4294967296 would have become 0.
        if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) {
            return badArguments(err, Command,
                                fmt::format("--seed expects a whole number from 0 to 4294967295, not \"{}\"",
                                            printableLine(seed)));
        }
        options.seed = static_cast<std::uint32_t>(*value);
    }
    // Further down an empty name means that the option was not given. Without this check and the
    // three like it, an empty name would run the levels and silently leave the file out.
    if (recordOption->count() > 0 && record.empty()) {
        return badArguments(err, Command, "--record expects a file name, not the empty text");
    }
    if (timelineOption->count() > 0 && timelineFile.empty()) {
        return badArguments(err, Command, "--timeline expects a file name, not the empty text");
    }
    if (traceOption->count() > 0 && trace.empty()) {
        return badArguments(err, Command, "--trace expects a file name, not the empty text");
    }
    if (reportOption->count() > 0 && report.empty()) {
        return badArguments(err, Command, "--report expects a folder name, not the empty text");
    }
    const std::optional<std::filesystem::path> folder =
        chosenContentFolder(*contentOption, content, err, Command);
    // chosenContentFolder has already printed the problem, so only the exit code is left to give.
    if (!folder) {
        return ExitBadArguments;
    }
    options.content = *folder;
    options.store = store;
    options.record = record;
    // Compares the plan with what the store has open before anything is played. A level the bot
    // finds locked during the run does not end up here but as a row marked "locked".
    if (const std::optional<std::string> locked =
            lockedLevel(options.plan, storedOpenLevels(options.store))) {
        return badArguments(err, Command, *locked);
    }

    PlayOptions session;
    session.command = Command;
    session.scene = "MainMenu";
    session.seed = options.seed;
    // The budget is for the whole run, not for each level: three levels share 3 * 72000 = 216000
    // frames, and a slow level may use what a quick one left.
    session.frames = FramesPerLevel * static_cast<std::int64_t>(options.plan.size());
    session.store = options.store;
    session.inMemoryStore = options.store.empty();
    session.content = options.content;
    session.record = options.record;
    session.trace = trace;
    // Both point into systems the engine owns. They are null until setUp has run and must not be
    // used once play() has returned.
    AutoplayBot* bot = nullptr;
    LevelTally* tally = nullptr;
    // What the run leaves, taken before its engine (and the systems in it) is gone.
    std::vector<LevelRow> rows;
    std::vector<LevelJourney> journeys;
    std::optional<std::string> fault;
    Json timeline;
    bool taken = false;
    // Copies the results out of the engine's systems, once: `taken` makes a second call do
    // nothing, and after play() it tells whether there are results to print. The tally is finished
    // before its rows are read.
    const auto take = [&] {
        if (!taken && bot != nullptr && tally != nullptr) {
            tally->finish();
            // One row for each level of the list, in its order: as played, found locked, or not reached.
            for (std::size_t i = 0; i < options.plan.size(); ++i) {
                const LevelChoice& choice = options.plan[i];
                rows.push_back(
                    {choice.mode, choice.chapter, choice.level, "not played", 0.0, 0, 0, 0, 0, 0, 0, 0});
            }
            journeys.resize(rows.size());
            // rowLevels() gives the place in the plan of each tallied row. With a plan of three
            // levels and tallied rows for places 0 and 2, those two are replaced and row 1 stays
            // "not played".
            for (std::size_t i = 0; i < tally->rows().size(); ++i) {
                rows[tally->rowLevels()[i]] = tally->rows()[i];
                journeys[tally->rowLevels()[i]] = tally->journeys()[i];
            }
            // Has to come after the copy above, which would otherwise overwrite the outcome set
            // here.
            for (const std::size_t i : bot->lockedLevels()) {
                rows[i].outcome = "locked";
            }
            fault = bot->fault();
            timeline = bot->hands().timeline();
            taken = true;
        }
    };
    const bool progress = !options.quiet && isatty(STDERR_FILENO) == 1;
    // No level has this index, so the first frame with a bot counts as a change and draws the bar.
    std::size_t shownIndex = std::numeric_limits<std::size_t>::max();
    // The bot goes in first because the tally takes a reference to it. The tally's last argument
    // says whether a report was asked for.
    session.setUp = [&](Engine& engine) {
        bot = &engine.addSystem(std::make_unique<AutoplayBot>(engine, options.plan, options.seed));
        tally = &engine.addSystem(std::make_unique<LevelTally>(engine, *bot, !report.empty()));
    };
    session.traceListener = [&](const TraceEvent& event) {
        if (tally != nullptr) {
            tally->observe(event);
        }
    };
    session.afterFrame = [&](Engine&, std::int64_t frame) {
        // Redraws only when the level changes. Testing finished() keeps the index of a bot that is
        // done from being used to look up the plan.
        if (progress && bot != nullptr && bot->levelIndex() != shownIndex && !bot->finished()) {
            shownIndex = bot->levelIndex();
            showProgress(err, shownIndex, options.plan.size(), options.plan[shownIndex]);
        }
        // A finished bot and a used-up frame budget both end the run here. The results are taken
        // before returning false, while the engine is still there; levels not reached then keep
        // their "not played" rows.
        if (bot != nullptr && (bot->finished() || frame >= session.frames)) {
            take();
            return false;
        }
        return true;
    };
    if (!options.record.empty()) {
        session.recordedTimeline = [&] { return bot != nullptr ? bot->hands().timeline() : Json(); };
    }

    const auto started = std::chrono::steady_clock::now();
    // The engine's log and the run's own summary are the player's business, not the output's.
    std::ostringstream summary;
    std::ostringstream log;
    const int ran = play(session, summary, log);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (progress) {
        // Blanks out the bar, which takes some 55 columns for "5 / 10 snow level 4", so that the
        // result lines start on an empty line.
        err << "\r" << std::string(70, ' ') << "\r" << std::flush;
    }
    if (ran == ExitBadArguments) {
        err << log.str();
        return ran;
    }
    // The run ended without afterFrame reaching its end, so there are no rows to print. The log,
    // held back until now, is shown in their place.
    if (!taken) {
        err << log.str();
        return ExitFailed;
    }
    bool written = true;
    if (!timelineFile.empty()) {
        std::ofstream file(timelineFile, std::ios::binary | std::ios::trunc);
        file << timeline.dump() << '\n';
        // The flush brings out errors still hidden in the buffer, such as a full disk, and also
        // fails when the file could not be opened. The run goes on to the report and the result
        // lines; only the exit code changes.
        if (!file.flush()) {
            err << Command << ": could not write the timeline to " << timelineFile << '\n';
            written = false;
        }
    }
    if (!report.empty()) {
        std::string problem;
        if (!writeAutoplayReport(report, rows, journeys, problem)) {
            err << Command << ": " << problem << '\n';
            written = false;
        }
    }
    int completed = 0;
    int failed = 0;
    int timedOut = 0;
    double simulated = 0.0;
    int kills = 0;
    int shots = 0;
    // Locked and unplayed rows are printed but counted under none of the three outcomes, so these
    // may add up to less than the number of levels.
    for (const LevelRow& row : rows) {
        out << rowLine(row) << '\n';
        completed += row.outcome == "completed" ? 1 : 0;
        failed += row.outcome == "failed" ? 1 : 0;
        timedOut += row.outcome == "time over" ? 1 : 0;
        simulated += row.simulatedSeconds;
        kills += row.kills;
        shots += row.shotsFired;
    }
    int cash = 0;
    for (const LevelRow& row : rows) {
        // Cash is carried over and not summed: the last level played decides. Rows of 300, 500 and
        // "not played" give 500.
        cash = row.outcome == "not played" || row.outcome == "locked" ? cash : row.cash;
    }
    out << fmt::format(
        "levels {} | completed {} | failed {} | timed out {} | simulated {:.1f} s | kills {} | "
        "shots {} | cash {} | wall {:.1f} s\n",
        rows.size(), completed, failed, timedOut, simulated, kills, shots, cash, wall);
    if (fault) {
        err << *fault << '\n';
    }
    // Success needs all three: each planned level completed, play() itself without an error, and
    // the files asked for written. One locked or unreached level is enough for exit code 1.
    return completed == static_cast<int>(rows.size()) && ran == ExitOk && written ? ExitOk : ExitFailed;
}

}  // namespace salvo
