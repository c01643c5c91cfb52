// fixwright: the fixture library editor.

#include "editor/fixwright_app.h"

int main(int argc, char** argv) {
  tavir::CFixwrightApp app;
  return app.Run(argc, argv);
}
