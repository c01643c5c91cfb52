#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "sim/box_server.h"

namespace tavir::bench {

// A fresh working folder under /tmp with a simulated box in it, which the driver library then
// finds (VXUSBDMX_SIM_DIR).
struct SimulatedBox {
  std::filesystem::path folder;
  std::unique_ptr<sim::BoxServer> server;  // null, with the reason printed, when it cannot start
};

inline SimulatedBox StartSimulatedBox() {
  char folderTemplate[] = "/tmp/tavir-bench-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(folderTemplate);
  sim::ServerOptions options;
  options.socketDir = folder / "boxes";
  std::filesystem::create_directories(options.socketDir);
  auto server = sim::BoxServer::Start(options);
  if (!server.ok()) {
    std::fprintf(stderr, "cannot start the simulated box: %s\n", server.error().message.c_str());
    return {folder, nullptr};
  }
  ::setenv("VXUSBDMX_SIM_DIR", options.socketDir.c_str(), 1);
  return {folder, std::move(server).value()};
}

}  // namespace tavir::bench
