#pragma once

#include <QWidget>
#include <array>

#include "editor/fixture_editor.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavir {

// The page "灯库配置": the fixture's kind, texts, channel count and channel numbers, and the four
// file buttons. A view over FixtureEditor: every operator action goes to the editor, then the
// page shows the editor's state again.
class CDialog_CHCONFIG : public QWidget {
  Q_OBJECT

 public:
  CDialog_CHCONFIG(FixtureEditor& editor, QWidget* parent = nullptr);

  // Shows the editor's state: texts, radios, check box, which fields are enabled.
  void Refresh();

  QLineEdit* Field(EditorField field) const { return fields_[static_cast<std::size_t>(field)]; }
  QRadioButton* KindRadio(FixtureKind kind) const { return kindRadios_[static_cast<std::size_t>(kind)]; }
  QCheckBox* RgbCheck() const { return rgbCheck_; }
  QPushButton* NewButton() const { return newButton_; }
  QPushButton* OpenButton() const { return openButton_; }
  QPushButton* SaveButton() const { return saveButton_; }
  QPushButton* SaveAsButton() const { return saveAsButton_; }

 private:
  void OnNew();
  void OnOpen();
  void OnSave();
  void OnSaveAs();
  QLineEdit* MakeField(EditorField field, const char* objectName, bool number);

  FixtureEditor& editor_;
  std::array<QLineEdit*, kEditorFieldCount> fields_{};
  std::array<QRadioButton*, kFixtureKindCount> kindRadios_{};
  QButtonGroup* kindGroup_ = nullptr;
  QCheckBox* rgbCheck_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* saveAsButton_ = nullptr;
};

// The pages' background colour.
QColor EditorPageColour();

}  // namespace tavir
