/*
 * Turns a timeline's JSON into checked TimelineEvents, or into a capped list of errors. load and
 * parse differ in how they get the document; both then go through finish and checkDocument to a
 * TimelineChecker, which walks from the root to each event, its time, its action or call, and the
 * call's argument. The checks record a fault and mostly carry on, so one run reports many. They
 * share one error count, and checkEvent compares it before and after to decide whether an event is
 * kept. A timeline is handed out only when no error was recorded.
 */
#include "app/InputTimeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/core/VirtualInput.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/GameControls.h"

namespace salvo {

std::string_view toString(InputAction action) {
    switch (action) {
        case InputAction::Press:
            return "press";
        case InputAction::Hold:
            return "hold";
        case InputAction::Release:
            return "release";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new action lacks a case.
    return "press";
}

// Writes the fields that belong to the event's kind and leaves out the rest, which still hold
// their defaults. The frame or time is not included. A call shows argumentData, the argument as
// written in the file, not the converted Value.
Json TimelineEvent::describe() const {
    Json fields = {{"event", index}};
    switch (kind) {
        case Kind::Key:
            fields["key"] = keyName(key);
            fields["action"] = toString(action);
            break;
        case Kind::Button:
            fields["button"] = name;
            fields["action"] = toString(action);
            break;
        case Kind::Axis:
            fields["axis"] = name;
            fields["value"] = value;
            break;
        case Kind::Call:
            fields["call"] = {{"object", call.object},
                              {"component", call.component},
                              {"operation", call.operation},
                              {"argument", call.argumentData}};
            break;
    }
    return fields;
}

namespace {

// Made once: a file of many bad keys asks for it on every one.
const std::string& allKeyNames() {
    // Relies on the keys being numbered from 0 to KeyCount - 1 without gaps, since each index is
    // cast straight to a Key. The static is built on the first call and lives until the program
    // ends, so the returned reference stays valid.
    static const std::string names = [] {
        std::string text;
        for (std::size_t i = 0; i < KeyCount; ++i) {
            text += (i == 0 ? "" : ", ") + std::string(keyName(static_cast<Key>(i)));
        }
        return text;
    }();
    return names;
}

template <std::size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
    std::string text;
    for (std::string_view name : names) {
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

// Compares exactly, letter case included.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Checks one file, collecting every error with its JSON pointer.
class TimelineChecker {
  public:
    TimelineChecker(std::string fileName, const TypeRegistry& types)
        : file_(std::move(fileName)), types_(types) {}

    // A fault in the outer shape ends the check, but a bad event is just skipped, so later events
    // are still checked. The returned list can therefore be incomplete, and the caller must look
    // at the errors before using it. Events stay in file order and are not sorted by time; each
    // keeps its index in the file.
    std::vector<TimelineEvent> check(const Json& root) {
        std::vector<TimelineEvent> events;
        if (!root.is_object()) {
            error("", "expected an object: {\"events\": [...]}");
            return events;
        }
        onlyKeys(root, "", {"events"}, "only the key events");
        if (!root.contains("events")) {
            error("", "expected the key \"events\"");
            return events;
        }
        const Json& list = root["events"];
        if (!list.is_array()) {
            error("/events", "expected a list of events");
            return events;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (std::optional<TimelineEvent> event = checkEvent(list[i], i)) {
                events.push_back(std::move(*event));
            }
        }
        return events;
    }

    void error(const std::string& pointer, std::string message) { add({file_, pointer, std::move(message)}); }
    // The first MaxListedTimelineErrors are kept; the rest are only counted.
    void add(ContentError error) {
        // With 25 faults, the first 20 are stored, unlisted_ ends at 5 and count_ at 25.
        if (errors_.size() < MaxListedTimelineErrors) {
            errors_.push_back(std::move(error));
        } else {
            ++unlisted_;
        }
        // Counted past the cap as well. checkEvent depends on this: once the list is full its size
        // no longer changes, so only count_ still shows that an event had a fault.
        ++count_;
    }
    std::size_t count() const { return count_; }
    std::size_t unlisted() const { return unlisted_; }
    // Moves the list out, so call it once, after the last check. The counts are left as they are.
    std::vector<ContentError> takeErrors() { return std::move(errors_); }

  private:
    static std::string at(const std::string& pointer, std::string_view key) {
        // JSON pointer escapes, so a key with '/' or '~' still points at itself.
        std::string escaped;
        // Escapes in a single pass, so the '~' of a freshly written "~1" is not escaped again. The
        // key "a/b~c" under /events/3 gives /events/3/a~1b~0c.
        for (char c : key) {
            escaped += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        }
        return pointer + "/" + escaped;
    }

    // Records one error for each unknown key and goes on, so several misspelt keys are reported
    // together. The message is the part that follows "expected ".
    void onlyKeys(const Json& object, const std::string& pointer,
                  std::initializer_list<std::string_view> allowed, std::string_view message) {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (std::string_view k : allowed) {
                known = known || k == key;
            }
            if (!known) {
                error(at(pointer, key), fmt::format("expected {}", message));
            }
        }
    }

    // Gives back the text, or records the error itself and returns nothing, so callers need only
    // test the result and not report again.
    std::optional<std::string> name(const Json& data, const std::string& pointer, std::string_view what) {
        if (!data.is_string() || data.get<std::string>().empty()) {
            error(pointer, fmt::format("expected {}", what));
            return std::nullopt;
        }
        return data.get<std::string>();
    }

    // One of the game's declared controls (game/GameControls.h), by its exact name.
    template <std::size_t N>
    std::optional<std::string> control(const Json& data, const std::string& pointer,
                                       const std::array<std::string_view, N>& declared,
                                       std::string_view what) {
        // The type test must come first: get<std::string> throws on JSON that is not a string.
        if (!data.is_string() || !among(declared, data.get<std::string>())) {
            error(pointer, fmt::format("expected {} ({})", what, listed(declared)));
            return std::nullopt;
        }
        return data.get<std::string>();
    }

    std::optional<TimelineEvent> checkEvent(const Json& data, std::size_t index) {
        const std::string pointer = "/events/" + std::to_string(index);
        if (!data.is_object()) {
            error(
                pointer,
                "expected an event: {\"frame\" or \"time\", and \"key\", \"button\", \"axis\" or \"call\"}");
            return std::nullopt;
        }
        // The helpers below return nothing, so a change in this count is how a fault in them is
        // noticed.
        const std::size_t errorsBefore = count_;
        onlyKeys(data, pointer, {"frame", "time", "key", "button", "axis", "call", "action", "value"},
                 "only the keys frame, time, key, button, axis, call, action and value");
        TimelineEvent event;
        event.index = index;
        // Both checks run whatever the first one finds, so an event with a bad time and a bad key
        // reports both.
        checkWhen(data, pointer, event);
        checkWhat(data, pointer, event);
        if (count_ != errorsBefore) {
            return std::nullopt;
        }
        return event;
    }

    void checkWhen(const Json& data, const std::string& pointer, TimelineEvent& event) {
        const bool hasFrame = data.contains("frame");
        const bool hasTime = data.contains("time");
        // Giving both is refused even if each is valid, as nothing says which would win. The error
        // points at "time".
        if (hasFrame && hasTime) {
            error(at(pointer, "time"), "expected either \"frame\" or \"time\", not both");
            return;
        }
        if (hasFrame) {
            const Json& frame = data["frame"];
            // The two integer kinds are tested apart so that no value is converted before it is
            // known to fit. 9223372036854775808 is one past the largest int64 and would turn
            // negative if read as signed, so it is refused as unsigned. -3 takes the signed branch
            // and fails the test for 1 or more; 10.0 is a floating-point number and is refused
            // too.
            const bool whole =
                frame.is_number_unsigned()
                    ? frame.get<std::uint64_t>() >= 1 &&
                          frame.get<std::uint64_t>() <=
                              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                    : frame.is_number_integer() && frame.get<std::int64_t>() >= 1;
            if (!whole) {
                error(at(pointer, "frame"), "expected a frame number: a whole number, 1 or more");
                return;
            }
            event.frame = frame.get<std::int64_t>();
        } else if (hasTime) {
            const Json& time = data["time"];
            // is_number guards the get<double> calls, which would throw on a string. Whole numbers
            // pass as well, so 3 is as good as 3.0.
            if (!time.is_number() || !std::isfinite(time.get<double>()) || time.get<double>() < 0.0) {
                error(at(pointer, "time"), "expected a time in scaled seconds, 0 or more");
                return;
            }
            event.time = time.get<double>();
        } else {
            error(pointer, "expected \"frame\" (a frame number) or \"time\" (scaled seconds)");
        }
    }

    void checkWhat(const Json& data, const std::string& pointer, TimelineEvent& event) {
        std::vector<std::string_view> present;
        // The order of this list, not the file's order, decides which extra key is reported. An
        // event with "call" and "key" gives key, call here, and the error below points at "call".
        for (std::string_view kind : {"key", "button", "axis", "call"}) {
            if (data.contains(kind)) {
                present.push_back(kind);
            }
        }
        if (present.empty()) {
            error(pointer, "expected one of \"key\", \"button\", \"axis\" or \"call\"");
            return;
        }
        if (present.size() > 1) {
            error(at(pointer, present[1]), "expected only one of key, button, axis and call in an event");
            return;
        }
        const std::string_view kind = present.front();
        const std::string place = at(pointer, kind);
        const bool takesAction = kind == "key" || kind == "button";
        // These two faults do not end the check, so a misplaced action or value is reported along
        // with any fault in the event's main key.
        if (data.contains("action") && !takesAction) {
            error(at(pointer, "action"), "expected no action: only keys and buttons take one");
        }
        if (data.contains("value") && kind != "axis") {
            error(at(pointer, "value"), "expected no value: only axes take one");
        }
        // Without an "action" the event keeps its default, Press.
        if (takesAction && data.contains("action")) {
            const Json& action = data["action"];
            // An action that is not a string becomes empty text, matches none of the three words
            // and ends in the same error as a misspelt one.
            const std::string text = action.is_string() ? action.get<std::string>() : std::string();
            if (text == "press") {
                event.action = InputAction::Press;
            } else if (text == "hold") {
                event.action = InputAction::Hold;
            } else if (text == "release") {
                event.action = InputAction::Release;
            } else {
                error(at(pointer, "action"), "expected press, hold or release");
            }
        }
        if (kind == "key") {
            event.kind = TimelineEvent::Kind::Key;
            const Json& key = data["key"];
            // JSON that is not a string counts as an unknown key name, so both cases share one
            // error.
            const std::optional<Key> found =
                key.is_string() ? keyFromName(key.get<std::string>()) : std::nullopt;
            if (!found) {
                error(place, fmt::format("expected a key name ({})", allKeyNames()));
                return;
            }
            event.key = *found;
        } else if (kind == "button") {
            event.kind = TimelineEvent::Kind::Button;
            // The empty fallback does not reach a timeline: control has already recorded an error
            // by then, so checkEvent drops the event.
            event.name = control(data["button"], place, GameControls::Buttons, "a button name").value_or("");
        } else if (kind == "axis") {
            event.kind = TimelineEvent::Kind::Axis;
            event.name = control(data["axis"], place, GameControls::Axes, "an axis name").value_or("");
            // A stick runs from -1 to 1; the look's drag is a distance and may go far past it.
            const double limit = GameControls::isDrag(event.name) ? double{VirtualInput::MaxAxis} : 1.0;
            const std::string range = fmt::format("from {} to {}", -limit, limit);
            // The value is required, with no default of 0. The error points at the event, since
            // there is no "value" to point at.
            if (!data.contains("value")) {
                error(pointer, "expected \"value\": the axis value, " + range);
                return;
            }
            const Json& value = data["value"];
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused. Both ends are allowed: a stick may be exactly -1 or 1.
            if (!value.is_number() || !(value.get<double>() >= -limit && value.get<double>() <= limit)) {
                error(at(pointer, "value"), "expected a number " + range);
                return;
            }
            event.value = value.get<float>();
        } else {
            event.kind = TimelineEvent::Kind::Call;
            checkCall(data["call"], place, event.call);
        }
    }

    // Checks the component and operation against the registered types. The object is checked only
    // for being a non-empty name, because which objects exist is not known from the file.
    void checkCall(const Json& data, const std::string& pointer, TimelineCall& call) {
        if (!data.is_object()) {
            error(pointer,
                  "expected a call: {\"object\", \"component\", \"operation\", optional \"argument\"}");
            return;
        }
        onlyKeys(data, pointer, {"object", "component", "operation", "argument"},
                 "only the keys object, component, operation and argument");
        // The three keys must be present before they are read below: operator[] on a const Json
        // object requires the key to exist. The check stops at the first one missing, so an empty
        // call gives one error, for "object".
        for (const char* key : {"object", "component", "operation"}) {
            if (!data.contains(key)) {
                error(pointer, fmt::format("expected the key \"{}\"", key));
                return;
            }
        }
        const std::optional<std::string> object =
            name(data["object"], at(pointer, "object"), "an object name");
        const std::optional<std::string> component =
            name(data["component"], at(pointer, "component"), "a component type name");
        // Tested after both names are read, so a call with a bad object and a bad component
        // reports the two together.
        if (!object || !component) {
            return;
        }
        call.object = *object;
        call.component = *component;
        const TypeInfo* type = types_.find(*component);
        if (type == nullptr) {
            error(at(pointer, "component"), "expected the name of a registered component type");
            return;
        }
        const Json& operation = data["operation"];
        // An operation that is not a string gives null here and shares the error for an unknown
        // name.
        const OperationInfo* op =
            operation.is_string() ? type->operation(operation.get<std::string>()) : nullptr;
        if (op == nullptr) {
            std::string known;
            // Walks from the type up through its bases, so the message lists the component's own
            // operations first and then the inherited ones.
            for (const TypeInfo* t = type; t != nullptr; t = t->base()) {
                for (const OperationInfo& o : t->ownOperations()) {
                    known += (known.empty() ? "" : ", ") + o.name;
                }
            }
            error(at(pointer, "operation"), fmt::format("expected an operation of {} ({})", type->name(),
                                                        known.empty() ? "it has none" : known));
            return;
        }
        call.operation = op->name;
        // A missing argument is stored as null, so leaving it out and writing null mean the same
        // to checkArgument.
        call.argumentData = data.contains("argument") ? data["argument"] : Json(nullptr);
        checkArgument(call.argumentData, at(pointer, "argument"), *op, call);
    }

    // Works in two steps: the JSON type alone decides which Value is built, then that Value is
    // tested against what the operation takes. call.argument is set at the very end, so after a
    // fault, or for an operation without an argument, it keeps its default.
    void checkArgument(const Json& data, const std::string& pointer, const OperationInfo& op,
                       TimelineCall& call) {
        if (op.argument == ValueType::None) {
            if (!data.is_null()) {
                error(pointer, fmt::format("expected no argument: {} takes none", op.name));
            }
            return;
        }
        const std::string wanted(toString(op.argument));
        if (data.is_null()) {
            error(pointer, fmt::format("expected an argument: {} takes {}", op.name, wanted));
            return;
        }
        Value value;
        if (data.is_boolean()) {
            value = Value(data.get<bool>());
        } else if (data.is_number_integer()) {
            // Checks the range before the cast to int, in the number's own signedness. 3000000000
            // is refused here instead of wrapping to a negative int, and an unsigned number too
            // large for int64 is caught before it is read as signed.
            const bool fits =
                data.is_number_unsigned()
                    ? data.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                    : data.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          data.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) {
                error(pointer, "expected a whole number from -2147483648 to 2147483647");
                return;
            }
            value = Value(static_cast<int>(data.get<std::int64_t>()));
        } else if (data.is_number_float()) {
            // The limit is float's, not double's: 1e39 is finite as a double but past float's
            // largest value, about 3.4e38. isfinite also catches NaN, which the size comparison
            // would let through.
            if (!std::isfinite(data.get<double>()) ||
                std::abs(data.get<double>()) > std::numeric_limits<float>::max()) {
                error(pointer, "expected a finite number");
                return;
            }
            value = Value(data.get<double>());
        } else if (data.is_string()) {
            value = Value(data.get<std::string>());
        } else {
            // Lists and objects end up here; null was dealt with above.
            error(pointer, fmt::format("expected {} for {}", wanted, op.name));
            return;
        }
        // An object argument is written as the object's name and looked up when the call is made.
        const bool fits = op.argument == ValueType::Object ? value.type() == ValueType::String
                                                           : value.convertsTo(op.argument);
        if (!fits) {
            error(pointer, fmt::format("expected {} for {}, not {}", wanted, op.name, value.describe()));
            return;
        }
        call.argument = std::move(value);
    }

    std::string file_;
    // Held by reference, so the registry must outlive the checker.
    const TypeRegistry& types_;
    std::vector<ContentError> errors_;
    std::size_t count_ = 0;     // every error found
    std::size_t unlisted_ = 0;  // those past the listed ones
};

// Checks a document read by the content files' reader; `readErrors` are what the reader found (keys given
// twice) or why there is no document.
TimelineLoadResult checkDocument(const std::optional<Json>& root, std::vector<ContentError> readErrors,
                                 const std::string& fileName, const TypeRegistry& types,
                                 std::vector<TimelineEvent>& events) {
    TimelineLoadResult result;
    TimelineChecker checker(fileName, types);
    // The reader's errors go in first and count towards the same cap. With 18 of them and 5 from
    // the checks, 20 are listed and 3 are only counted.
    for (ContentError& e : readErrors) {
        checker.add(std::move(e));
    }
    // Without a document there is nothing to check, and the result holds the reader's errors
    // alone.
    if (root) {
        try {
            // If check throws, this assignment does not happen and events keeps what it held
            // before.
            events = checker.check(*root);
        } catch (const Json::exception& e) {
            // The checks look at each value's type before reading it; this is the last line of defence.
            checker.error("", "expected a timeline: " + withoutId(e));
        }
    }
    result.unlistedErrors = checker.unlisted();
    result.errors = checker.takeErrors();
    return result;
}

}  // namespace

// 25 faults give 21 lines: the 20 listed and "... and 5 more error(s)".
std::vector<std::string> TimelineLoadResult::errorLines() const {
    std::vector<std::string> lines;
    lines.reserve(errors.size() + 1);
    for (const ContentError& e : errors) {
        lines.push_back(e.text());
    }
    if (unlistedErrors > 0) {
        lines.push_back(fmt::format("... and {} more error(s)", unlistedErrors));
    }
    return lines;
}

TimelineLoadResult InputTimeline::load(const std::filesystem::path& file, const TypeRegistry& types) {
    std::vector<ContentError> errors;
    std::optional<Json> root;
    // With an error_code, a failed lookup gives false instead of an exception. A folder is turned
    // away here too, so the reader is given regular files only. In the other branch root stays
    // empty, and the error added there makes finish return no timeline.
    if (std::error_code ec; std::filesystem::is_regular_file(file, ec)) {
        // The scene files' reader: their size cap, and each key once in an object.
        root = readContentFile(file, file.string(), errors);
    } else {
        errors.push_back({file.string(), "", "expected a readable file: it is missing or not a file"});
    }
    return finish(root, std::move(errors), file.string(), types);
}

TimelineLoadResult InputTimeline::parse(std::string_view text, const std::string& fileName,
                                        const TypeRegistry& types) {
    std::vector<ContentError> errors;
    const std::optional<Json> root = parseContentText(text, fileName, errors);
    return finish(root, std::move(errors), fileName, types);
}

// The shared end of load and parse. It is a member because it fills the private events_, which
// checkDocument cannot reach and so hands back through its last parameter.
TimelineLoadResult InputTimeline::finish(const std::optional<Json>& root,
                                         std::vector<ContentError> readErrors, const std::string& fileName,
                                         const TypeRegistry& types) {
    std::vector<TimelineEvent> events;
    TimelineLoadResult result = checkDocument(root, std::move(readErrors), fileName, types, events);
    // Testing the listed errors is enough, since unlisted ones appear only once that list is full.
    // An empty "events" list is no error and gives a timeline without events.
    if (result.errors.empty()) {
        InputTimeline timeline;
        timeline.events_ = std::move(events);
        result.timeline = std::move(timeline);
    }
    return result;
}

}  // namespace salvo
