/*
 * Turns mouse presses, moves and releases into tap, secondary-tap, long-press and drag callbacks,
 * and shares each scene press among a chain of recognisers. Process-wide tables map items and
 * scenes to recognisers. pressIn builds the chain from the receiving item's ancestors and the
 * scene's recogniser. Then move, release and the long-press timer each hand a gesture to the
 * innermost chain member that has a callback for it. A global list holds every recogniser whose
 * phase is not idle, and the static tickLongPresses and claimTaps walk it; weak pointers to each
 * recogniser's alive_ token let a chain survive members destroyed by a callback.
 */
#include "toolkit/gesture_recognizer.h"

#include "toolkit/animation.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace korvi {
namespace {

// The tracker filter writes this and lastPointerKind reads it; it stays mouse until the first
// pointer event after a filter is installed.
PointerKind lastKind = PointerKind::mouse;

// Remembers the device of every pointer event the application delivers.
class PointerKindTracker : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->isPointerEvent()) lastKind = pointerKindOf(static_cast<QPointerEvent*>(event));
    return false;
  }
};

// Installs a single application-wide filter when the first recogniser is built. If no application
// exists yet, it returns without setting the static, so a later construction tries again;
// parenting the filter to the application ties its lifetime to it.
void ensureTracker() {
  static PointerKindTracker* tracker = nullptr;
  if (tracker || !QCoreApplication::instance()) return;
  tracker = new PointerKindTracker;
  tracker->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(tracker);
}

// Filled by attach, where only the first recogniser attached to an item takes the key. The
// destructor erases an entry only while it still points at that recogniser.
QHash<const QGraphicsItem*, GestureRecognizer*>& itemRecognizers() {
  static QHash<const QGraphicsItem*, GestureRecognizer*> table;
  return table;
}

// Unlike the item table, setSceneRecognizer overwrites an existing key here.
QHash<const QGraphicsScene*, GestureRecognizer*>& sceneRecognizers() {
  static QHash<const QGraphicsScene*, GestureRecognizer*> table;
  return table;
}

// The recognisers tracking a pointer now.
std::vector<GestureRecognizer*>& tracking() {
  // Kept in step by setPhase and the destructor, so each recogniser appears at most once.
  static std::vector<GestureRecognizer*> list;
  return list;
}

// Bumped on each drag start and each fired long press and never reset, so callers compare two
// readings.
int& claims() {
  static int count = 0;
  return count;
}

// The item's own scene comes first; otherwise it takes the scene of the QGraphicsView whose
// viewport delivered the event, and nullptr without one.
QGraphicsScene* sceneOf(const QGraphicsSceneMouseEvent* event, const QGraphicsItem* item) {
  if (item && item->scene()) return item->scene();
  QWidget* viewport = event->widget();
  auto* view = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
  return view ? view->scene() : nullptr;
}

// By value: the callback may destroy the recogniser that holds it.
template <typename Details>
void call(std::function<void(const Details&)> callback, const Details& details) {
  if (callback) callback(details);
}

}  // namespace

// Pen and eraser pointers count as stylus whatever the device type; a null device counts as mouse,
// and unlisted device types fall through to mouse.
PointerKind pointerKindOf(const QPointerEvent* event) {
  const QPointingDevice* device = event->pointingDevice();
  if (!device) return PointerKind::mouse;
  if (device->pointerType() == QPointingDevice::PointerType::Pen ||
      device->pointerType() == QPointingDevice::PointerType::Eraser) {
    return PointerKind::stylus;
  }
  switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen: return PointerKind::touch;
    case QInputDevice::DeviceType::TouchPad: return PointerKind::trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::Puck: return PointerKind::stylus;
    default: return PointerKind::mouse;
  }
}

PointerKind lastPointerKind() { return lastKind; }

// Maps the scene position through the view's transform into the viewport, then up to its top-level
// window; without a view it falls back to the screen position.
QPointF windowPositionOf(const QGraphicsSceneMouseEvent* event) {
  QWidget* viewport = event->widget();
  auto* view = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
  if (!view) return QPointF(event->screenPos());
  const QPointF inViewport = view->viewportTransform().map(event->scenePos());
  return viewport->mapTo(viewport->window(), inViewport);
}

// Touch and stylus use the fixed 18-pixel slop; mouse and trackpad use the platform's start-drag
// distance.
double GestureRecognizer::dragSlop(PointerKind kind) {
  if (kind == PointerKind::touch || kind == PointerKind::stylus) return kTapSlop;
  return QGuiApplication::styleHints()->startDragDistance();
}

// The timer is single-shot: checkLongPress re-arms it itself when it fires before the press is
// due.
GestureRecognizer::GestureRecognizer() {
  ensureTracker();
  longPressTimer_.setSingleShot(true);
  QObject::connect(&longPressTimer_, &QTimer::timeout, [this] { checkLongPress(); });
}

GestureRecognizer::~GestureRecognizer() {
  // Only the entries this recogniser made, by key: a scan of the tables would make
  // dropping the views of a large document cost the square of its size.
  for (const QGraphicsItem* item : entries_.items) {
    const auto it = itemRecognizers().constFind(item);
    if (it != itemRecognizers().cend() && it.value() == this) itemRecognizers().erase(it);
  }
  for (const QGraphicsScene* scene : entries_.scenes) {
    const auto it = sceneRecognizers().constFind(scene);
    if (it != sceneRecognizers().cend() && it.value() == this) sceneRecognizers().erase(it);
  }
  // Dropped from the tracking list so that tickLongPresses and claimTaps never reach a destroyed
  // recogniser.
  std::erase(tracking(), this);
}

// item_ is always replaced, but the table entry stays with the first recogniser of the item, so a
// second one maps positions into the item without being the ancestor that inner items share
// presses with.
void GestureRecognizer::attach(QGraphicsItem* item) {
  item_ = item;
  if (!itemRecognizers().contains(item)) {
    itemRecognizers().insert(item, this);
    entries_.items.push_back(item);
  }
}

// The scene goes into the recogniser's own entries so that its destructor removes it; a previous
// owner's entry is overwritten, and that owner's destructor then leaves it alone because the value
// no longer matches.
void GestureRecognizer::setSceneRecognizer(QGraphicsScene* scene, GestureRecognizer* recognizer,
                                           std::function<QPointF(QPointF)> toLocal) {
  sceneRecognizers().insert(scene, recognizer);
  recognizer->entries_.scenes.push_back(scene);
  recognizer->sceneToLocal_ = std::move(toLocal);
}

bool GestureRecognizer::has(Role role) const {
  switch (role) {
    case Role::tap: return static_cast<bool>(onTap);
    case Role::secondaryTap: return static_cast<bool>(onSecondaryTap);
    case Role::longPress: return static_cast<bool>(onLongPress);
    // Drag counts as wanted when any one of the three drag callbacks is set.
    case Role::drag: return onDragStart || onDragUpdate || onDragEnd;
  }
  return false;
}

bool GestureRecognizer::wantsPrimary() const {
  return has(Role::tap) || has(Role::longPress) || has(Role::drag);
}

// Horizontal needs strictly more x than y: a movement of (11, 10) suits, while (10, 10) does not.
bool GestureRecognizer::suits(QPointF movement) const {
  return dragAxis == DragAxis::any || std::abs(movement.x()) > std::abs(movement.y());
}

// Chain order is this recogniser, then the ancestors from the innermost outward, then the scene's
// recogniser. The receiver itself is not looked up, since this recogniser stands for it. Ancestors
// without a recogniser, or whose item does not accept the button, are skipped, as are duplicates.
void GestureRecognizer::buildChain(QGraphicsItem* receiver, QGraphicsScene* scene,
                                   Qt::MouseButton button) {
  chain_.clear();
  chain_.push_back({this, alive_});
  const auto add = [this](GestureRecognizer* r) {
    if (!r || std::any_of(chain_.begin(), chain_.end(),
                          [r](const Member& m) { return m.recognizer == r; })) {
      return;
    }
    chain_.push_back({r, r->alive_});
  };
  for (QGraphicsItem* p = receiver ? receiver->parentItem() : nullptr; p; p = p->parentItem()) {
    if (p->acceptedMouseButtons() & button) add(itemRecognizers().value(p, nullptr));
  }
  if (scene) add(sceneRecognizers().value(scene, nullptr));
}

bool GestureRecognizer::chainWants(Role role) const { return ownerFor(role) != nullptr; }

// With an empty chain, as after press() or a widget event, only this recogniser counts. Members
// whose alive_ has expired were destroyed by an earlier callback and are skipped.
GestureRecognizer* GestureRecognizer::ownerFor(Role role) const {
  if (chain_.empty()) return has(role) ? const_cast<GestureRecognizer*>(this) : nullptr;
  for (const Member& m : chain_) {
    if (!m.alive.expired() && m.recognizer->has(role)) return m.recognizer;
  }
  return nullptr;
}

// A member must also suit the movement. For example, an inner horizontal-only handle passes a (3,
// 20) movement on to an outer drag of any axis.
GestureRecognizer* GestureRecognizer::dragOwnerFor(QPointF movement) const {
  if (chain_.empty()) {
    return has(Role::drag) && suits(movement) ? const_cast<GestureRecognizer*>(this) : nullptr;
  }
  for (const Member& m : chain_) {
    if (!m.alive.expired() && m.recognizer->has(Role::drag) && m.recognizer->suits(movement)) {
      return m.recognizer;
    }
  }
  return nullptr;
}

// Only the position changes: it is rebuilt from the scene position in the owner's item, or through
// its scene mapping. The window position, kind and scene position stay as given.
PointerDetails GestureRecognizer::localTo(const GestureRecognizer* owner,
                                          const PointerDetails& at) const {
  if (!owner || owner == this) return at;
  PointerDetails local = at;
  if (owner->item_) {
    local.position = owner->item_->mapFromScene(at.scenePosition);
  } else if (owner->sceneToLocal_) {
    local.position = owner->sceneToLocal_(at.scenePosition);
  }
  return local;
}

// An idle phase removes the recogniser from the tracking list, and any other phase adds it once.
void GestureRecognizer::setPhase(Phase phase) {
  phase_ = phase;
  auto& list = tracking();
  const bool listed = std::find(list.begin(), list.end(), this) != list.end();
  if (phase == Phase::idle) {
    if (listed) std::erase(list, this);
  } else if (!listed) {
    list.push_back(this);
  }
}

bool GestureRecognizer::press(Qt::MouseButton button, const PointerDetails& at) {
  return pressIn(button, at, nullptr, nullptr);
}

bool GestureRecognizer::pressIn(Qt::MouseButton button, const PointerDetails& at,
                                QGraphicsItem* receiver, QGraphicsScene* scene) {
  if (phase_ != Phase::idle) return true;  // a second button while one is held
  buildChain(receiver, scene, button);
  // A left press is taken if this recogniser wants a primary gesture itself or, when opaque, if
  // any chain member wants one. A non-opaque recogniser with no primary callback refuses the press
  // even when its ancestors want one.
  if (button == Qt::LeftButton &&
      (wantsPrimary() ||
       (opaque && (chainWants(Role::tap) || chainWants(Role::longPress) || chainWants(Role::drag))))) {
    setPhase(Phase::primaryDown);
    if (chainWants(Role::longPress)) {
      // The press time is kept on AnimationClock so that checkLongPress can measure the real wait,
      // whenever the timer fires.
      pressTimeMs_ = AnimationClock::nowMs();
      longPressTimer_.start(longPressDuration_);
    }
  } else if (button == Qt::RightButton &&
             (has(Role::secondaryTap) || (opaque && chainWants(Role::secondaryTap)))) {
    setPhase(Phase::secondaryDown);
  } else {
    // A refused press leaves the phase idle and drops the chain it just built.
    chain_.clear();
    return false;
  }
  down_ = at;
  lastWindowPosition_ = at.windowPosition;
  dragOwner_ = {nullptr, {}};
  return true;
}

bool GestureRecognizer::move(const PointerDetails& at) {
  // Slops are measured in window pixels from the press, so item scaling does not change them.
  const QPointF movement = at.windowPosition - down_.windowPosition;
  const double moved = std::hypot(movement.x(), movement.y());
  if (phase_ == Phase::secondaryDown && moved > kTapSlop) setPhase(Phase::idle);
  if (phase_ == Phase::primaryDown) {
    // Example with touch: a move of (12, 16) gives 20, which exceeds the 18 drag slop. A chain
    // member whose axis suits it takes the drag; if none does, 20 still exceeds kTapSlop, so the
    // press goes idle with no tap.
    GestureRecognizer* owner = moved > dragSlop(at.kind) ? dragOwnerFor(movement) : nullptr;
    if (owner) {
      longPressTimer_.stop();
      setPhase(Phase::dragging);
      dragOwner_ = {owner, owner->alive_};
      ++claims();
      // Rewinding to the press point makes the first update's delta the whole movement since the
      // press.
      lastWindowPosition_ = down_.windowPosition;
      call(owner->onDragStart, localTo(owner, down_));
    } else if (moved > kTapSlop) {
      longPressTimer_.stop();
      setPhase(Phase::idle);
    }
  }
  // This runs on the same move that started the drag. Once the owner has been destroyed, updates
  // stop, but the phase stays dragging until release or cancel.
  if (phase_ == Phase::dragging && !dragOwner_.alive.expired()) {
    GestureRecognizer* owner = dragOwner_.recognizer;
    DragDetails drag;
    static_cast<PointerDetails&>(drag) = localTo(owner, at);
    drag.delta = at.windowPosition - lastWindowPosition_;
    drag.totalDelta = movement;
    lastWindowPosition_ = at.windowPosition;
    call(owner->onDragUpdate, drag);
  }
  return true;
}

bool GestureRecognizer::release(Qt::MouseButton button, const PointerDetails& at) {
  const Phase phase = phase_;
  if (phase == Phase::idle) return false;
  const bool primary = button == Qt::LeftButton;
  // A left release during a secondary press, or a right release during any primary phase, is
  // ignored but still reported as wanted.
  if (primary == (phase == Phase::secondaryDown)) return true;  // the other button
  longPressTimer_.stop();
  std::function<void(const PointerDetails&)> callback;
  GestureRecognizer* owner = nullptr;
  if (phase == Phase::primaryDown) {
    owner = ownerFor(Role::tap);
    if (owner) callback = owner->onTap;
  } else if (phase == Phase::secondaryDown) {
    owner = ownerFor(Role::secondaryTap);
    if (owner) callback = owner->onSecondaryTap;
  } else if (phase == Phase::dragging && !dragOwner_.alive.expired()) {
    owner = dragOwner_.recognizer;
    callback = owner->onDragEnd;
  }
  // The local position is computed while the chain and the owner are still intact.
  const PointerDetails local = localTo(owner, at);
  setPhase(Phase::idle);
  chain_.clear();
  // Callbacks may destroy this recogniser: nothing touches a member after them.
  call(std::move(callback), local);
  return true;
}

// Only a running drag gets a callback, and it is onDragEnd at the press position; pending taps and
// long presses are dropped without one.
void GestureRecognizer::cancel() {
  const Phase phase = phase_;
  longPressTimer_.stop();
  std::function<void(const PointerDetails&)> callback;
  PointerDetails at = down_;
  if (phase == Phase::dragging && !dragOwner_.alive.expired()) {
    callback = dragOwner_.recognizer->onDragEnd;
    at = localTo(dragOwner_.recognizer, down_);
  }
  setPhase(Phase::idle);
  chain_.clear();
  call(std::move(callback), at);
}

void GestureRecognizer::checkLongPress() {
  if (phase_ != Phase::primaryDown || !chainWants(Role::longPress)) return;
  // The timer may fire before AnimationClock says the press is due, so it re-arms with the
  // remainder rounded up. For example, a press at 1000 ms with 500 ms to wait, checked at 1480 ms,
  // re-arms for 20 ms.
  const double remaining =
      pressTimeMs_ + static_cast<double>(longPressDuration_.count()) - AnimationClock::nowMs();
  if (remaining <= 0) {
    firePendingLongPress();
  } else {
    longPressTimer_.start(static_cast<int>(std::ceil(remaining)));
  }
}

void GestureRecognizer::firePendingLongPress() {
  if (phase_ != Phase::primaryDown) return;
  GestureRecognizer* owner = ownerFor(Role::longPress);
  // The phase becomes longPressed even without an owner, so a later release gives no tap.
  setPhase(Phase::longPressed);
  if (!owner) return;
  ++claims();
  call(owner->onLongPress, localTo(owner, down_));
}

void GestureRecognizer::tickLongPresses() {
  // Iterates over a copy because each long-press callback may change the tracking list.
  const std::vector<GestureRecognizer*> pending = tracking();
  for (GestureRecognizer* r : pending) {
    // An earlier long press may have ended or destroyed this one.
    const auto& now = tracking();
    if (std::find(now.begin(), now.end(), r) != now.end()) r->checkLongPress();
  }
}

void GestureRecognizer::claimTaps() {
  const std::vector<GestureRecognizer*> pending = tracking();
  for (GestureRecognizer* r : pending) {
    // Only undecided primary presses end; drags and fired long presses carry on, and no callback
    // runs.
    if (r->phase_ != Phase::primaryDown) continue;
    r->longPressTimer_.stop();
    r->setPhase(Phase::idle);
    r->chain_.clear();
  }
}

int GestureRecognizer::claimCount() { return claims(); }

bool GestureRecognizer::handle(QGraphicsSceneMouseEvent* event) {
  // Scene events carry no device, so the kind comes from the last pointer event; a synthesised
  // event that still reads as mouse is taken as touch. A double-click counts as a press.
  PointerDetails at{event->pos(), windowPositionOf(event), lastPointerKind(), event->scenePos()};
  if (event->source() != Qt::MouseEventNotSynthesized && at.kind == PointerKind::mouse) {
    at.kind = PointerKind::touch;
  }
  bool wanted = false;
  switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick:
      wanted = pressIn(event->button(), at, item_, sceneOf(event, item_));
      break;
    case QEvent::GraphicsSceneMouseMove:
      wanted = move(at);
      break;
    case QEvent::GraphicsSceneMouseRelease:
      wanted = release(event->button(), at);
      break;
    default:
      return false;
  }
  event->setAccepted(wanted);
  return wanted;
}

// The widget adapter passes no receiver or scene, so the chain stays empty and the widget position
// also serves as the scene position.
bool GestureRecognizer::handle(QMouseEvent* event, QWidget* receiver) {
  const PointerDetails at{event->position(), receiver->mapTo(receiver->window(), event->position()),
                          pointerKindOf(event), event->position()};
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return press(event->button(), at);
    case QEvent::MouseMove:
      return move(at);
    case QEvent::MouseButtonRelease:
      return release(event->button(), at);
    default:
      return false;
  }
}

}  // namespace korvi
