#include "console/core/remote/remote_service.h"

#include "console/core/remote/remote_access_key.h"

namespace tavir {

RemoteService::RemoteService(RemoteConsole& console, std::filesystem::path programFolder)
    : console_(console), keyPath_(RemoteKeyPath(programFolder)), http_(console) {}

RemoteService::~RemoteService() {
  Stop();
}

Status RemoteService::Apply(const RemoteSettings& settings) {
  std::string key;
  if (settings.http && settings.allowNetwork) {
    Result<std::string> loaded = LoadOrMakeRemoteKey(keyPath_);
    if (!loaded.ok()) {
      http_.Stop();
      settings_ = settings;
      return Error{loaded.error().message};
    }
    key = std::move(loaded).value();
  }
  const RemoteHttpOptions options{settings.httpPort, settings.allowNetwork, key, settings.faderLevels};
  // Only what the HTTP server uses restarts it, so clients stay connected through other changes.
  const bool same = http_.running() == settings.http && (!settings.http || options == httpOptions_);
  settings_ = settings;
  httpOptions_ = options;
  if (same) return Status::Ok();
  http_.Stop();
  if (!settings.http) return Status::Ok();
  return http_.Start(options);
}

void RemoteService::Stop() {
  http_.Stop();
}

}  // namespace tavir
