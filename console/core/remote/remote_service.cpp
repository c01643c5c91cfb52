#include "console/core/remote/remote_service.h"

#include "console/core/remote/remote_access_key.h"

namespace tavir {

RemoteService::RemoteService(RemoteConsole& console, std::filesystem::path programFolder)
    : keyPath_(RemoteKeyPath(programFolder)), http_(console), osc_(console) {}

RemoteService::~RemoteService() {
  Stop();
}

namespace {

// What the OSC server is started with; a change elsewhere leaves it running.
bool SameOscSetup(const RemoteSettings& a, const RemoteSettings& b) {
  return a.oscPort == b.oscPort && a.allowNetwork == b.allowNetwork && a.oscSenders == b.oscSenders &&
         a.faderLevels == b.faderLevels;
}

}  // namespace

Status RemoteService::Apply(const RemoteSettings& settings) {
  const RemoteSettings before = settings_;
  Status http = ApplyHttp(settings);
  Status osc = Status::Ok();
  if (!settings.osc) {
    osc_.Stop();
  } else if (!osc_.running() || !SameOscSetup(before, settings)) {
    osc = osc_.Start(settings);
  }
  settings_ = settings;
  if (!http) return http;
  return osc;
}

Status RemoteService::ApplyHttp(const RemoteSettings& settings) {
  std::string key;
  if (settings.http && settings.allowNetwork) {
    Result<std::string> loaded = LoadOrMakeRemoteKey(keyPath_);
    if (!loaded.ok()) {
      http_.Stop();
      return Error{loaded.error().message};
    }
    key = std::move(loaded).value();
  }
  const RemoteHttpOptions options{settings.httpPort, settings.allowNetwork, key, settings.faderLevels};
  // Only what the HTTP server uses restarts it, so clients stay connected through other changes.
  const bool same = http_.running() == settings.http && (!settings.http || options == httpOptions_);
  httpOptions_ = options;
  if (same) return Status::Ok();
  http_.Stop();
  if (!settings.http) return Status::Ok();
  return http_.Start(options);
}

void RemoteService::Stop() {
  http_.Stop();
  osc_.Stop();
}

}  // namespace tavir
