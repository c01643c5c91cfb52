#pragma once

// A whole console core in a temporary working folder, on a fake box, a scripted operator and the
// real clock: tests build their `Console` from `host`.

#include <gtest/gtest.h>

#include "console/core/console.h"
#include "console/core/playback/periodic_clock.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {

class ConsoleHostFixture : public ::testing::Test {
 protected:
  TempDir folder;
  FakeDmxDevice device;
  ScriptedOperator port;
  PeriodicClock timer;
  WakeablePacer pacer;
  ConsoleHost host{folder.path(), device, port, timer, pacer, 1};
};

}  // namespace tavir::testing
