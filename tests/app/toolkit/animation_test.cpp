/*
 * Tests the animation toolkit on a fake clock: SetUp makes AnimationClock read `now`, and each
 * tick() takes the elapsed time from it. AnimationController runs its value between 0 and 1 over
 * its duration, forwards, backwards or repeating. AnimatedValue moves linearly between numbers and
 * retargets from wherever it stands. The last test keeps the real clock to show ticks happen
 * without calls to tick().
 */
#include "toolkit/animation.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace korvi {
namespace {

// Steps a fake clock by hand.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimationClock::setForTesting([this] { return now; });
  }
  void TearDown() override { AnimationClock::setForTesting({}); }
  double now = 1000;
};

TEST_F(AnimationTest, PulseRunsForwardsAndBackWithoutEnd) {
  AnimationController pulse(std::chrono::milliseconds(800));
  pulse.repeat(/*reverse=*/true);
  struct Step { double at; double value; };
  // With reverse repeat over 800 ms, 1000 ms is 200 ms into the way back, so 1 − 200/800 = 0.75;
  // at 1600 it is back at 0, and 2000 is 400 ms forward again, giving 0.5.
  const Step steps[] = {{200, 0.25}, {800, 1.0}, {1000, 0.75}, {1600, 0.0}, {2000, 0.5}};
  for (const Step& s : steps) {
    now = 1000 + s.at;
    pulse.tick();
    EXPECT_NEAR(pulse.value(), s.value, 1e-9) << s.at;
  }
  EXPECT_TRUE(pulse.isAnimating());
  pulse.reset();  // stop and back to 0
  EXPECT_FALSE(pulse.isAnimating());
  EXPECT_EQ(pulse.value(), 0.0);
}

TEST_F(AnimationTest, ForwardAndReverseStopAtTheirEnds) {
  AnimationController c(std::chrono::milliseconds(100));
  QSignalSpy changed(&c, &AnimationController::valueChanged);
  c.forward();
  now += 50;
  c.tick();
  EXPECT_DOUBLE_EQ(c.value(), 0.5);
  // 50 + 80 ms passes the 100 ms end, so the value stops at 1 and the controller stops animating.
  now += 80;
  c.tick();
  EXPECT_DOUBLE_EQ(c.value(), 1.0);
  EXPECT_FALSE(c.isAnimating());
  c.reverse();
  now += 25;
  c.tick();
  EXPECT_DOUBLE_EQ(c.value(), 0.75);
  // One emission per tick that changed the value (0.5, 1.0, 0.75); forward() and reverse() add
  // none.
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(AnimationTest, AnimatedValueRetargetsFromWhereItIs) {
  AnimatedValue height(12, std::chrono::milliseconds(100));
  height.animateTo(32);
  now += 50;
  height.tick();
  EXPECT_DOUBLE_EQ(height.value(), 22);
  // From 22 to 12 over a fresh 100 ms: after 50 ms it is 22 − 5 = 17, and 60 ms more passes the
  // end, so it stops at 12.
  height.animateTo(12);  // back from 22, over a full 100 ms
  now += 50;
  height.tick();
  EXPECT_DOUBLE_EQ(height.value(), 17);
  now += 60;
  height.tick();
  EXPECT_DOUBLE_EQ(height.value(), 12);
  EXPECT_FALSE(height.isAnimating());
  height.jumpTo(24);
  EXPECT_DOUBLE_EQ(height.value(), 24);
}

TEST(Animation, TicksOnItsOwnWithTheRealClock) {
  AnimatedValue v(0, std::chrono::milliseconds(100));
  v.animateTo(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v.value() == 1.0; }));
  EXPECT_FALSE(v.isAnimating());
}

}  // namespace
}  // namespace korvi
