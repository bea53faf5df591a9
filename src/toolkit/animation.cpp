/*
 * Both animation classes run off AnimationClock. Each owns a 16 ms precise QTimer that runs only
 * while it moves, and each tick computes the value from elapsed time over the duration, so a late
 * timer jumps ahead rather than slowing down. Every ticker is also kept in a registry keyed by its
 * owner. tickAll walks that registry for tests that step a replaced clock, and each destructor
 * removes its own entry.
 */
#include "toolkit/animation.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace korvi {
namespace {

constexpr int kFrameMs = 16;

std::function<double()>& testClock() {
  static std::function<double()> clock;
  return clock;
}

// Every animation's ticker, by its owner, for tickAll.
std::unordered_map<QObject*, std::function<void()>>& tickers() {
  static std::unordered_map<QObject*, std::function<void()>> all;
  return all;
}

void setUpTicker(QTimer& timer, QObject* owner, std::function<void()> tick) {
  timer.setInterval(kFrameMs);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, owner, tick);
  tickers().emplace(owner, std::move(tick));
}

}  // namespace

double AnimationClock::nowMs() {
  if (testClock()) return testClock()();
  static QElapsedTimer elapsed = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
}

void AnimationClock::setForTesting(std::function<double()> now) { testClock() = std::move(now); }

void AnimationClock::tickAll() {
  // A frame may stop or destroy other animations.
  std::vector<QObject*> owners;
  // Copying the owners and looking each one up again keeps the walk valid when a tick erases
  // entries from the map.
  for (const auto& [owner, tick] : tickers()) owners.push_back(owner);
  for (QObject* owner : owners) {
    const auto found = tickers().find(owner);
    if (found != tickers().end()) {
      // Copied, because the tick may destroy its own owner and erase the stored function while it
      // is still running.
      const std::function<void()> tick = found->second;
      tick();
    }
  }
}

AnimationController::AnimationController(std::chrono::milliseconds duration, QObject* parent)
    : QObject(parent), durationMs_(std::max<double>(1, static_cast<double>(duration.count()))) {
  setUpTicker(timer_, this, [this] { tick(); });
}

AnimationController::~AnimationController() { tickers().erase(this); }

void AnimationController::setCurrent(double value) {
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
}

void AnimationController::setValue(double value) {
  stop();
  setCurrent(std::clamp(value, 0.0, 1.0));
}

void AnimationController::start(Mode mode) {
  mode_ = mode;
  // Starting from the current value is what makes forward take only the remaining part. For
  // example, from 0.4 over 200 ms it reaches 1 after 120 ms.
  startValue_ = value_;
  startTime_ = AnimationClock::nowMs();
  timer_.start();
}

void AnimationController::forward() { start(Mode::forward); }
void AnimationController::reverse() { start(Mode::reverse); }
void AnimationController::repeat(bool reverse) {
  start(reverse ? Mode::repeatReverse : Mode::repeat);
}

void AnimationController::stop() {
  mode_ = Mode::idle;
  timer_.stop();
}

void AnimationController::tick() {
  if (mode_ == Mode::idle) return;
  const double progress = (AnimationClock::nowMs() - startTime_) / durationMs_;
  switch (mode_) {
    case Mode::forward:
    case Mode::reverse: {
      const double to = mode_ == Mode::forward ? 1.0 : 0.0;
      // Progress counts whole durations since the start. For example, reverse from 0.6 gives 0.1
      // after 100 ms of 200, and 0.0 after 120 ms, which finishes.
      const double v = mode_ == Mode::forward ? startValue_ + progress : startValue_ - progress;
      const bool done = mode_ == Mode::forward ? v >= to : v <= to;
      // Stopping before the final value is set means valueChanged listeners already see
      // isAnimating() as false.
      if (done) stop();
      setCurrent(done ? to : v);
      break;
    }
    case Mode::repeat:
      setCurrent(std::fmod(startValue_ + progress, 1.0));
      break;
    case Mode::repeatReverse: {
      const double phase = std::fmod(startValue_ + progress, 2.0);
      // The phase runs from 0 to 2 in each cycle and is folded back: 1.4 maps to 0.6, giving the 0
      // → 1 → 0 triangle.
      setCurrent(phase <= 1.0 ? phase : 2.0 - phase);
      break;
    }
    case Mode::idle:
      break;
  }
}

AnimatedValue::AnimatedValue(double initial, std::chrono::milliseconds duration, QObject* parent)
    : QObject(parent),
      durationMs_(std::max<double>(1, static_cast<double>(duration.count()))),
      value_(initial),
      from_(initial),
      target_(initial) {
  setUpTicker(timer_, this, [this] { tick(); });
}

AnimatedValue::~AnimatedValue() { tickers().erase(this); }

void AnimatedValue::animateTo(double target) {
  if (target == target_) return;
  from_ = value_;
  target_ = target;
  startTime_ = AnimationClock::nowMs();
  timer_.start();
}

void AnimatedValue::jumpTo(double value) {
  timer_.stop();
  from_ = target_ = value;
  if (value == value_) return;
  value_ = value;
  emit valueChanged(value_);
}

void AnimatedValue::tick() {
  if (!timer_.isActive()) return;
  const double t = (AnimationClock::nowMs() - startTime_) / durationMs_;
  // Linear from from_ at the start of the move. For example, from 0 to 1 over 100 ms gives 0.4 at
  // 40 ms, and exactly the target once t reaches 1.
  const double v = t >= 1.0 ? target_ : from_ + (target_ - from_) * t;
  if (t >= 1.0) timer_.stop();
  if (v != value_) {
    value_ = v;
    emit valueChanged(value_);
  }
}

}  // namespace korvi
