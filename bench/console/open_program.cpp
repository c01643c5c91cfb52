// How long opening a full program takes until the grid shows it, and the console's memory with it
// loaded: a 3000-step two-universe program, the real window offscreen.
#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench/support/null_operator.h"
#include "common/file_io.h"
#include "console/core/show/program_codec.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/scene_grid_view.h"

namespace {

// A device that takes everything and reports no box.
class NoBox : public tavir::DmxDevice {
 public:
  int OpenDevice() override { return 0; }
  void CloseDevice() override {}
  int SetDmxUx(std::uint8_t, const std::uint8_t*) override { return 0; }
  int SetDmxUxAll(std::uint8_t, std::uint8_t) override { return 0; }
  std::uint8_t GetUsbStatus() override { return 0; }
  int HardCommand(std::uint8_t*, int, int) override { return 0; }
};

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  char folderTemplate[] = "/tmp/tavir-bench-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(folderTemplate);

  auto steps = std::make_unique<std::array<tavir::SceneStep, tavir::kSceneListCapacity>>();
  std::mt19937 rng(3);
  for (auto& step : *steps) {
    step.holdTime = 100;
    step.fadeTime = 50;
    for (auto& universe : step.levels)
      for (std::size_t c = 0; c < universe.size(); ++c) universe[c] = c < 64 ? static_cast<std::uint8_t>(rng()) : 0;
  }
  const auto path = folder / "full.shw";
  if (!tavir::WriteFileAtomically(path, tavir::EncodeProgram(*steps, 2)).ok()) return 1;
  {
    std::ofstream settings(folder / "Setting.ini");
    settings << "[SETUP]\nMAX_STEP=3000\n";
  }

  NoBox device;
  tavir::bench::NullOperator port;
  tavir::CVxUSBDMXDlg window(folder, device, 1, &port);
  window.resize(1366, 768);
  window.show();
  QApplication::processEvents();
  const long before = ResidentKilobytes();

  double best = 1e9;
  double worst = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    window.console().files().ReadProgram(path);
    QApplication::processEvents();
    window.grid()->viewport()->repaint();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
    worst = std::max(worst, ms);
  }
  std::printf("open a 3000-step two-universe program until the grid is painted: best %.1f ms, worst %.1f ms (5 runs)\n",
              best, worst);
  std::printf("resident memory: %.1f MB with the window up, %.1f MB with the program loaded\n", static_cast<double>(before) / 1024.0,
              static_cast<double>(ResidentKilobytes()) / 1024.0);
  window.ExitWithoutQuestion();
  std::filesystem::remove_all(folder);
  return window.console().editor().sceneCount() == 3000 ? 0 : 1;
}
