#include "ui_common/qt_operator_port.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace tavir {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdString());
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
  // Windows filters alternate description and pattern, separated by '|'.
  const QStringList parts = Q(filter).split('|');
  QStringList descriptions;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) continue;
    // Windows separates the patterns in a description with ';', Qt with blanks.
    QString description = parts[i];
    const qsizetype open = description.lastIndexOf('(');
    if (open >= 0) description.replace(open, description.size() - open, description.mid(open).replace(';', ' '));
    descriptions << description;
  }
  return descriptions.join(";;");
}

QString QtSaveDialogStart(const FileDialogRequest& request) {
  if (request.proposedName.empty()) return Q(request.startFolder.string());
  return Q((request.startFolder / request.proposedName).string());
}

// The button texts are set here rather than left to Qt's translations, so the boxes read in
// Chinese even where Qt's translation files are missing.
void QtOperatorPort::Message(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok, parent_);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
}

bool QtOperatorPort::Ask(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No, parent_);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtOperatorPort::ChooseOpenFile(const FileDialogRequest& request) {
  const QString file = QFileDialog::getOpenFileName(
      parent_, Q(request.title), Q(request.startFolder.string()), QtFileFilter(request.filter));
  if (file.isEmpty()) return std::nullopt;
  return PathOf(file);
}

std::optional<std::filesystem::path> QtOperatorPort::ChooseSaveFile(const FileDialogRequest& request) {
  QFileDialog::Options options;
  if (!request.askBeforeOverwrite) options |= QFileDialog::DontConfirmOverwrite;
  const QString file = QFileDialog::getSaveFileName(parent_, Q(request.title), QtSaveDialogStart(request),
                                                    QtFileFilter(request.filter), nullptr, options);
  if (file.isEmpty()) return std::nullopt;
  return PathOf(file);
}

int QtOperatorPort::ChooseSaveUniverses(int initial) {
  QDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("设置保的DMX域数"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("保存多少个DMX域？")));
  auto* count = new QComboBox;
  count->addItems({QStringLiteral("1"), QStringLiteral("2")});
  count->setCurrentIndex(initial == 1 ? 0 : 1);
  layout->addWidget(count);
  layout->addWidget(new QLabel(QStringLiteral("1,512通道的盒子请选1个域\n2,1024通道的盒子请选2个DMX域")));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
  // Closing the box any way keeps the count chosen so far, as the original dialog does.
  return count->currentIndex() + 1;
}

}  // namespace tavir
