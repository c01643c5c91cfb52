#include "console/ui/main/window_scroller.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

#include "console/ui/widgets/scroll_action.h"

namespace tavir {

int NextWindowScrollPosition(int current, int action, int dragged) {
  const std::optional<ScrollCode> code = ScrollCodeOfAction(action);
  if (!code) return std::clamp(current, 0, WindowScroller::kMaximum);
  return NextScrollPosition(current, *code, dragged, WindowScroller::kMaximum);
}

WindowScroller::WindowScroller(QWidget* contents, QWidget* parent)
    : QWidget(parent), viewport_(new QWidget(this)), contents_(contents) {
  contents_->setParent(viewport_);
  // The contents' layout asks their parent for room when what they need changes.
  viewport_->installEventFilter(this);
  vertical_ = MakeBar(Qt::Vertical);
  horizontal_ = MakeBar(Qt::Horizontal);
  PlaceContents();
}

QScrollBar* WindowScroller::MakeBar(Qt::Orientation orientation) {
  auto* bar = new QScrollBar(orientation, this);
  bar->setObjectName(orientation == Qt::Vertical ? QStringLiteral("windowVerticalBar")
                                                 : QStringLiteral("windowHorizontalBar"));
  bar->setRange(0, kMaximum);
  bar->setPageStep(kPage);
  bar->setSingleStep(1);
  bar->hide();
  connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { OnAction(bar, action); });
  connect(bar, &QAbstractSlider::valueChanged, this, &WindowScroller::PlaceContents);
  return bar;
}

void WindowScroller::OnAction(QScrollBar* bar, int action) {
  // Qt has already moved the slider position by its own page step (the thumb's size here);
  // the value applied after this signal is the one set now.
  bar->setSliderPosition(NextWindowScrollPosition(bar->value(), action, bar->sliderPosition()));
}

void WindowScroller::EnableScrollBars() {
  scrollBarsEnabled_ = true;
  vertical_->show();
  horizontal_->show();
  PlaceContents();
}

QSize WindowScroller::sizeHint() const {
  return contents_->sizeHint();
}

// The frame may be dragged smaller than the contents.
QSize WindowScroller::minimumSizeHint() const {
  return {0, 0};
}

void WindowScroller::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceContents();
}

bool WindowScroller::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_ && event->type() == QEvent::LayoutRequest) PlaceContents();
  return QWidget::eventFilter(watched, event);
}

void WindowScroller::PlaceContents() {
  const int barWidth = scrollBarsEnabled_ ? vertical_->sizeHint().width() : 0;
  const int barHeight = scrollBarsEnabled_ ? horizontal_->sizeHint().height() : 0;
  const QRect view(0, 0, std::max(0, width() - barWidth), std::max(0, height() - barHeight));
  viewport_->setGeometry(view);
  if (scrollBarsEnabled_) {
    vertical_->setGeometry(view.width(), 0, barWidth, view.height());
    horizontal_->setGeometry(0, view.height(), view.width(), barHeight);
  }
  const QSize size = view.size().expandedTo(contents_->minimumSizeHint());
  const int x = scrollBarsEnabled_ ? horizontal_->value() * kPixelsPerUnit : 0;
  const int y = scrollBarsEnabled_ ? vertical_->value() * kPixelsPerUnit : 0;
  contents_->setGeometry(QRect(QPoint(-x, -y), size));
}

}  // namespace tavir
