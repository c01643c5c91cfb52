#include "console/ui/network/net_menu.h"

#include <QMetaObject>
#include <QWidget>

#include "console/ui/network/net_settings_dialog.h"
#include "console/ui/network/ola_output_dialog.h"
#include "console/ui/network/sacn_settings_dialog.h"

namespace tavir {

void ShowNetSettings(Console& console, QWidget* parent) {
  console.netSetup().BeforeShowing();
  CDialogNetSet dialog(console.netSettings(), console.netEngine(), console.netSetup(), parent);
  dialog.exec();
}

void ShowSacnSettings(Console& console, OperatorPort& port, QWidget* parent) {
  NetEngine& engine = console.netEngine();
  const NetSettings& settings = console.netSettings();
  SacnSettingsDialog dialog(
      engine, [&engine, &settings] { return SacnLiveStateOf(engine, settings); }, console.settings(), port,
      parent);
  dialog.exec();
}

void ShowOlaSettings(Console& console, OperatorPort& port, QWidget* parent) {
  OlaOutputDialog dialog(console.olaSettings(), console.olaOutput(), console.olaInput(), console.settings(),
                         port, parent);
  dialog.exec();
}

void RouteNetFailuresTo(Console& console, OperatorPort& port, QWidget* window) {
  // The console stops the engine before the window goes, so the window outlives every call.
  console.netEngine().SetOpenFailedHook([window, &port](const std::string& text) {
    QMetaObject::invokeMethod(
        window, [&port, text] { port.Message(text, kNetMessageCaption); }, Qt::QueuedConnection);
  });
}

}  // namespace tavir
