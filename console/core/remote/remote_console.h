#pragma once

#include <string>
#include <vector>

#include "console/core/remote/remote_action.h"
#include "console/core/remote/remote_state.h"

namespace tavir {

// The console as the remote servers see it. Implemented by whoever owns the console (the window,
// or the unattended player): Run hands the action to the owner's thread the way the control socket
// does and waits, bounded, for its reply. Every member is callable from any server thread.
class RemoteConsole {
 public:
  virtual ~RemoteConsole() = default;
  virtual RemoteReply Run(const RemoteAction& action) = 0;
  virtual RemoteState State() const = 0;
  // Program names in "TR-Chases/" (file names with extension, sorted); the only names kOpenProgram takes.
  virtual std::vector<std::string> ProgramNames() const = 0;
  // The show list's rows as the window lists them.
  virtual std::vector<std::string> ShowListRows() const = 0;
};

}  // namespace tavir
