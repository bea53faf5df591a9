#pragma once

// Small animation helpers, ticking on a 16 ms timer only while they run.
//
// - AnimationController: a value between 0 and 1 driven forwards, backwards or
//   repeatedly over a duration (the drop zones' pulse is repeat(reverse=true)
//   of 800 ms: 0 -> 1 -> 0 -> ... linearly).
// - AnimatedValue: a number that moves linearly to each new target over a
//   duration, starting from wherever it is (the drop zones' 100 ms hover change).
//
// Both read AnimationClock, which tests can replace to step time by hand
// (call AnimationClock::tickAll() after moving the clock).

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace korvi {

class AnimationClock {
 public:
  static double nowMs();
  // Replaces the clock; an empty function restores the real one.
  static void setForTesting(std::function<double()> now);
  // Runs one frame of every running animation now, as their timers would.
  static void tickAll();
};

class AnimationController : public QObject {
  Q_OBJECT
 public:
  explicit AnimationController(std::chrono::milliseconds duration, QObject* parent = nullptr);
  ~AnimationController() override;

  double value() const { return value_; }
  void setValue(double value);  // stops the animation
  void forward();  // to 1, taking the remaining part of the duration
  void reverse();  // to 0, likewise
  void repeat(bool reverse = true);  // from the current value, without end
  void stop();
  void reset() { setValue(0); }
  bool isAnimating() const { return mode_ != Mode::idle; }
  void tick();

 signals:
  void valueChanged(double value);

 private:
  enum class Mode { idle, forward, reverse, repeat, repeatReverse };
  void start(Mode mode);
  void setCurrent(double value);

  double durationMs_;
  double value_ = 0;
  double startValue_ = 0;
  double startTime_ = 0;
  Mode mode_ = Mode::idle;
  QTimer timer_;
};

class AnimatedValue : public QObject {
  Q_OBJECT
 public:
  AnimatedValue(double initial, std::chrono::milliseconds duration, QObject* parent = nullptr);
  ~AnimatedValue() override;

  double value() const { return value_; }
  double target() const { return target_; }
  // Starts a new move from the current value; the same target changes nothing.
  void animateTo(double target);
  void jumpTo(double value);
  bool isAnimating() const { return timer_.isActive(); }
  void tick();

 signals:
  void valueChanged(double value);

 private:
  double durationMs_;
  double value_;
  double from_;
  double target_;
  double startTime_ = 0;
  QTimer timer_;
};

}  // namespace korvi
