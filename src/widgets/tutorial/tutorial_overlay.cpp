/*
 * Shows the guided tour over the editor. TutorialOverlayState listens to tutorialProvider's step
 * index and, for each index, builds a TutorialCard for that step and measures the step's target
 * key. SpotlightPainter veils everything but the target, and the card goes beside, below or above
 * the target, or in the centre. A null index hides the overlay and drops the card. A target's box
 * may settle only after layout, so a re-measure runs after the next frame and rebuilds only when
 * the box has moved. Pointer input on the overlay is swallowed, and the card lays out its
 * scrolling Content by hand for its width.
 */
#include "widgets/tutorial/tutorial_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "providers/tutorial_provider.h"
#include "state/provider.h"
#include "theme/theme_data.h"
#include "toolkit/overlay_scroll_bar.h"
#include "toolkit/after_frame.h"
#include "toolkit/text.h"
#include "widgets/tutorial/tutorial_illustrations.h"
#include "widgets/tutorial/tutorial_keys.h"

namespace korvi {
namespace {

enum class Ink { text, muted, primary, onPrimary };

// Maps each ink to a colour of the current theme; the return after the switch covers a value
// outside the four enumerators.
QColor inkColor(Ink ink, const ThemeData& theme) {
  switch (ink) {
    case Ink::text: return theme.colorScheme.onSurface;
    case Ink::muted: return theme.colorScheme.onSurfaceVariant;
    case Ink::primary: return theme.colorScheme.primary;
    case Ink::onPrimary: return theme.colorScheme.onPrimary;
  }
  return theme.colorScheme.onSurface;
}

// `lineHeight`: a multiple of the size, 0 for the font's own line height.
TextStyle sized(double size, int weight = 400, double lineHeight = 0) {
  TextStyle style;
  style.pixelSize = size;
  style.weight = weight;
  style.lineHeight = lineHeight;
  return style;
}

// A text wrapped at spaces in one of the theme's inks; a word wider than the
// line stands on a line of its own.
class CardText : public QWidget {
 public:
  CardText(QString text, TextStyle style, Ink ink, QWidget* parent)
      : QWidget(parent), text_(std::move(text)), style_(style), ink_(ink) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  const QString& text() const { return text_; }
  double lineBoxHeight() const { return lineMetricsFor(style_).height(); }
  double naturalWidth() const { return measureTextWidth(text_, style_); }
  // Rounded up, so a fractional text height never clips the last line.
  int heightFor(double width) const { return static_cast<int>(std::ceil(laidOut(width).height())); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Lays out at the widget's own width, which layoutFor set from the same measurement, so the
    // cached layout is reused.
    laidOut(width()).paint(&p, QPointF(0, 0), inkColor(ink_, ThemeData::of(this)));
  }

 private:
  // Caches one layout for the last width asked, so measuring and painting at the same width share
  // it, while a new width lays out again. The starting width of -1 forces the first call to lay
  // out.
  const LaidOutText& laidOut(double width) const {
    if (!laidOut_ || width != laidOutWidth_) {
      laidOut_.emplace(text_, style_, width, WrapMode::atSpaces);
      laidOutWidth_ = width;
    }
    return *laidOut_;
  }

  QString text_;
  TextStyle style_;
  Ink ink_;
  mutable double laidOutWidth_ = -1;
  mutable std::optional<LaidOutText> laidOut_;
};

// A Material text or filled button: a 40 px pill with a 14 px medium label.
class CardButton : public QAbstractButton {
 public:
  enum class Kind { text, filled };
  static constexpr int kHeight = 40;
  static constexpr int kMinWidth = 64;

  CardButton(const QString& label, Kind kind, Ink labelInk, std::function<void()> onPressed,
             QWidget* parent)
      : QAbstractButton(parent), kind_(kind), labelInk_(labelInk) {
    setText(label);
    // Tab reaches the buttons; a click leaves the keyboard focus with the editor.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The handler is moved into the lambda; an empty one makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
      if (onPressed) onPressed();
    });
    const int padding = kind_ == Kind::filled ? 24 : 12;
    // For example, a 50.3 px label gives 51 + 2 × 24 = 99 for a filled button and 51 + 24 = 75 for
    // a text button; anything under 64 is raised to 64.
    const int width = static_cast<int>(std::ceil(measureTextWidth(label, labelStyle()))) + 2 * padding;
    setFixedSize(std::max(width, kMinWidth), kHeight);
  }

  // The size is fixed in the constructor, so the hint just reports it.
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ThemeData& theme = ThemeData::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(rect());
    const double radius = pill.height() / 2;
    p.setPen(Qt::NoPen);
    if (kind_ == Kind::filled) {
      p.setBrush(theme.colorScheme.primary);
      p.drawRoundedRect(pill, radius, radius);
    }
    const QColor ink = inkColor(labelInk_, theme);
    // A layer in the label's ink: 12 % while pressed, 8 % under the mouse or with focus, none
    // otherwise. It covers the filled pill, or bare background for a text button.
    const double state = isDown() ? 0.12 : (underMouse() || hasFocus()) ? 0.08 : 0;
    if (state > 0) {
      QColor layer = ink;
      layer.setAlphaF(state);
      p.setBrush(layer);
      p.drawRoundedRect(pill, radius, radius);
    }
    TextStyle style = labelStyle();
    style.color = ink;
    const LaidOutText label(text(), style);
    label.paint(&p, QPointF((width() - label.width()) / 2, (height() - label.height()) / 2));
  }

 private:
  static TextStyle labelStyle() { return sized(14, 500); }

  Kind kind_;
  Ink labelInk_;
};

// Mouse, wheel, context menu, tablet, touch and gesture events, but no key or focus events, so the
// keyboard still reaches the card's buttons.
bool isPointerEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}

// Keeps `value` within [low, high]; where that range is empty the upper end wins.
double clampDown(double value, double low, double high) {
  // For example, clampDown(5, 16, 10) gives 10: max yields 16, then min with 10.
  return std::min(std::max(value, low), high);
}

}  // namespace

bool sameRect(const std::optional<QRectF>& a, const std::optional<QRectF>& b) {
  // Two absent rects are equal; one absent and one present are not.
  if (!a || !b) return !a && !b;
  // The edges are compared exactly, so any sub-pixel move counts as a change.
  return a->left() == b->left() && a->top() == b->top() && a->right() == b->right() &&
         a->bottom() == b->bottom();
}

// --- SpotlightPainter ------------------------------------------------------

void SpotlightPainter::paint(QPainter* painter, QSizeF size) const {
  QColor veil = Qt::black;
  veil.setAlphaF(kVeilAlpha);
  const QRectF whole(QPointF(), size);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Without a target the veil covers everything.
  if (!targetRect) {
    painter->fillRect(whole, veil);
    painter->restore();
    return;
  }
  QPainterPath area;
  area.addRect(whole);
  QPainterPath hole;
  hole.addRoundedRect(*targetRect, kHoleRadius, kHoleRadius);
  // The veil is the whole area minus the rounded hole, so the target shows through unveiled.
  painter->fillPath(area.subtracted(hole), veil);
  QColor outline = Qt::white;
  outline.setAlphaF(kOutlineAlpha);
  painter->setPen(QPen(outline, kOutlineWidth));
  painter->setBrush(Qt::NoBrush);
  // The outline traces the hole's edge in translucent white.
  painter->drawPath(hole);
  painter->restore();
}

// --- TutorialCard ----------------------------------------------------------

// What scrolls inside the card, laid out by hand for a width.
class TutorialCard::Content : public QWidget {
 public:
  static constexpr int kPaddingH = 20;
  static constexpr int kPaddingV = 12;  // plus the scroll area's inset of the panel
  static constexpr int kCounterGap = 12;
  static constexpr int kSectionGap = 12;
  static constexpr int kButtonsGap = 16;
  static constexpr int kButtonSpacing = 8;

  Content(const TutorialStep& step, int index, int total, bool isLast,
          std::function<void()> onSkip, std::function<void()> onBack,
          std::function<void()> onNext)
      : title(new CardText(step.title, sized(16, 700), Ink::text, this)),
        counter(new CardText(QStringLiteral("%1/%2").arg(index + 1).arg(total), sized(12),
                             Ink::muted, this)),
        body(new CardText(step.body, sized(13.5, 400, 1.45), Ink::text, this)) {
    // The illustration factory is optional. Its widget becomes a child and ignores the mouse, so
    // it never takes clicks.
    if (step.illustration) {
      illustration = step.illustration();
      illustration->setParent(this);
      illustration->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The last step has no skip button, a back button exists only when a handler is given, and
    // next reads "Fertig" on the last step.
    if (!isLast) {
      skip = new CardButton(QStringLiteral("Überspringen"), CardButton::Kind::text, Ink::muted,
                            std::move(onSkip), this);
    }
    if (onBack) {
      back = new CardButton(QStringLiteral("Zurück"), CardButton::Kind::text, Ink::primary,
                            std::move(onBack), this);
    }
    next = new CardButton(isLast ? QStringLiteral("Fertig") : QStringLiteral("Weiter"),
                          CardButton::Kind::filled, Ink::onPrimary, std::move(onNext), this);
  }

  // The content's height at `width`; with `apply` the parts are also placed.
  int layoutFor(int width, bool apply) {
    // For example, width 360 gives inner 320; widths under 40 give 0 rather than a negative width.
    const int inner = std::max(width - 2 * kPaddingH, 0);
    int y = kPaddingV;

    const int counterWidth = static_cast<int>(std::ceil(counter->naturalWidth()));
    // The title takes what is left after the counter and the 12 px gap; with inner 320 and a 26 px
    // counter that is 282.
    const int titleWidth = std::max(inner - counterWidth - kCounterGap, 0);
    const int titleHeight = title->heightFor(titleWidth);
    const int counterHeight = counter->heightFor(counterWidth);
    if (apply) {
      title->setGeometry(kPaddingH, y, titleWidth, titleHeight);
      // The counter stands level with the title's first line.
      const int counterTop = y + static_cast<int>(std::lround(
                                     (title->lineBoxHeight() - counter->lineBoxHeight()) / 2));
      counter->setGeometry(kPaddingH + inner - counterWidth, counterTop, counterWidth,
                           counterHeight);
    }
    // The row advances by whichever of the title and counter is taller.
    y += std::max(titleHeight, counterHeight) + kSectionGap;

    if (illustration) {
      // Widgets that report height-for-width are asked for the inner width; others give their
      // preferred height. The widget spans the whole inner width, and IllustrationFrame centres
      // its picture within it.
      const int h = illustration->hasHeightForWidth() ? illustration->heightForWidth(inner)
                                                      : illustration->sizeHint().height();
      if (apply) illustration->setGeometry(kPaddingH, y, inner, h);
      y += h + kSectionGap;
    }

    const int bodyHeight = body->heightFor(inner);
    if (apply) body->setGeometry(kPaddingH, y, inner, bodyHeight);
    y += bodyHeight + kButtonsGap;

    // "Überspringen" at the left, the others at the right edge; where they do
    // not fit side by side, "Überspringen" goes on a row of its own below.
    int rightWidth = next->width() + (back ? back->width() + kButtonSpacing : 0);
    // With a 120 px skip button, 120 + 8 + 187 = 315 fits an inner width of 320 in one row; at 300
    // the skip button drops to a second row.
    const bool oneRow = !skip || skip->width() + kButtonSpacing + rightWidth <= inner;
    if (apply) {
      // Next sits flush with the right edge, and back sits to its left with an 8 px gap.
      int x = kPaddingH + inner - next->width();
      next->move(x, y);
      if (back) back->move(x - kButtonSpacing - back->width(), y);
      if (skip) skip->move(kPaddingH, oneRow ? y : y + CardButton::kHeight + kButtonSpacing);
    }
    y += CardButton::kHeight;
    if (!oneRow) y += kButtonSpacing + CardButton::kHeight;
    // The sum is the same with or without apply, so the height that was measured and the layout
    // that is placed always agree.
    return y + kPaddingV;
  }

  CardText* title;
  CardText* counter;
  QWidget* illustration = nullptr;
  CardText* body;
  CardButton* skip = nullptr;
  CardButton* back = nullptr;
  CardButton* next = nullptr;
};

namespace {
constexpr int kScrollInset = 8;  // keeps the scroll bar off the rounded corners

// For example, a panel 20 px high gets an inset of 5; from 32 px up the full 8; negative heights
// give 0.
int scrollInsetFor(int panelHeight) { return std::min(kScrollInset, std::max(panelHeight, 0) / 4); }
}  // namespace

TutorialCard::TutorialCard(const TutorialStep& step, int index, int total, bool isLast,
                           std::function<void()> onSkip, std::function<void()> onBack,
                           std::function<void()> onNext, QWidget* parent)
    : QWidget(parent), step_(step), index_(index), total_(total), isLast_(isLast) {
  setAttribute(Qt::WA_NoSystemBackground);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Both native bars are off; the overlay scroll bar is drawn over the content instead.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not resizable: layoutContent gives the content its own natural height, so the area scrolls
  // when the panel is shorter.
  scroll_->setWidgetResizable(false);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setFocusPolicy(Qt::NoFocus);
  content_ = new Content(step_, index, total, isLast, std::move(onSkip), std::move(onBack),
                         std::move(onNext));
  scroll_->setWidget(content_);
  // The panel shows through; setWidget() turns the content's fill on.
  content_->setAutoFillBackground(false);
  // The editor's thin bar over the content's right margin, as in the palette.
  bar_ = new OverlayScrollBar(scroll_, [](const QWidget* bar) {
    return ThemeData::of(bar).colorScheme.onSurfaceVariant;
  });
  bar_->setObjectName(QStringLiteral("tour-card-scrollbar"));
}

TutorialCard::~TutorialCard() = default;

double TutorialCard::naturalHeight(double width) const {
  const int w = static_cast<int>(std::floor(width));
  // Adds the largest inset scrollInsetFor can give at top and bottom, so a panel of this height
  // shows the whole content without scrolling.
  return content_->layoutFor(w, false) + 2 * kScrollInset;
}

void TutorialCard::setPanelGeometry(const QRect& panel) {
  const int reach = shadowReach(kElevation);
  // The widget grows by shadowReach on every side so the shadow fits; panelGeometry undoes this.
  setGeometry(panel.adjusted(-reach, -reach, reach, reach));
}

QRect TutorialCard::panelGeometry() const {
  const int reach = shadowReach(kElevation);
  return geometry().adjusted(reach, reach, -reach, -reach);
}

QScrollBar* TutorialCard::scrollBar() const { return bar_; }

QAbstractButton* TutorialCard::skipButton() const { return content_->skip; }
QAbstractButton* TutorialCard::backButton() const { return content_->back; }
QAbstractButton* TutorialCard::nextButton() const { return content_->next; }

void TutorialCard::layoutContent() {
  const int reach = shadowReach(kElevation);
  const QRect panel = rect().adjusted(reach, reach, -reach, -reach);
  const int inset = scrollInsetFor(panel.height());
  const QRect area = panel.adjusted(0, inset, 0, -inset);
  scroll_->setGeometry(area);
  // The first pass measures the height at the area width and the content is resized to it; the
  // second pass places the parts at that same width.
  content_->resize(area.width(), content_->layoutFor(area.width(), false));
  content_->layoutFor(content_->width(), true);
  // Moves the overlay bar to the scroll area's new place.
  bar_->placeOver();
}

void TutorialCard::resizeEvent(QResizeEvent*) { layoutContent(); }

void TutorialCard::paintEvent(QPaintEvent*) {
  const ThemeData& theme = ThemeData::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // panelGeometry is in the parent's coordinates; translating by -pos gives the panel in the
  // card's own.
  const QRectF panel(panelGeometry().translated(-pos()));
  paintElevationShadow(&p, panel, kRadius, kElevation);
  p.setPen(Qt::NoPen);
  p.setBrush(theme.colorScheme.surface);
  p.drawRoundedRect(panel, kRadius, kRadius);
}

// --- TutorialOverlayState --------------------------------------------------

TutorialOverlayState::TutorialOverlayState(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope) {
  setObjectName(QStringLiteral("tour-overlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Starts hidden; rebuild shows it once a step is active.
  hide();
  // Any change of the step index, to none included, rebuilds; both values are ignored because
  // rebuild reads the provider itself.
  tour_ = scope_.read(tutorialProvider).listen([this](const std::optional<int>&,
                                                      const std::optional<int>&) { rebuild(); });
  rebuild();
}

// Cancels the subscription so the listener never runs on a destroyed overlay.
TutorialOverlayState::~TutorialOverlayState() { tour_.cancel(); }

std::optional<QRectF> TutorialOverlayState::measure(const GlobalViewKey* key) const {
  if (!key || !key->currentView()) return std::nullopt;
  const std::optional<QRect> box = key->currentBox(this);
  // Empty boxes and a zero-sized overlay count as no target, so the veil covers everything and the
  // card centres.
  if (!box || box->width() <= 0 || box->height() <= 0) return std::nullopt;
  if (width() <= 0 || height() <= 0) return std::nullopt;
  // Grown by kInflate on each side, so the hole leaves a margin around the target.
  return QRectF(*box).adjusted(-kInflate, -kInflate, kInflate, kInflate);
}

void TutorialOverlayState::remeasureAfterFrame(const GlobalViewKey* key) {
  AfterFrame::schedule(
      this,
      [this, key] {
        // The callback may run after the overlay was detached or hidden or after the tour ended;
        // then it does nothing.
        if (!parentWidget() || !isVisible()) return;
        if (!scope_.read(tutorialProvider).state()) return;
        const std::optional<QRectF> next = measure(key);
        // Rebuilds only on a change. rebuild schedules another re-measure, so this check ends the
        // chain once the box is stable.
        if (sameRect(next, targetRect_)) return;
        targetRect_ = next;
        rebuild();
      },
      this);
}

double TutorialOverlayState::cardWidth(double overlayWidth) {
  // The card is as wide as the overlay minus both margins, at most kMaxCardWidth, and 0 when the
  // overlay is narrower than the two margins.
  return std::clamp(overlayWidth - 2 * kMargin, 0.0, kMaxCardWidth);
}

QRectF TutorialOverlayState::positionCard(QSizeF size, const std::optional<QRectF>& target,
                                          const std::function<double(double)>& naturalHeight) {
  const double W = size.width();
  const double H = size.height();
  const double cw = cardWidth(W);
  // Below 52 px the 16 px margins shrink in proportion to the height, so that
  // a very low overlay still shows part of the card (which then scrolls)
  // instead of nothing; from 52 px up the rules hold as they stand.
  const double margin = kMargin * std::clamp(H / kLowOverlayHeight, 0.0, 1.0);
  const double fullHeight = std::max(H - 2 * margin, 0.0);
  const double natural = naturalHeight(cw);
  // The card gets its natural height, capped by the room on offer and never above fullHeight; a
  // shorter card scrolls.
  auto constrained = [&](double limit) { return std::min(natural, std::clamp(limit, 0.0, fullHeight)); };

  if (target) {
    const QRectF& r = *target;
    // First choice: right of the target, when the card fits there with a margin on both sides.
    if (W - r.right() - 2 * kMargin >= cw) {
      const double topMax = std::max((H - kMargin) * 0.45, 0.0);
      // The top follows the target's top but stays between kMargin and 45 % of the height; when
      // that range is empty, the 45 % bound wins.
      const double top = clampDown(r.top(), kMargin, topMax);
      return {r.right() + kMargin, top, cw, constrained(fullHeight)};
    }
    // Aligned with the target's left edge but kept within the margins; the max keeps the range
    // valid when the card plus margins is wider than the overlay.
    const double left = std::clamp(r.left(), kMargin, std::max(kMargin, W - cw - kMargin));
    // Second choice: below, when at least kMinRoomBelow fits; third: above, its bottom kMargin
    // over the target.
    if (H - r.bottom() - 2 * kMargin >= kMinRoomBelow) {
      return {left, r.bottom() + kMargin, cw, constrained(H - r.bottom() - 2 * kMargin)};
    }
    if (r.top() - 2 * kMargin >= kMinRoomBelow) {
      const double height = constrained(r.top() - 2 * kMargin);
      return {left, r.top() - kMargin - height, cw, height};
    }
  }
  // Fallback, and the case without a target: centred both ways.
  const double height = constrained(fullHeight);
  return {(W - cw) / 2, (H - height) / 2, cw, height};
}

void TutorialOverlayState::dropCard() {
  if (!card_) return;
  // A card button may be the one calling: the card goes once its handler is done.
  card_->hide();
  card_->deleteLater();
  // Cleared at once, so the next rebuild makes a new card.
  card_ = nullptr;
}

void TutorialOverlayState::rebuild() {
  const std::optional<int> index = scope_.read(tutorialProvider).state();
  // No active step: clear the target, reset the spotlight, drop the card and hide.
  if (!index) {
    targetRect_.reset();
    setSpotlight(SpotlightPainter());
    dropCard();
    hide();
    return;
  }
  const std::vector<TutorialStep>& steps = tutorialSteps();
  const int total = static_cast<int>(steps.size());
  const int i = *index;
  // The index is clamped only to look up the step; isLast compares the raw index.
  const TutorialStep& step = steps[static_cast<std::size_t>(std::clamp(i, 0, total - 1))];
  const bool isLast = i >= total - 1;

  // The card is kept while the index is unchanged, so resizes and re-measures only move it and
  // keep its scroll position.
  if (!card_ || card_->index() != i) {
    dropCard();
    // Each button gets a closure that reads the notifier at click time and calls the given member
    // on it.
    auto call = [this](void (TutorialNotifier::*operation)()) {
      return [this, operation] { (scope_.read(tutorialProvider).*operation)(); };
    };
    std::function<void()> onBack;
    if (i >= 1) onBack = call(&TutorialNotifier::back);
    // Skip always finishes; next finishes on the last step and advances otherwise; back exists
    // only from the second step on.
    card_ = new TutorialCard(step, i, total, isLast, call(&TutorialNotifier::finish),
                             std::move(onBack),
                             call(isLast ? &TutorialNotifier::finish : &TutorialNotifier::advance),
                             this);
    card_->show();
  }
  if (isHidden()) {
    show();
    // raise puts the overlay above its siblings so it covers the editor.
    raise();
  }

  // Measured now and again after the next frame, since the target may not be laid out yet.
  targetRect_ = measure(step.targetKey);
  remeasureAfterFrame(step.targetKey);
  setSpotlight(SpotlightPainter(targetRect_));
  placeCard();
}

void TutorialOverlayState::setSpotlight(const SpotlightPainter& next) {
  // Repaints only when shouldRepaint reports a difference, so an unchanged spotlight costs
  // nothing.
  if (next.shouldRepaint(spotlight_)) update();
  spotlight_ = next;
}

void TutorialOverlayState::placeCard() {
  if (!card_) return;
  TutorialCard* card = card_;
  cardRect_ = positionCard(QSizeF(size()), targetRect_,
                           [card](double width) { return card->naturalHeight(width); });
  const int left = static_cast<int>(std::lround(cardRect_.left()));
  const int top = static_cast<int>(std::lround(cardRect_.top()));
  // A QRect from two corners is inclusive, so the right and bottom corners are one less than the
  // rounded edges; left 16 with width 360 gives a right corner of 375 and width 360.
  card_->setPanelGeometry(QRect(QPoint(left, top),
                                QPoint(static_cast<int>(std::lround(cardRect_.right())) - 1,
                                       static_cast<int>(std::lround(cardRect_.bottom())) - 1)));
}

bool TutorialOverlayState::event(QEvent* event) {
  // The whole overlay is one tap area that does nothing: the editor below gets
  // no click, drag, hover or wheel, and neither does the lit hole.
  if (isPointerEvent(event->type())) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void TutorialOverlayState::paintEvent(QPaintEvent*) {
  QPainter p(this);
  spotlight_.paint(&p, QSizeF(size()));
}

void TutorialOverlayState::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new size changes the target's box and the room for the card, so rebuild re-measures and
  // re-places; the card itself is kept since the index is the same.
  rebuild();
}

}  // namespace korvi
