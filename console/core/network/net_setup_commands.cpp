#include "console/core/network/net_setup_commands.h"

#include <charconv>

namespace tavir {

int ParseSendInterval(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  return SendIntervalOrDefault(error == std::errc() ? value : 0);
}

NetSetupCommands::NetSetupCommands(NetSettings& settings, NetEngine& engine, ProfileFile& file,
                                   OperatorPort& port)
    : settings_(settings), engine_(engine), file_(file), port_(port) {}

void NetSetupCommands::BeforeShowing() {
  if (settings_.enabled.load() && engine_.openFailed()) {
    port_.Message(kNetOpenFailedText + engine_.openError(), kNetMessageCaption);
  }
}

bool NetSetupCommands::TakeDestination(const std::string& addressText) {
  const auto address = ParseDottedAddress(addressText);
  if (!address) {
    port_.Message(kIncompleteAddressText, kNetMessageCaption);
    return false;
  }
  settings_.destination = *address;
  return true;
}

int NetSetupCommands::Close(const std::string& intervalText) {
  const int interval = ParseSendInterval(intervalText);
  settings_.sendInterval = interval;
  // Like the other settings writes, a file that cannot be written is not reported here.
  (void)SaveNetSettings(settings_, file_);
  engine_.counters().receivedArtDmxCount = 0;
  port_.Message(kNetRestartNotice, kNetMessageCaption);
  return interval;
}

}  // namespace tavir
