#pragma once
// The user and application attributes that go with each remote-configuration fetch, so a server could
// tailor its answer (the game sends both empty). An http source receives them as the JSON request body.

#include <map>
#include <string>

namespace salvo {

struct UserAttributes {
    std::map<std::string, std::string> values;
};

struct AppAttributes {
    std::map<std::string, std::string> values;
};

// The POST body: {"user": {name: value, ...}, "app": {name: value, ...}}.
std::string requestBody(const UserAttributes& user, const AppAttributes& app);

}  // namespace salvo
