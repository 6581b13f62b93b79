/*
 * Turns a fetch failure into a fixed lower-case phrase; the returned views point at string
 * literals, so they stay valid for the whole run.
 */
#include "kits/remote/FetchResult.h"

namespace salvo {

std::string_view toString(FetchFailure failure) {
    switch (failure) {
        case FetchFailure::None:
            return "none";
        case FetchFailure::UnsupportedSource:
            return "unsupported source";
        case FetchFailure::MissingFile:
            return "missing file";
        case FetchFailure::Unreachable:
            return "unreachable";
        case FetchFailure::Timeout:
            return "timeout";
        case FetchFailure::HttpStatus:
            return "http status";
        case FetchFailure::TooLarge:
            return "too large";
        case FetchFailure::NotJson:
            return "not json";
        case FetchFailure::NotObject:
            return "not an object";
        case FetchFailure::TransferError:
            return "transfer error";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new one is left out.
    return "unknown";
}

}  // namespace salvo
