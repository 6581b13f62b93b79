#pragma once
// The page `salvo autoplay --report DIR` leaves: DIR/index.md, a Markdown page with the table of the
// levels played (one row each and a summary row) and, under a heading for each level, its picture from
// above (JourneyPicture.h), saved beside it as DIR/<mode>-<chapter>-level<N>.svg.
//
// SVG: the pictures are line drawings, small as text and sharp at any zoom; Markdown viewers show them
// as they show PNG; and the same run writes the same file byte for byte, so two reports diff.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "autoplay/report/LevelJourney.h"
#include "autoplay/report/LevelRow.h"

namespace salvo {

// The page's Markdown; `pictures[i]` is the file name of row i's picture, empty when it has none.
std::string reportPage(std::span<const LevelRow> rows, const std::vector<std::string>& pictures);

// Writes the report; `journeys[i]` is the run of `rows[i]`, and an empty journey gets no picture. The
// folder is made when missing. The pictures are written first and the page last, in whole (through a
// file beside it, renamed into place), so an index.md is always complete. False with one line in
// `problem` when the two lists differ in length or a file cannot be made or written; the line says what
// was left behind.
bool writeAutoplayReport(const std::filesystem::path& dir, std::span<const LevelRow> rows,
                         std::span<const LevelJourney> journeys, std::string& problem);

}  // namespace salvo
