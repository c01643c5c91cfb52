#pragma once

#include "common/operator_port.h"
#include "console/core/console.h"

class QWidget;

namespace tavir {

// "Art-Net/TAVIR-Net网络设置": the failure message when the engine runs without its sockets,
// then the settings dialog, modal.
void ShowNetSettings(Console& console, QWidget* parent);

// "sACN设置": the sACN settings with the engine's live list of sources, modal.
void ShowSacnSettings(Console& console, OperatorPort& port, QWidget* parent);

// "OLA输出设置": the OLA output's and input's dialog, modal.
void ShowOlaSettings(Console& console, OperatorPort& port, QWidget* parent);

// The network engine's start-up failure reaches the operator on `window`'s thread: the engine
// reports it from its own thread.
void RouteNetFailuresTo(Console& console, OperatorPort& port, QWidget* window);

}  // namespace tavir
