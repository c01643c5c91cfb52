#include "console/ui/spreadsheet/edit_table_grid_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tavir {
namespace {

constexpr const char* kNote =
    "注：1,选择表头右击--》可以复制粘贴 "
    "场景和灯具通道组。2,使能表格编辑可双击编辑单元格！3,使能推杆修改场景，也可编辑表格！";

}  // namespace

EditTableGridDialog::EditTableGridDialog(BatchSceneEdit& edit, QWidget* parent)
    : QDialog(parent), edit_(edit) {
  setWindowTitle(QStringLiteral("批量编辑 场景列表"));
  const BatchEditFields opening = edit_.OpeningFields();
  channel_ = NumberEdit(3, opening.channel);
  level_ = NumberEdit(3, opening.level);
  startScene_ = NumberEdit(4, opening.startScene);
  endScene_ = NumberEdit(4, opening.endScene);
  channel_->setObjectName(QStringLiteral("channelEdit"));
  level_->setObjectName(QStringLiteral("levelEdit"));
  startScene_->setObjectName(QStringLiteral("startSceneEdit"));
  endScene_->setObjectName(QStringLiteral("endSceneEdit"));
  apply_ = new QPushButton(QStringLiteral("修改 列通道"));
  // Enter in a field must not press it before the field is corrected.
  apply_->setAutoDefault(false);
  connect(apply_, &QPushButton::clicked, this, [this] { edit_.Apply(Fields()); });

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("选择通道")), 0, 0);
  layout->addWidget(channel_, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("通道值")), 0, 2);
  layout->addWidget(level_, 0, 3);
  layout->addWidget(new QLabel(QStringLiteral("开始场景号：")), 1, 0);
  layout->addWidget(startScene_, 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("结束场景号：")), 1, 2);
  layout->addWidget(endScene_, 1, 3);
  layout->addWidget(apply_, 2, 0, 1, 4);
  auto* note = new QLabel(QString::fromUtf8(kNote));
  note->setWordWrap(true);
  layout->addWidget(note, 3, 0, 1, 4);
}

QLineEdit* EditTableGridDialog::NumberEdit(int digits, int value) {
  auto* field = new QLineEdit(QString::number(value));
  field->setMaxLength(digits);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  field->installEventFilter(this);
  return field;
}

bool EditTableGridDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    for (QLineEdit* field : {channel_, level_, startScene_, endScene_}) {
      if (watched == field) Correct(field);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void EditTableGridDialog::Correct(QLineEdit* field) {
  const int typed = field->text().toInt();  // an empty field reads 0
  int corrected = typed;
  if (field == channel_) corrected = BatchSceneEdit::CorrectedChannel(typed);
  if (field == level_) corrected = BatchSceneEdit::CorrectedLevel(typed);
  if (field == startScene_) corrected = edit_.CorrectedStartScene(typed);
  if (field == endScene_) corrected = edit_.CorrectedEndScene(typed);
  field->setText(QString::number(corrected));
}

BatchEditFields EditTableGridDialog::Fields() const {
  return BatchEditFields{channel_->text().toInt(), level_->text().toInt(), startScene_->text().toInt(),
                         endScene_->text().toInt()};
}

void EditTableGridDialog::done(int result) {
  edit_.Close();
  QDialog::done(result);
}

}  // namespace tavir
