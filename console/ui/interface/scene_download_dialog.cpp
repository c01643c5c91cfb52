#include "console/ui/interface/scene_download_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui_common/qt_text.h"

namespace tavir {
namespace {

QComboBox* ListOf(const std::vector<std::string>& items) {
  auto* list = new QComboBox;
  for (const std::string& item : items) list->addItem(QtText(item));
  return list;
}

}  // namespace

SceneDownloadDialog::SceneDownloadDialog(SceneDownload& download, QWidget* parent)
    : QDialog(parent), download_(download) {
  setWindowTitle(QStringLiteral("下载场景"));
  auto* layout = new QVBoxLayout(this);

  auto* modeBox = new QGroupBox;
  auto* modeLayout = new QVBoxLayout(modeBox);
  struct ModeRadio {
    StoredSceneMode mode;
    const char* text;
  };
  for (const ModeRadio radio : {ModeRadio{StoredSceneMode::Loop, "循环渐亮停留渐黑"},
                                ModeRadio{StoredSceneMode::FadeIn, "渐亮场景"},
                                ModeRadio{StoredSceneMode::Static, "静态场景"}}) {
    auto* button = new QRadioButton(QtText(radio.text));
    connect(button, &QRadioButton::clicked, this, [this, mode = radio.mode] { download_.SetMode(mode); });
    modes_[static_cast<std::size_t>(radio.mode)] = button;
    modeLayout->addWidget(button);
  }
  layout->addWidget(modeBox);

  auto* times = new QFormLayout;
  hold_ = ListOf(SceneDownload::HoldItems());
  fade_ = ListOf(SceneDownload::FadeItems());
  connect(hold_, &QComboBox::currentIndexChanged, this, [this](int index) { download_.SelectHoldItem(index); });
  connect(fade_, &QComboBox::currentIndexChanged, this, [this](int index) { download_.SelectFadeItem(index); });
  times->addRow(QStringLiteral("停留时间(秒)："), hold_);
  times->addRow(QStringLiteral("渐变时间(秒)："), fade_);
  layout->addLayout(times);

  downloadButton_ = new QPushButton(QStringLiteral("下载场景"));
  downloadButton_->setAutoDefault(false);
  connect(downloadButton_, &QPushButton::clicked, this, [this] { download_.DownloadCommand(); });
  layout->addWidget(downloadButton_);
}

void SceneDownloadDialog::ShowOpened() {
  modeRadio(download_.mode())->setChecked(true);
  hold_->setCurrentIndex(SceneDownload::kOpeningHoldItem);
  fade_->setCurrentIndex(SceneDownload::kOpeningFadeItem);
  exec();
}

}  // namespace tavir
