#include "kits/remote/RemoteAttributes.h"

#include <nlohmann/json.hpp>

namespace salvo {

std::string requestBody(const UserAttributes& user, const AppAttributes& app) {
    nlohmann::ordered_json body = {{"user", nlohmann::ordered_json::object()},
                                   {"app", nlohmann::ordered_json::object()}};
    for (const auto& [name, value] : user.values) {
        body["user"][name] = value;
    }
    for (const auto& [name, value] : app.values) {
        body["app"][name] = value;
    }
    // Replace rather than throw on invalid UTF-8: attribute text comes from game code.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace salvo
