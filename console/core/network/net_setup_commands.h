#pragma once

#include <string>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/network/net_engine.h"
#include "console/core/network/net_settings.h"

namespace tavir {

inline constexpr char kNetRestartNotice[] = "如变更IP或网卡，必须重启软件后 才生效!";
inline constexpr char kNetMessageCaption[] = "TAVIR";
inline constexpr char kIncompleteAddressText[] =
    "广播或接收设备IP不完整，请输入完整的IP地址（如192.168.1.255）！";

// The commands around the network settings dialog: what the menu entry says before the dialog
// opens, and what closing the dialog does.
class NetSetupCommands {
 public:
  NetSetupCommands(NetSettings& settings, NetEngine& engine, ProfileFile& file, OperatorPort& port);

  // Before the dialog shows: the failure message when the network is on but the engine could not
  // open its sockets.
  void BeforeShowing();
  // The dialog is about to close with `addressText` in the address field: a whole address becomes
  // the destination (used after a restart); anything else is refused with a message, and the
  // dialog stays open for it to be corrected.
  bool TakeDestination(const std::string& addressText);
  // The dialog closes: the interval text as typed (outside 20..500 becomes 25), every key of
  // "IPNET" written, the packet count reset, the restart notice. Returns the interval kept.
  int Close(const std::string& intervalText);

 private:
  NetSettings& settings_;
  NetEngine& engine_;
  ProfileFile& file_;
  OperatorPort& port_;
};

// The interval typed into the dialog: its leading decimal number (0 without one), then the 20..500
// rule.
int ParseSendInterval(const std::string& text);

}  // namespace tavir
