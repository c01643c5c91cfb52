#pragma once

namespace tavir {

// The program: sets up the application (Chinese texts in Qt's own dialogs, the program icon, a
// font that has the Chinese characters) and runs the main window until it is closed.
class CFixwrightApp {
 public:
  int Run(int argc, char** argv);
};

}  // namespace tavir
