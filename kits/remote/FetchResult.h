#pragma once
// What a finished remote-configuration fetch tells the game: whether the values came from the configured
// source or the game runs on the empty default configuration, and if so why.

#include <cstddef>
#include <string>
#include <string_view>

namespace salvo {

enum class FetchFailure {
    None,               // the configuration arrived
    UnsupportedSource,  // an address with a scheme other than http or https, or a malformed address
    MissingFile,        // the configuration file does not exist or cannot be read
    Unreachable,        // the host could not be resolved or refused the connection
    Timeout,            // no complete answer within the timeout
    HttpStatus,         // the server answered with a status other than 2xx
    TooLarge,           // the answer is over the size cap
    NotJson,            // the answer does not parse as JSON
    NotObject,          // the answer is JSON, but not an object of key -> value
    TransferError,      // any other failure of the transfer
};

std::string_view toString(FetchFailure failure);

struct FetchResult {
    FetchFailure failure = FetchFailure::None;
    std::string detail;  // why it failed, in words; empty when the configuration arrived
    std::string source;  // the file or address that was asked
    std::size_t keyCount = 0;

    // True when the values came from the configured source (file or server); false when the game now
    // reads the empty configuration, where every getter returns its default.
    bool fromRemote() const { return failure == FetchFailure::None; }
};

}  // namespace salvo
