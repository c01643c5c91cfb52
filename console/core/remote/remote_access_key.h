#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavir {

// 32 hex digits: 128 random bits from the system's generator.
inline constexpr std::size_t kRemoteKeyHexDigits = 32;

std::string NewRemoteAccessKey();
// Compares in time that does not depend on where the texts differ, so a client cannot find the
// key character by character from the reply times.
bool RemoteKeyMatches(std::string_view expected, std::string_view given);

// Where the access key of the console working in `folder` lives: outside the show folder (which
// people copy and share), in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config)
// under "tavir/remote-keys/", one file per working folder.
std::filesystem::path RemoteKeyPath(const std::filesystem::path& folder);

// The key in `path`; a missing or malformed file gets a new key, written readable by the user
// alone. Fails only when a new key cannot be stored.
Result<std::string> LoadOrMakeRemoteKey(const std::filesystem::path& path);
// Replaces the key with a new one (the "renew" button): clients holding the old one are refused.
Result<std::string> RenewRemoteKey(const std::filesystem::path& path);

}  // namespace tavir
