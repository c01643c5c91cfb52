#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/core/show/show_data.h"

namespace tavir {

// Output universes 0 and 1 as the console sends them: master applied, all 0 in a blackout.
struct OutputFrame {
  const std::array<UniverseBuffer, kSceneUniverses>& universes;
  bool blackout = false;
};

// One place the console's output goes to (the USB box, OLA, ...). The pump offers every frame to
// every output that accepts; an output with a pace of its own keeps the frame and sends it later on
// its own thread, so Offer never blocks the window or the playback worker.
class UniverseOutput {
 public:
  virtual ~UniverseOutput() = default;

  virtual std::string Name() const = 0;
  // Whether frames are wanted now (a box is present, the output is switched on).
  virtual bool Accepting() const = 0;
  // Called from the window's and the worker's threads, one call at a time.
  virtual void Offer(const OutputFrame& frame) = 0;
  // What the output is doing, for the operator ("" when there is nothing to say).
  virtual std::string StatusText() const = 0;
};

// The outputs the pump feeds. Filled while the console is built, before the first frame; read
// without a lock afterwards.
class OutputRegistry {
 public:
  void Add(UniverseOutput& output) { outputs_.push_back(&output); }
  const std::vector<UniverseOutput*>& outputs() const { return outputs_; }
  bool AnyAccepting() const {
    for (const UniverseOutput* output : outputs_) {
      if (output->Accepting()) return true;
    }
    return false;
  }

 private:
  std::vector<UniverseOutput*> outputs_;
};

}  // namespace tavir
