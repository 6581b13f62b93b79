/*
 * Turns trace events into JSON lines and sends them to a stream, either one the caller lends or a
 * file that open() creates and the writer then owns. write() formats through the static line(), so
 * the same text can be had without a writer.
 */
#include "engine/trace/TraceWriter.h"

#include <cerrno>
#include <cstring>

namespace salvo {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::filesystem::path& file, std::string& problem) {
    // Cleared first because a failed open need not set errno, and a stale value would give a false
    // reason.
    errno = 0;
    auto stream = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (!stream->is_open()) {
        const int error = errno;
        problem = "cannot write the trace file " + file.string() +
                  (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
        return nullptr;
    }
    return std::unique_ptr<TraceWriter>(new TraceWriter(std::move(stream)));
}

std::string TraceWriter::line(const TraceEvent& event) {
    Json object = Json::object();
    object["frame"] = event.frame;
    object["time"] = event.time;
    object["kind"] = event.kind;
    if (event.fields.is_object()) {
        for (const auto& [key, value] : event.fields.items()) {
            if (!object.contains(key)) {
                object[key] = value;
            }
        }
    } else if (!event.fields.is_null()) {
        // Fields that are a bare value, such as 5, become "value": 5, while null adds nothing.
        object["value"] = event.fields;
    }
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void TraceWriter::write(const TraceEvent& event) {
    *out_ << line(event) << '\n';
    ++lines_;
}

bool TraceWriter::flush() {
    out_->flush();
    // Stream failure is sticky, so a write that failed earlier also shows up here.
    return static_cast<bool>(*out_);
}

}  // namespace salvo
