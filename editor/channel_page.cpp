#include "editor/channel_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidget>

#include "editor/fixture_page.h"
#include "ui_common/qt_text.h"
#include "ui_common/channel_icons.h"

namespace tavir {
namespace {

constexpr int kChooserWidth = 100;
constexpr int kDescriptionWidth = 180;
constexpr int kChannelWidth = 40;
constexpr int kDescriptionColumn = 0;
constexpr int kChannelColumn = 1;

}  // namespace

CDialog_CHName::CDialog_CHName(FixtureEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setObjectName(QStringLiteral("channelPage"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, EditorPageColour());
  setPalette(colours);
  const QSize iconSize(kChannelIconPixels, kChannelIconPixels);

  iconChooser_ = new QTreeWidget;
  iconChooser_->setObjectName(QStringLiteral("iconChooser"));
  iconChooser_->setColumnCount(1);
  iconChooser_->setHeaderLabels({QStringLiteral("图标")});
  iconChooser_->setRootIsDecorated(false);
  iconChooser_->setIconSize(iconSize);
  iconChooser_->setColumnWidth(0, kChooserWidth);
  for (std::size_t code = 0; code < kChannelIconCount; ++code) {
    const auto icon = static_cast<ChannelIcon>(code);
    auto* item = new QTreeWidgetItem(iconChooser_, {QtText(ChannelIconName(icon))});
    item->setIcon(0, ChannelIconImage(icon));
  }
  iconChooser_->setFixedWidth(kChooserWidth + 2 * iconChooser_->frameWidth() + 20);
  connect(iconChooser_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { IconClicked(item); });

  descriptionList_ = new QTableWidget(0, 2);
  descriptionList_->setObjectName(QStringLiteral("descriptionList"));
  descriptionList_->setHorizontalHeaderLabels({QStringLiteral("图标  |   通道描述"), QStringLiteral("通道")});
  descriptionList_->verticalHeader()->hide();
  descriptionList_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  descriptionList_->setColumnWidth(kDescriptionColumn, kDescriptionWidth);
  descriptionList_->setColumnWidth(kChannelColumn, kChannelWidth);
  descriptionList_->setShowGrid(true);
  descriptionList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  descriptionList_->setSelectionMode(QAbstractItemView::SingleSelection);
  // "Click to change": a click on the selected row's description starts editing it.
  descriptionList_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::DoubleClicked);
  descriptionList_->setIconSize(iconSize);
  descriptionList_->verticalHeader()->setDefaultSectionSize(kChannelIconPixels + 4);
  descriptionList_->setFixedWidth(kDescriptionWidth + kChannelWidth + 2 * descriptionList_->frameWidth() +
                                  20);
  connect(descriptionList_, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { DescriptionChanged(item); });

  describeCheck_ = new QCheckBox(QStringLiteral("选择，并设置通道描述"));
  describeCheck_->setObjectName(QStringLiteral("describeWithIconCheck"));
  connect(describeCheck_, &QCheckBox::toggled, this, [this](bool on) { editor_.SetDescribeWithIcon(on); });

  auto* arrow = new QLabel(QStringLiteral("<<-----"));
  arrow->setObjectName(QStringLiteral("arrowLabel"));
  arrow->setAlignment(Qt::AlignCenter);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("图标和 通道描述：")), 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("(单击可修改描述)")), 1, 0);
  layout->addWidget(new QLabel(QStringLiteral("请选择图标：")), 1, 2);
  layout->addWidget(descriptionList_, 2, 0, 2, 1);
  layout->addWidget(arrow, 2, 1);
  layout->addWidget(iconChooser_, 2, 2, 2, 1);
  layout->addWidget(describeCheck_, 4, 0, 1, 3);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(1, 1);
}

void CDialog_CHName::Rebuild() {
  const QSignalBlocker quiet(descriptionList_);
  descriptionList_->setRowCount(0);
  Refresh();
}

void CDialog_CHName::Refresh() {
  const QSignalBlocker quiet(descriptionList_);
  const std::vector<DescriptionRow>& rows = editor_.Rows();
  descriptionList_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    QTableWidgetItem* description = descriptionList_->item(row, kDescriptionColumn);
    if (description == nullptr) {
      description = new QTableWidgetItem;
      descriptionList_->setItem(row, kDescriptionColumn, description);
      auto* channel = new QTableWidgetItem(QString::number(row + 1));
      channel->setFlags(channel->flags() & ~Qt::ItemIsEditable);
      descriptionList_->setItem(row, kChannelColumn, channel);
    }
    description->setText(QtText(rows[i].text));
    description->setIcon(ChannelIconImage(rows[i].icon));
  }
}

std::optional<std::size_t> CDialog_CHName::SelectedRow() const {
  const QModelIndexList selected = descriptionList_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(selected.front().row());
}

void CDialog_CHName::IconClicked(QTreeWidgetItem* item) {
  const int code = iconChooser_->indexOfTopLevelItem(item);
  if (code < 0) return;
  editor_.ChooseIcon(static_cast<ChannelIcon>(code), SelectedRow());
  Refresh();
}

void CDialog_CHName::DescriptionChanged(QTableWidgetItem* item) {
  if (item->column() != kDescriptionColumn) return;
  editor_.EditDescription(static_cast<std::size_t>(item->row()), Utf8Text(item->text()));
}

}  // namespace tavir
