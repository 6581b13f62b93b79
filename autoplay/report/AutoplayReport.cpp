/*
 * Turns the rows and journeys of a run into a folder of SVG pictures and one Markdown page that
 * links them. File names are settled first, because both the saving of the pictures and the page's
 * links use the same list. The pictures follow one by one, and the page comes last, so the first
 * failure stops the run before a page could link to a picture that was not saved. Rows and
 * journeys are matched by index all the way through.
 */
#include "autoplay/report/AutoplayReport.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "autoplay/report/JourneyPicture.h"

namespace salvo {

namespace {

constexpr std::string_view PageName = "index.md";

// A table cell holds no bar of its own.
std::string cell(const std::string& text) {
    // An outcome such as "a|b" becomes "a\|b"; a bare bar would start a new column and shift the
    // rest of the row.
    std::string out;
    for (const char c : text) {
        if (c == '|') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string levelName(const LevelRow& row) {
    return fmt::format("Mode {}, chapter {}, level {}", row.mode, row.chapter, row.level);
}

// Needs at least one row, since the summary reads the last one; reportPage returns early when
// there are none.
void appendTable(std::string& page, std::span<const LevelRow> rows) {
    page +=
        "| Mode | Chapter | Level | Outcome | Simulated (s) | Kills | Enemies | Shots fired | Shots hit | "
        "Head shots | Score | Cash |\n";
    page += "|---:|---:|---:|:---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Serves only as a set of running sums; its mode, chapter, level, outcome and cash are not
    // used.
    LevelRow all;
    int completed = 0;
    for (const LevelRow& row : rows) {
        page +=
            fmt::format("| {} | {} | {} | {} | {:.1f} | {} | {} | {} | {} | {} | {} | {} |\n", row.mode,
                        row.chapter, row.level, cell(row.outcome), row.simulatedSeconds, row.kills,
                        row.totalEnemies, row.shotsFired, row.shotsHit, row.headShots, row.score, row.cash);
        // Only the exact outcome "completed" counts; any other text is listed in its row but not
        // added here.
        completed += row.outcome == "completed" ? 1 : 0;
        all.simulatedSeconds += row.simulatedSeconds;
        all.kills += row.kills;
        all.totalEnemies += row.totalEnemies;
        all.shotsFired += row.shotsFired;
        all.shotsHit += row.shotsHit;
        all.headShots += row.headShots;
        all.score += row.score;
    }
    // The purse is a balance, not a level's takings: the last level leaves the run's.
    page += fmt::format(
        "| **all** | | | **{} of {} completed** | **{:.1f}** | **{}** | **{}** | **{}** | **{}** | "
        "**{}** | **{}** | **{}** |\n",
        completed, rows.size(), all.simulatedSeconds, all.kills, all.totalEnemies, all.shotsFired,
        all.shotsHit, all.headShots, all.score, rows.back().cash);
}

// The file name of each row's picture, the second of a name getting "-2" and so on; empty for a row
// whose journey is empty.
std::vector<std::string> pictureNames(std::span<const LevelRow> rows,
                                      std::span<const LevelJourney> journeys) {
    // The result has one entry for each row, empty ones included, so that index i means the same
    // level in rows, journeys and names. The journeys must be at least as many as the rows.
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (journeys[i].empty()) {
            names.emplace_back();
            continue;
        }
        const std::string stem = fmt::format("{}-{}-level{}", rows[i].mode, rows[i].chapter, rows[i].level);
        std::string name = stem + ".svg";
        // Three runs with mode 1, chapter 2 and level 3 get 1-2-level3.svg, 1-2-level3-2.svg and
        // 1-2-level3-3.svg. Names are unique within one report only; files already in the folder
        // are not looked at.
        for (int n = 2; taken.contains(name); ++n) {
            name = fmt::format("{}-{}.svg", stem, n);
        }
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

// Writes to a ".part" file beside the target and renames it, so a failed write leaves the old
// target as it was. Both failure paths remove the ".part" file and set the problem.
bool writeWhole(const std::filesystem::path& file, const std::string& text, std::string& problem) {
    std::filesystem::path part = file;
    part += ".part";
    {
        // Binary mode keeps line ends as they are, so the bytes do not depend on the platform.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes what is still buffered, so the check below also sees a disk that fills
        // up at the last moment. A file that could not be opened ends up there too.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            problem = "cannot write " + file.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        problem = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// A picture that could not be written whole is not left behind.
bool savePicture(const LevelJourney& journey, const std::string& title, const std::filesystem::path& file,
                 std::string& problem) {
    try {
        // An empty journey would give no picture and leave the problem unset; the caller skips
        // those by their empty name.
        const std::optional<TopDownPicture> picture = drawJourney(journey, title);
        if (picture && picture->save(file, problem)) {
            return true;
        }
    } catch (const std::exception& e) {
        // Positions that are not finite make bounds the picture refuses.
        problem = "cannot draw " + file.string() + ": " + e.what();
    }
    std::error_code ignored;
    // Reached on every failure, thrown or returned. A picture of the same name from an earlier run
    // goes too, while a folder of that name is left alone.
    if (std::filesystem::is_regular_file(file, ignored)) {
        std::filesystem::remove(file, ignored);
    }
    return false;
}

}  // namespace

std::string reportPage(std::span<const LevelRow> rows, const std::vector<std::string>& pictures) {
    std::string page = "# Autoplay report\n\n";
    if (rows.empty()) {
        page += "No level was played.\n";
        return page;
    }
    appendTable(page, rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LevelRow& row = rows[i];
        page += fmt::format("\n## {}: {}\n\n", levelName(row), row.outcome);
        // An empty name marks a level without a journey; a list shorter than the rows is read the
        // same way.
        if (i < pictures.size() && !pictures[i].empty()) {
            page += fmt::format("![{} from above]({})\n", levelName(row), pictures[i]);
        } else {
            page += "No picture: nothing of this level was recorded.\n";
        }
    }
    return page;
}

bool writeAutoplayReport(const std::filesystem::path& dir, std::span<const LevelRow> rows,
                         std::span<const LevelJourney> journeys, std::string& problem) {
    // Checked before anything touches the disk, because the names and the pictures index the
    // journeys by row.
    if (rows.size() != journeys.size()) {
        problem = fmt::format("the report has {} level(s) but {} journey(s); nothing written", rows.size(),
                              journeys.size());
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The second test catches a path that exists as something other than a folder without an error
    // having been reported.
    if (ec || !std::filesystem::is_directory(dir)) {
        problem = fmt::format("cannot make the report folder {}{}; nothing written", dir.string(),
                              ec ? ": " + ec.message() : std::string(": it is not a folder"));
        return false;
    }
    const std::vector<std::string> names = pictureNames(rows, journeys);
    int written = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (names[i].empty()) {
            continue;
        }
        const std::filesystem::path file = dir / names[i];
        std::string why;
        if (!savePicture(journeys[i], fmt::format("{}: {}", levelName(rows[i]), rows[i].outcome), file,
                         why)) {
            // Pictures saved so far stay in the folder, and an index.md from an earlier run is not
            // touched.
            problem =
                fmt::format("{}; {} picture(s) written before it, {} not written", why, written, PageName);
            return false;
        }
        ++written;
    }
    std::string why;
    if (!writeWhole(dir / PageName, reportPage(rows, names), why)) {
        problem = fmt::format("{}; the {} picture(s) were written", why, written);
        return false;
    }
    return true;
}

}  // namespace salvo
