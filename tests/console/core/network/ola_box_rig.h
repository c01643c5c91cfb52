#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/core/output/usb/vxusbdmx_device.h"
#include "tests/console/core/network/namespaced_rig.h"
#include "tests/console/core/network/ola_daemon.h"
#include "tests/support/box_process.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {

// The engine in one namespace with a tavir-boxsim process as its USB box (reached through the
// driver library, dumping every report it takes), and olad with one plugin in the peer namespace.
class OlaBoxRig : public ::testing::Test {
 protected:
  // The namespaces' subnet, one per suite.
  explicit OlaBoxRig(int subnet) : subnet_(subnet), rig{subnet, &box} {}

  const int subnet_;
  TempDir boxFolder;
  BoxProcess boxProcess{TAVIR_BOXSIM_PATH,
                        {"--socket-dir", boxFolder.path().string(), "--name", "box1", "--dump-reports",
                         (boxFolder / "reports.txt").string()}};
  VxUsbDmxDevice box;
  NamespacedEngineRig rig;
  std::unique_ptr<OlaDaemon> ola;

  // Opens the box and starts olad with `plugin`, waiting until it lists the device `deviceName`.
  void StartBoxAndOla(OlaPlugin plugin, const std::string& deviceName) {
    ASSERT_TRUE(boxProcess.running()) << TAVIR_BOXSIM_PATH;
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(boxFolder / "box1.sock"); }));
    ::setenv("VXUSBDMX_SIM_DIR", boxFolder.path().c_str(), 1);
    ASSERT_EQ(box.OpenDevice(), 1) << "the simulated box was not found";
    ola = std::make_unique<OlaDaemon>(rig.spaces.nameB(), NetNamespaces::AddressB(subnet_), plugin);
    ASSERT_TRUE(ola->started()) << "olad (Debian package ola) could not be started";
    std::string devices;
    ASSERT_TRUE(Eventually([&] {
      return ola->Client("ola_dev_info", &devices) && devices.find(deviceName) != std::string::npos;
    })) << "olad did not come up:\n"
        << ola->Log();
  }

  void TearDown() override {
    rig.net.Stop();
    box.CloseDevice();
  }

  // Sets 10, 20, 30, 40 in OLA universe `universe` (patched to an output port) until the engine
  // has them in output universe 1, then checks that the box got exactly those channels.
  void ExpectOlaLevelsReachTheEngineAndTheBox(int universe) {
    const std::string set = "ola_set_dmx -u " + std::to_string(universe) + " -d 10,20,30,40";
    ASSERT_TRUE(Eventually(
        [&] {
          ola->Client(set);
          return rig.Output(0, 3) == 40;
        },
        30))
        << ola->Log();
    EXPECT_EQ(rig.Output(0, 0), 10);
    EXPECT_EQ(rig.Output(0, 2), 30);
    DumpView atBox;
    EXPECT_TRUE(WaitFor([&] {
      atBox = ReadDump(boxFolder / "reports.txt");
      return atBox.universes[0] == 10 && atBox.universes[1] == 20 && atBox.universes[2] == 30 &&
             atBox.universes[3] == 40;
    })) << "levels at the box: "
        << int{atBox.universes[0]} << " " << int{atBox.universes[1]} << " " << int{atBox.universes[2]} << " "
        << int{atBox.universes[3]};
    EXPECT_TRUE(atBox.wellFormed);
    EXPECT_EQ(atBox.universes[4], 0) << "only the channels OLA sent";
  }
};

}  // namespace tavir::testing
