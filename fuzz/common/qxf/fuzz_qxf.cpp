// Fuzzes the import of QLC+ fixture definitions (".qxf"): the XML parse with its limits and the
// mapping to library models. Beyond "no crash, no hang, no huge allocation" it checks that every
// model it makes is one the library file holds: at most 40 channels, channel fields inside the
// model, known icon codes, a file title without path separators, and bytes that read back equal.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/fixture_library_file.h"
#include "common/qxf/qxf_import.h"
#include "common/qxf/qxf_library_files.h"

using namespace tavir;

namespace {

void CheckModel(const QxfImport& imported, const QxfImportedMode& mode) {
  const FixtureType& model = *mode.model;
  if (model.channelCount == 0 || model.channelCount > kFixtureMaxChannels) std::abort();
  for (std::uint8_t channel : {model.redChannel, model.greenChannel, model.blueChannel, model.xChannel,
                               model.yChannel, model.xFineChannel, model.yFineChannel}) {
    if (channel == 0 || channel > model.channelCount) std::abort();
  }
  for (ChannelIcon icon : model.channelIcons) {
    if (static_cast<std::size_t>(icon) >= kChannelIconCount) std::abort();
  }
  Result<FixtureType> again = DecodeFixtureLibrary(EncodeFixtureLibrary(model));
  if (!again.ok() || !(again.value() == model)) std::abort();
  const std::string title = QxfModelFileTitle(imported.manufacturer, imported.model, mode.modeName);
  if (title.empty() || title.find('/') != std::string::npos || title.front() == '.') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<QxfImport> imported = ImportQxf(std::span<const std::uint8_t>(data, size));
  if (!imported.ok()) {
    if (imported.error().message.empty()) std::abort();
    return 0;
  }
  for (const QxfImportedMode& mode : imported.value().modes) {
    if (mode.model.has_value() == mode.skipped.has_value()) std::abort();
    if (mode.model) CheckModel(imported.value(), mode);
  }
  return 0;
}
