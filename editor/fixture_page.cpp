#include "editor/fixture_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui_common/qt_text.h"

namespace tavir {

QColor EditorPageColour() {
  return QColor(255, 240, 230);
}

namespace {

// The count and channel numbers have at most two digits.
constexpr int kNumberFieldWidth = 60;

}  // namespace

CDialog_CHCONFIG::CDialog_CHCONFIG(FixtureEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
  setObjectName(QStringLiteral("fixturePage"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, EditorPageColour());
  setPalette(colours);

  // Kind.
  auto* kindBox = new QGroupBox(QStringLiteral("灯具类型"));
  auto* kindLayout = new QGridLayout(kindBox);
  kindGroup_ = new QButtonGroup(this);
  const struct {
    FixtureKind kind;
    const char* objectName;
    int row;
    int column;
  } radios[] = {{FixtureKind::MovingHead, "kindMovingHead", 0, 0},
                {FixtureKind::EffectLight, "kindEffectLight", 0, 1},
                {FixtureKind::SmokeMachine, "kindSmokeMachine", 1, 0},
                {FixtureKind::DimmerPack, "kindDimmerPack", 1, 1}};
  for (const auto& r : radios) {
    auto* radio = new QRadioButton(QtText(FixtureKindName(r.kind)));
    radio->setObjectName(QString::fromLatin1(r.objectName));
    kindGroup_->addButton(radio, static_cast<int>(r.kind));
    kindLayout->addWidget(radio, r.row, r.column);
    kindRadios_[static_cast<std::size_t>(r.kind)] = radio;
    connect(radio, &QRadioButton::clicked, this, [this, kind = r.kind] {
      editor_.ChooseKind(kind);
      Refresh();
    });
  }

  // Texts and count.
  auto* fixtureBox = new QGroupBox(QStringLiteral("灯具"));
  auto* fixtureForm = new QFormLayout(fixtureBox);
  fixtureForm->addRow(QStringLiteral("厂家名："),
                      MakeField(EditorField::Manufacturer, "manufacturerEdit", false));
  fixtureForm->addRow(QStringLiteral("灯具名："), MakeField(EditorField::Name, "nameEdit", false));
  fixtureForm->addRow(QStringLiteral("灯具图标："), MakeField(EditorField::IconName, "iconNameEdit", false));
  fixtureForm->addRow(QStringLiteral("通道总数："),
                      MakeField(EditorField::ChannelCount, "channelCountEdit", true));
  // The manufacturer and icon name come from files; this editor only shows them.
  Field(EditorField::Manufacturer)->setReadOnly(true);
  Field(EditorField::IconName)->setReadOnly(true);

  // Channel definitions.
  auto* rgbBox = new QGroupBox(QStringLiteral("RGB"));
  auto* rgbForm = new QFormLayout(rgbBox);
  rgbCheck_ = new QCheckBox(QStringLiteral("开RGB"));
  rgbCheck_->setObjectName(QStringLiteral("rgbCheck"));
  connect(rgbCheck_, &QCheckBox::clicked, this, [this](bool on) {
    editor_.SetRgb(on);
    Refresh();
  });
  rgbForm->addRow(rgbCheck_);
  rgbForm->addRow(QStringLiteral("红色通道："), MakeField(EditorField::Red, "redEdit", true));
  rgbForm->addRow(QStringLiteral("绿色通道："), MakeField(EditorField::Green, "greenEdit", true));
  rgbForm->addRow(QStringLiteral("蓝色通道："), MakeField(EditorField::Blue, "blueEdit", true));

  auto* xyBox = new QGroupBox(QStringLiteral("X/Y轴"));
  auto* xyForm = new QFormLayout(xyBox);
  xyForm->addRow(QStringLiteral("X轴通道："), MakeField(EditorField::X, "xEdit", true));
  xyForm->addRow(QStringLiteral("Y轴通道："), MakeField(EditorField::Y, "yEdit", true));
  xyForm->addRow(QStringLiteral("X轴微调通道："), MakeField(EditorField::XFine, "xFineEdit", true));
  xyForm->addRow(QStringLiteral("Y轴微调通道："), MakeField(EditorField::YFine, "yFineEdit", true));

  auto* channelBox = new QGroupBox(QStringLiteral("通道定义"));
  auto* channelLayout = new QHBoxLayout(channelBox);
  channelLayout->addWidget(rgbBox);
  channelLayout->addWidget(xyBox);

  // File commands.
  const auto makeButton = [this](const char* text, const char* objectName,
                                 void (CDialog_CHCONFIG::*command)()) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::fromLatin1(objectName));
    connect(button, &QPushButton::clicked, this, command);
    return button;
  };
  newButton_ = makeButton("新建灯库", "newButton", &CDialog_CHCONFIG::OnNew);
  openButton_ = makeButton("打开灯库", "openButton", &CDialog_CHCONFIG::OnOpen);
  saveButton_ = makeButton("保存灯库", "saveButton", &CDialog_CHCONFIG::OnSave);
  saveAsButton_ = makeButton("另存灯库", "saveAsButton", &CDialog_CHCONFIG::OnSaveAs);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {newButton_, openButton_, saveButton_, saveAsButton_})
    buttons->addWidget(button);

  auto* top = new QHBoxLayout;
  top->addWidget(kindBox);
  top->addWidget(fixtureBox, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(channelBox);
  layout->addStretch(1);
  layout->addLayout(buttons);

  Refresh();
}

QLineEdit* CDialog_CHCONFIG::MakeField(EditorField field, const char* objectName, bool number) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(objectName));
  if (number) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(kNumberFieldWidth);
  }
  // Only the operator's own changes arrive here; the page's own updates are not edits.
  connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
    editor_.EditField(field, Utf8Text(text));
    Refresh();
  });
  fields_[static_cast<std::size_t>(field)] = edit;
  return edit;
}

void CDialog_CHCONFIG::OnNew() {
  editor_.NewLibrary();
  Refresh();
}

void CDialog_CHCONFIG::OnOpen() {
  editor_.OpenLibrary();
  Refresh();
}

void CDialog_CHCONFIG::OnSave() {
  editor_.SaveLibrary();
  Refresh();
}

void CDialog_CHCONFIG::OnSaveAs() {
  editor_.SaveLibraryAs();
  Refresh();
}

void CDialog_CHCONFIG::Refresh() {
  for (std::size_t i = 0; i < kEditorFieldCount; ++i) {
    const auto field = static_cast<EditorField>(i);
    QLineEdit* edit = fields_[i];
    const QString text = QtText(editor_.FieldText(field));
    // Rewriting an unchanged text would move the operator's cursor.
    if (edit->text() != text) {
      const QSignalBlocker quiet(edit);
      edit->setText(text);
    }
    edit->setEnabled(editor_.FieldEnabled(field));
  }
  const QSignalBlocker quietKinds(kindGroup_);
  kindRadios_[static_cast<std::size_t>(editor_.CheckedKind())]->setChecked(true);
  const QSignalBlocker quietRgb(rgbCheck_);
  rgbCheck_->setChecked(editor_.RgbChecked());
}

}  // namespace tavir
