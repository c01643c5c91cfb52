#include "editor/fixwright_app.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <filesystem>
#include <system_error>

#include "editor/about_dialog.h"
#include "editor/editor_texts.h"
#include "editor/fixwright_dlg.h"
#include "ui_common/qt_text.h"

namespace tavir {

int CFixwrightApp::Run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QtText(kEditorProgramName));
  QApplication::setWindowIcon(FixwrightIcon());
  // The program speaks Chinese whatever the machine's locale; Qt's own dialogs should too. A
  // missing translation file only leaves their buttons in English.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  QFont font = QApplication::font();
  font.setFamilies({font.family(), QStringLiteral("Noto Sans CJK SC")});
  QApplication::setFont(font);

  std::error_code ec;
  std::filesystem::path workingFolder = std::filesystem::current_path(ec);
  if (ec) workingFolder = ".";
  CFixwrightDlg window(workingFolder);
  // `fixwright FILE.trt`, as the file manager starts it for a fixture library.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() >= 2)
    window.OpenLibraryFile(std::filesystem::absolute(arguments[1].toStdString(), ec));
  window.exec();
  return 0;
}

}  // namespace tavir
