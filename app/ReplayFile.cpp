/*
 * Writes and reads recordings as a header line followed by one line of changes per frame, and
 * makes the hashes that identify states, content and program. ReplayWriter keeps the last state it
 * was given and writes the difference to it; ReplayReader applies those differences in the same
 * order, so no line can be skipped on either side. A writer from open() puts the header out at
 * once, while one from openHeaderLast() collects frames in a side file and joins header and frames
 * in close().
 */
#include "app/ReplayFile.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/StableHash.h"

namespace salvo {

namespace {

constexpr int FormatVersion = 1;

// A value that is not set is written as null rather than left out, because fromJson() fetches the
// key with at(), which throws when it is missing.
Json optionalInt(const std::optional<int>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Null, and anything else that is not a whole number, such as 1.5 or a string, reads as not set.
std::optional<int> readOptionalInt(const Json& data) {
    return data.is_number_integer() ? std::optional<int>(data.get<int>()) : std::nullopt;
}

// Feeds the file to the hash in pieces of 65536 bytes. The last read usually falls short and ends
// the loop, so gcount() says how much of the buffer is new: a file of 70000 bytes adds 65536 and
// then 4464. A file that cannot be opened adds nothing.
void hashFile(StableHash& hash, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        hash.addBytes(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
}

}  // namespace

Json ReplayHeader::toJson() const {
    return {{"replay", FormatVersion},
            {"scene", scene},
            {"frames", frames},
            {"seed", seed},
            {"step", step},
            {"mode", optionalInt(mode)},
            {"chapter", optionalInt(chapter)},
            {"level", optionalInt(level)},
            {"remoteConfig", remoteConfig},
            {"storePage", storePage},
            {"content", contentHash},
            {"build", buildHash},
            {"store", store},
            {"timeline", timeline}};
}

std::optional<ReplayHeader> ReplayHeader::fromJson(const Json& data, std::string& problem) {
    try {
        // A missing "replay" key counts as format 0 and is refused here; one of the wrong type
        // throws and ends in the catch below, as do missing or mistyped fields.
        if (!data.is_object() || data.value("replay", 0) != FormatVersion) {
            problem = fmt::format("not a replay of format {}", FormatVersion);
            return std::nullopt;
        }
        ReplayHeader header;
        header.scene = data.at("scene").get<std::string>();
        header.frames = data.at("frames").get<std::int64_t>();
        header.seed = data.at("seed").get<std::uint32_t>();
        header.step = data.at("step").get<double>();
        header.mode = readOptionalInt(data.at("mode"));
        header.chapter = readOptionalInt(data.at("chapter"));
        header.level = readOptionalInt(data.at("level"));
        header.remoteConfig = data.at("remoteConfig").get<std::string>();
        header.storePage = data.at("storePage").get<std::string>();
        header.contentHash = data.at("content").get<std::string>();
        header.buildHash = data.at("build").get<std::string>();
        header.store = data.at("store");
        header.timeline = data.at("timeline");
        // The step is tested as not greater than zero, so that NaN would be refused along with
        // zero and negative values. Zero frames are allowed: such a run has just the loaded scene,
        // frame 0.
        if (header.frames < 0 || !(header.step > 0.0) || !header.store.is_object()) {
            problem = "the header's frames, step or store are out of range";
            return std::nullopt;
        }
        return header;
    } catch (const nlohmann::json::exception& e) {
        problem = fmt::format("the header is damaged: {}", e.what());
        return std::nullopt;
    }
}

std::optional<ReplayWriter> ReplayWriter::open(const std::filesystem::path& file, std::string& problem) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        problem = fmt::format("cannot write {}", file.string());
        return std::nullopt;
    }
    return ReplayWriter(std::move(out));
}

std::optional<ReplayWriter> ReplayWriter::openHeaderLast(const std::filesystem::path& file,
                                                         std::string& problem) {
    std::filesystem::path part = file;
    part += ".part";
    std::optional<ReplayWriter> writer = open(part, problem);
    if (writer) {
        // The final file must be writable too: found out now, not after a long session.
        std::ofstream probe(file, std::ios::binary | std::ios::trunc);
        if (!probe) {
            problem = fmt::format("cannot write {}", file.string());
            std::error_code ec;
            std::filesystem::remove(part, ec);
            return std::nullopt;
        }
        // A non-empty final_ is what marks the header-last way of working for header() and
        // close().
        writer->final_ = file;
    }
    return writer;
}

void ReplayWriter::header(const ReplayHeader& header) {
    // The timeline and frame count are not known yet in this case, so the header waits in memory
    // for close().
    if (!final_.empty()) {
        header_ = header;
        return;
    }
    out_ << header.toJson().dump() << '\n';
}

void ReplayWriter::setTimeline(Json timeline) {
    // Without a kept header there is nothing to change: the header line has already gone out, or
    // header() has not been called.
    if (header_) {
        header_->timeline = std::move(timeline);
    }
}

// Writes the keys that are new or have another value under "set", and those that have vanished
// under "gone". On the first call last_ is empty, so the whole state is written, which gives the
// reader its starting point.
void ReplayWriter::frame(std::int64_t frame, FlatState state) {
    // Frames mostly list the same keys in the same order, so the two lists are walked in step and a key
    // is looked up only where they part. The line is written piece by piece, as Json::dump() would write
    // the whole object: building a Json object of thousands of keys costs a linear search per key.
    std::string line =
        fmt::format(R"({{"frame":{},"hash":{},"set":{{)", frame, Json(hashText(stateHash(state))).dump());
    // The index is filled at the first key out of step, so a frame with unchanged keys never pays
    // for it. Its views point into last_, which must therefore stay untouched until the line is
    // finished.
    std::unordered_map<std::string_view, std::size_t> lastIndex;
    std::vector<bool> kept(last_.size(), false);
    bool first = true;
    for (std::size_t i = 0; i < state.size(); ++i) {
        const auto& [key, value] = state[i];
        // An index equal to last_.size() means the key was not in the last state. Going from keys
        // A, B, C to A, C: A matches in place, C is looked up and found at 2, and B, never marked
        // as kept, ends up in "gone".
        std::size_t at = last_.size();
        if (i < last_.size() && last_[i].first == key) {
            at = i;
        } else {
            if (lastIndex.empty()) {
                for (std::size_t j = 0; j < last_.size(); ++j) {
                    lastIndex.emplace(last_[j].first, j);
                }
            }
            if (const auto found = lastIndex.find(key); found != lastIndex.end()) {
                at = found->second;
            }
        }
        if (at < last_.size()) {
            // Marked before the values are compared, since an unchanged key is left out of "set"
            // but must not be listed as gone.
            kept[at] = true;
            if (last_[at].second == value) {
                continue;
            }
        }
        line += first ? "" : ",";
        first = false;
        line += Json(key).dump();
        line += ':';
        line += value.dump();
    }
    line += R"(},"gone":[)";
    // Listed in key order, as they have always been.
    std::vector<std::string_view> gone;
    for (std::size_t j = 0; j < last_.size(); ++j) {
        if (!kept[j]) {
            gone.push_back(last_[j].first);
        }
    }
    std::sort(gone.begin(), gone.end());
    for (std::size_t j = 0; j < gone.size(); ++j) {
        line += j == 0 ? "" : ",";
        line += Json(std::string(gone[j])).dump();
    }
    line += "]}\n";
    out_ << line;
    // Comes after the line is written, because the views in lastIndex and gone refer to the old
    // keys.
    last_ = std::move(state);
    lastFrame_ = frame;
}

bool ReplayWriter::close() {
    out_.flush();
    // Taken after the flush, so that a failure to write out buffered frames counts.
    bool ok = static_cast<bool>(out_);
    out_.close();
    if (final_.empty()) {
        return ok;
    }
    std::filesystem::path part = final_;
    part += ".part";
    {
        // A run can stop earlier than planned, so the count becomes the number of the last frame
        // written: 2400 planned and stopped after frame 310 gives 310.
        if (header_ && lastFrame_) {
            header_->frames = *lastFrame_;
        }
        std::ofstream out(final_, std::ios::binary | std::ios::trunc);
        std::ifstream frames(part, std::ios::binary);
        // If header() was never called the first line is an empty object, which fromJson() refuses
        // for want of a format number.
        out << (header_ ? header_->toJson().dump() : std::string("{}")) << '\n';
        // Inserting an empty stream buffer sets the fail bit on out, so a run without frames would
        // look like a failed write if this were not tested first.
        if (frames.peek() != std::ifstream::traits_type::eof()) {
            out << frames.rdbuf();
        }
        out.flush();
        ok = ok && static_cast<bool>(out);
    }
    // Both streams went out of scope with the block above, so the side file is no longer open here
    // when it is removed.
    std::error_code ec;
    std::filesystem::remove(part, ec);
    return ok;
}

std::optional<ReplayReader> ReplayReader::open(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first)) {
        problem = fmt::format("cannot read {}", file.string());
        return std::nullopt;
    }
    // Parsed with exceptions turned off: bad JSON comes back as a discarded value instead of a
    // throw.
    const Json data = Json::parse(first, nullptr, false);
    if (data.is_discarded()) {
        problem = "line 1: not JSON";
        return std::nullopt;
    }
    std::optional<ReplayHeader> header = ReplayHeader::fromJson(data, problem);
    if (!header) {
        problem = "line 1: " + problem;
        return std::nullopt;
    }
    // The stream is handed over standing at the second line, where next() starts reading frames.
    return ReplayReader(std::move(in), std::move(*header));
}

std::optional<ReplayReader::Frame> ReplayReader::next(std::string& problem) {
    std::string text;
    // At the end of the file problem stays as it was, which is how a caller tells the end from a
    // damaged line.
    if (!std::getline(in_, text)) {
        return std::nullopt;
    }
    ++line_;
    try {
        const Json data = Json::parse(text);
        Frame frame{data.at("frame").get<std::int64_t>(), data.at("hash").get<std::string>()};
        for (const auto& [key, value] : data.at("set").items()) {
            state_[key] = value;
        }
        for (const Json& key : data.at("gone")) {
            state_.erase(key.get<std::string>());
        }
        return frame;
    } catch (const nlohmann::json::exception& e) {
        // The changes may have been applied in part by now, so the state is not to be used after a
        // damaged line.
        problem = fmt::format("line {}: {}", line_, e.what());
        return std::nullopt;
    }
}

// Sixteen digits with leading zeros, so that equal hashes are equal texts: 255 becomes
// 00000000000000ff.
std::string hashText(std::uint64_t hash) {
    return fmt::format("{:016x}", hash);
}

std::string contentFolderHash(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error)) {
            files.push_back(std::filesystem::relative(it->path(), folder, error));
        }
    }
    // Directory iteration has no fixed order; without the sort the same folder could hash
    // differently from one run to the next.
    std::sort(files.begin(), files.end());
    StableHash hash;
    for (const std::filesystem::path& file : files) {
        const std::string name = file.generic_string();
        // The extra byte is the name's terminating zero, which separates name and contents.
        // Without it a file "ab" holding "c" would add the same bytes as a file "a" holding "bc".
        hash.addBytes(name.data(), name.size() + 1);
        hashFile(hash, folder / file);
    }
    return hashText(hash.value());
}

std::string programHash() {
    StableHash hash;
    // On Linux this link leads to the executable of the running process, wherever it was started
    // from.
    hashFile(hash, "/proc/self/exe");
    return hashText(hash.value());
}

}  // namespace salvo
