#include "console/ui/timers/timer_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/core/timers/timer_commands.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr const char* kNote = "注：请先点排序再保存！把定时文件复制到SD卡根目录下的“Timer”文件夹里！";
constexpr std::array<const char*, kWeekdayLists> kWeekdayNames = {"星期一", "星期二", "星期三", "星期四",
                                                                  "星期五", "星期六", "星期天"};
constexpr const char* kSceneProgramType = "*.SHW";
constexpr const char* kRecordedProgramType = "*.DRD";
constexpr int kTemporaryButton = CconfigTimer::kListButtons - 1;

struct Column {
  const char* title;
  int width;
};

// The key column stays hidden; the day column only in month-date lists.
std::vector<Column> ColumnsOf(TimerListKind kind) {
  std::vector<Column> columns{{"col", 0}, {"序号", 40}};
  if (kind == TimerListKind::kMonthDate) columns.push_back({"日期(日)", 80});
  columns.insert(columns.end(),
                 {{"时间", 80}, {"控制", 120}, {"程序名或号", 80}, {"文件类型", 70}, {"备注", 400}});
  return columns;
}

QStringList RowTexts(TimerListKind kind, const TimerEntry& entry) {
  QStringList texts{QtText(TimerKeyText(kind, entry)), QString::number(entry.number)};
  if (kind == TimerListKind::kMonthDate) texts << QString::number(entry.day);
  texts << QStringLiteral("%1:%2:%3")
               .arg(entry.hour, 2, 10, QLatin1Char('0'))
               .arg(entry.minute, 2, 10, QLatin1Char('0'))
               .arg(entry.second, 2, 10, QLatin1Char('0'))
        << QtText(TimerCommandText(entry.command))
        << QStringLiteral("%1").arg(entry.program, 3, 10, QLatin1Char('0'))
        << QLatin1String(entry.sceneProgram ? kSceneProgramType : kRecordedProgramType)
        << QtText(entry.remark);
  return texts;
}

}  // namespace

CconfigTimer::CconfigTimer(OperatorPort& port, const std::filesystem::path& workingFolder, QWidget* parent)
    : QDialog(parent), editor_(port, workingFolder) {
  setObjectName(QStringLiteral("CconfigTimer"));
  setWindowTitle(QStringLiteral("定时配置"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildModeAndLists());
  table_ = new QTableWidget(this);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(true);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionsClickable(false);
  table_->setMinimumSize(900, 300);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &CconfigTimer::OnRowClicked);
  layout->addWidget(table_, 1);
  layout->addWidget(BuildEditors());
  layout->addWidget(BuildButtons());
  layout->addWidget(new QLabel(QString::fromUtf8(kNote)));

  editor_.Start();
  Refresh();
}

QWidget* CconfigTimer::BuildModeAndLists() {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  weekdayMode_ = new QRadioButton(QStringLiteral("星期"));
  monthMode_ = new QRadioButton(QStringLiteral("月日期"));
  weekdayMode_->setChecked(true);
  auto* modes = new QButtonGroup(box);
  modes->addButton(weekdayMode_);
  modes->addButton(monthMode_);
  auto switchMode = [this](TimerListKind mode) {
    editor_.SwitchMode(mode);
    // A mode that could not be left (its list failed to save) shows its button again.
    const bool month = editor_.mode() == TimerListKind::kMonthDate;
    if (monthMode_->isChecked() != month) (month ? monthMode_ : weekdayMode_)->setChecked(true);
    Refresh();
  };
  connect(weekdayMode_, &QRadioButton::clicked, this, [switchMode] { switchMode(TimerListKind::kWeekday); });
  connect(monthMode_, &QRadioButton::clicked, this, [switchMode] { switchMode(TimerListKind::kMonthDate); });
  layout->addWidget(weekdayMode_);
  layout->addWidget(monthMode_);

  lists_ = new QButtonGroup(box);
  lists_->setExclusive(true);
  for (int i = 0; i < kListButtons; ++i) {
    auto* button = new QPushButton;
    button->setCheckable(true);
    button->setAutoDefault(false);
    listButtons_[static_cast<std::size_t>(i)] = button;
    lists_->addButton(button, i);
    layout->addWidget(button);
  }
  connect(lists_, &QButtonGroup::idClicked, this, [this](int id) {
    editor_.SwitchList(id == kTemporaryButton ? kTemporaryTimerList : id + 1);
    Refresh();
  });
  layout->addStretch();
  return box;
}

QWidget* CconfigTimer::BuildEditors() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  day_ = new QComboBox;
  for (int day = 1; day <= 31; ++day) day_->addItem(QString::number(day));
  connect(day_, &QComboBox::activated, this, [this](int index) {
    editor_.SetDay(index + 1);
    ShowRows();
  });
  time_ = new QTimeEdit;
  time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  connect(time_, &QTimeEdit::timeChanged, this, [this](QTime time) {
    editor_.SetTime(time.hour(), time.minute(), time.second());
    ShowRows();
  });
  command_ = new QComboBox;
  for (const TimerCommand& command : kTimerCommands) command_->addItem(QtText(command.text), command.code);
  connect(command_, &QComboBox::activated, this, [this](int index) {
    editor_.SetCommand(static_cast<std::uint8_t>(command_->itemData(index).toInt()));
    ShowRows();
  });
  program_ = new QLineEdit;
  program_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), program_));
  connect(program_, &QLineEdit::textEdited, this, [this](const QString& text) {
    editor_.SetProgramText(Utf8Text(text));
    const QString shown = QtText(editor_.fields().programText);
    if (shown != program_->text()) program_->setText(shown);
    ShowRows();
  });
  programUp_ = new QToolButton;
  programUp_->setArrowType(Qt::UpArrow);
  programDown_ = new QToolButton;
  programDown_->setArrowType(Qt::DownArrow);
  for (auto [button, delta] : {std::pair{programUp_, 1}, std::pair{programDown_, -1}}) {
    connect(button, &QToolButton::clicked, this, [this, delta = delta] {
      editor_.StepProgram(delta);
      program_->setText(QtText(editor_.fields().programText));
      ShowRows();
    });
  }
  fileType_ = new QComboBox;
  fileType_->addItems({QLatin1String(kRecordedProgramType), QLatin1String(kSceneProgramType)});
  connect(fileType_, &QComboBox::activated, this, [this](int index) {
    editor_.SetSceneProgram(fileType_->itemText(index) == QLatin1String(kSceneProgramType));
    ShowRows();
  });
  remark_ = new QLineEdit;
  connect(remark_, &QLineEdit::textEdited, this,
          [this](const QString& text) { editor_.SetRemark(Utf8Text(text)); });
  connect(remark_, &QLineEdit::editingFinished, this, [this] {
    editor_.CommitRemark();
    ShowRows();
    ShowFields();
  });

  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(programUp_);
  spin->addWidget(programDown_);
  auto* programRow = new QHBoxLayout;
  programRow->addWidget(program_);
  programRow->addLayout(spin);
  grid->addWidget(new QLabel(QStringLiteral("日期:")), 0, 0);
  grid->addWidget(day_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("时间:")), 0, 2);
  grid->addWidget(time_, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("控制：")), 0, 4);
  grid->addWidget(command_, 0, 5);
  grid->addWidget(new QLabel(QStringLiteral("程序名或号：")), 1, 0);
  grid->addLayout(programRow, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("文件类型：")), 1, 2);
  grid->addWidget(fileType_, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("备注：")), 1, 4);
  grid->addWidget(remark_, 1, 5);
  grid->setColumnStretch(5, 1);
  return box;
}

QWidget* CconfigTimer::BuildButtons() {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  const std::pair<const char*, void (TimerEditor::*)()> buttons[] = {
      {"增加", &TimerEditor::Add},
      {"删除", &TimerEditor::Delete},
      {"删除全部定时", &TimerEditor::Clear},
      {"排序", &TimerEditor::Sort},
      {"保存定时列表", &TimerEditor::Save},
      {"另存定时文件", &TimerEditor::SaveAs},
      {"导入定时文件", &TimerEditor::Import},
  };
  for (const auto& [text, command] : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, command = command] { Run(command); });
    layout->addWidget(button);
  }
  layout->addStretch();
  return box;
}

QPushButton* CconfigTimer::Button(const QString& text) const {
  for (auto* button : findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

void CconfigTimer::Run(void (TimerEditor::*command)()) {
  (editor_.*command)();
  Refresh();
  if (const auto row = editor_.selected()) table_->scrollToItem(table_->item(static_cast<int>(*row), 1));
}

void CconfigTimer::Refresh() {
  ShowColumns();
  ShowRows();
  ShowListButtons();
  ShowFields();
}

void CconfigTimer::ShowColumns() {
  if (columnsShown_ == editor_.mode()) return;
  columnsShown_ = editor_.mode();
  const std::vector<Column> columns = ColumnsOf(editor_.mode());
  const QSignalBlocker blocker(table_);
  table_->clear();
  table_->setColumnCount(static_cast<int>(columns.size()));
  QStringList titles;
  for (const Column& column : columns) titles << QString::fromUtf8(column.title);
  table_->setHorizontalHeaderLabels(titles);
  for (int c = 1; c < static_cast<int>(columns.size()); ++c)
    table_->setColumnWidth(c, columns[static_cast<std::size_t>(c)].width);
  table_->setColumnHidden(0, true);
}

void CconfigTimer::ShowRows() {
  const QSignalBlocker blocker(table_);
  const std::vector<TimerEntry>& entries = editor_.entries();
  table_->setRowCount(static_cast<int>(entries.size()));
  for (std::size_t r = 0; r < entries.size(); ++r) {
    const QStringList texts = RowTexts(editor_.mode(), entries[r]);
    for (int c = 0; c < texts.size(); ++c) {
      QTableWidgetItem* item = table_->item(static_cast<int>(r), c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(static_cast<int>(r), c, item);
      }
      item->setText(texts[c]);
    }
  }
  table_->clearSelection();
  if (const auto row = editor_.selected()) table_->selectRow(static_cast<int>(*row));
}

void CconfigTimer::ShowListButtons() {
  const bool month = editor_.mode() == TimerListKind::kMonthDate;
  for (int i = 0; i < kTemporaryButton; ++i) {
    QPushButton* button = listButtons_[static_cast<std::size_t>(i)];
    button->setText(month ? QStringLiteral("%1月份").arg(i + 1)
                          : (i < kWeekdayLists ? QString::fromUtf8(kWeekdayNames[static_cast<std::size_t>(i)])
                                               : QString()));
    button->setVisible(month || i < kWeekdayLists);
  }
  listButtons_[kTemporaryButton]->setText(QStringLiteral("临时"));
  const int list = editor_.listNumber();
  if (QAbstractButton* current = lists_->button(list == kTemporaryTimerList ? kTemporaryButton : list - 1))
    current->setChecked(true);
}

void CconfigTimer::ShowFields() {
  const TimerEditorFields& fields = editor_.fields();
  const QSignalBlocker dayBlocker(day_);
  const QSignalBlocker timeBlocker(time_);
  day_->setCurrentIndex(fields.day - 1);
  day_->setEnabled(editor_.mode() == TimerListKind::kMonthDate);
  time_->setTime(QTime(fields.hour, fields.minute, fields.second));
  if (const auto index = TimerCommandIndex(fields.command))
    command_->setCurrentIndex(static_cast<int>(*index));
  if (program_->text() != QtText(fields.programText)) program_->setText(QtText(fields.programText));
  fileType_->setCurrentText(QLatin1String(fields.sceneProgram ? kSceneProgramType : kRecordedProgramType));
  if (remark_->text() != QtText(fields.remark)) remark_->setText(QtText(fields.remark));
}

void CconfigTimer::OnRowClicked() {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  editor_.Select(ranges.isEmpty() ? std::nullopt : std::optional<std::size_t>(ranges.first().topRow()));
  ShowFields();
}

}  // namespace tavir
