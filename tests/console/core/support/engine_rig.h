#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/core/base/console_modes.h"
#include "console/core/playback/fade_clock.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/output_pump.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/show_data.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/console/core/support/manual_clock.h"
#include "tests/console/core/support/recording_events.h"
#include "tests/support/scripted_operator.h"

namespace tavir::testing {

// A scene for a test list: hold and fade in hundredths, channel levels of universe 0 (channel 1, 2,
// ...) and one level for every channel of universe 1.
struct TestScene {
  std::uint16_t hold;
  std::uint16_t fade;
  std::vector<std::uint8_t> universe0;
  std::uint8_t universe1 = 0;
};

// The console's playback parts on a hand-driven clock and a recording device. The test thread plays
// the worker: RunWorker calls the engine while playing and otherwise waits, advancing the clock.
struct EngineRig {
  std::unique_ptr<ShowData> show;
  ConsoleModes modes;
  InterfaceStatus status;
  ScriptedOperator port;
  ProgramEditor editor{*show, modes, port};
  ManualClock clock;
  FakeDmxDevice device;
  OutputPump pump{*show, modes, status, device};
  FadeClock fade{clock, clock};
  PlaybackEngine engine{*show, modes, status, editor, pump, fade, clock, port};
  RecordingEvents events;

  EngineRig() : EngineRig(std::make_unique<ShowData>()) {}
  // On a show made elsewhere (a suite may keep one, as a new show is 64 MB to allocate and zero).
  explicit EngineRig(std::unique_ptr<ShowData> given) : show(std::move(given)) {
    status.knownModel = true;
    show->universeCount = 2;
    device.timeSource = [this] { return clock.now(); };
    pump.SetEvents(&events);
    engine.SetEvents(&events);
    engine.SetLoopEnabled(false);
    // No scenario here runs for ten simulated minutes; one that does has hung.
    clock.SetLimit(600'000, [this] { engine.Stop(); });
  }

  void Load(const std::vector<TestScene>& scenes) {
    std::vector<SceneStep> steps(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      steps[i] = SceneStep{};
      steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
      steps[i].holdTime = scenes[i].hold;
      steps[i].fadeTime = scenes[i].fade;
      for (std::size_t c = 0; c < scenes[i].universe0.size(); ++c) steps[i].levels[0][c] = scenes[i].universe0[c];
      steps[i].levels[1].fill(scenes[i].universe1);
    }
    editor.LoadProgram(steps);
  }

  // The worker's loop, until the simulated time reaches `until`.
  void RunWorker(std::uint64_t until) {
    while (clock.now() < until) {
      if (modes.playState.load() == PlayState::Playing) {
        engine.RunPlayback();
        clock.Wait(1);
      } else {
        clock.Wait(3);
      }
    }
  }

  std::uint8_t Output(int universe, int channel) { return show->outputUniverses()[universe][channel]; }
};

}  // namespace tavir::testing
