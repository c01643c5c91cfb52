#include "editor/qxf_mode_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/editor_texts.h"
#include "editor/qxf_catalog.h"
#include "ui_common/qt_text.h"

namespace tavir {

QxfModeDialog::QxfModeDialog(const QxfImport& imported, QWidget* parent)
    : QDialog(parent), imported_(imported) {
  setObjectName(QStringLiteral("qxfModeDialog"));
  setWindowTitle(QtText(kChooseModeCaption));

  auto* title = new QLabel(QtText(imported.manufacturer + " " + imported.model));
  title->setObjectName(QStringLiteral("definitionTitle"));

  modeList_ = new QTreeWidget;
  modeList_->setObjectName(QStringLiteral("modeList"));
  modeList_->setRootIsDecorated(false);
  modeList_->setHeaderLabels({QtText(kModeColumnText), QtText(kModeChannelsColumnText)});
  modeList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (const QxfImportedMode& mode : imported.modes) {
    auto* item = new QTreeWidgetItem(modeList_, {QtText(mode.modeName), QString::number(mode.channelCount)});
    // A mode that cannot be imported stays in the list, greyed, so its reason can be read.
    if (!mode.model) item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
  }

  notes_ = new QPlainTextEdit;
  notes_->setObjectName(QStringLiteral("modeNotes"));
  notes_->setReadOnly(true);

  importButton_ = new QPushButton(QtText(kImportButtonText));
  importButton_->setObjectName(QStringLiteral("importButton"));
  importButton_->setDefault(true);
  auto* cancelButton = new QPushButton(QtText(kCancelButtonText));
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  connect(importButton_, &QPushButton::clicked, this, &QxfModeDialog::Import);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(modeList_, &QTreeWidget::currentItemChanged, this, &QxfModeDialog::ShowCurrentMode);
  connect(modeList_, &QTreeWidget::itemDoubleClicked, this, &QxfModeDialog::Import);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(importButton_);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(modeList_, 2);
  layout->addWidget(new QLabel(QtText(kModeNotesLabel)));
  layout->addWidget(notes_, 1);
  layout->addLayout(buttons);
  resize(460, 360);

  // The first mode that can be imported is current, so one click on "导入" takes it.
  int first = 0;
  while (first < static_cast<int>(imported.modes.size()) &&
         !imported.modes[static_cast<std::size_t>(first)].model)
    ++first;
  modeList_->setCurrentItem(modeList_->topLevelItem(first < modeList_->topLevelItemCount() ? first : 0));
  ShowCurrentMode();
}

void QxfModeDialog::ShowCurrentMode() {
  const int row = modeList_->indexOfTopLevelItem(modeList_->currentItem());
  if (row < 0) {
    notes_->clear();
    importButton_->setEnabled(false);
    return;
  }
  const QxfImportedMode& mode = imported_.modes[static_cast<std::size_t>(row)];
  QStringList lines;
  if (mode.skipped) lines << QtText(QxfSkipText(*mode.skipped, mode.channelCount));
  for (const QxfNote& note : mode.notes) lines << QtText(QxfNoteText(note));
  notes_->setPlainText(lines.join(QLatin1Char('\n')));
  importButton_->setEnabled(mode.model.has_value());
}

void QxfModeDialog::Import() {
  const int row = modeList_->indexOfTopLevelItem(modeList_->currentItem());
  if (row < 0 || !imported_.modes[static_cast<std::size_t>(row)].model) return;
  chosen_ = static_cast<std::size_t>(row);
  accept();
}

}  // namespace tavir
