// The pacer against a clock the test sets: the measured rates and which calls become frames.
#include "frame/pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/clock.h"

namespace tw::test {

namespace {

uint32_t clockNow = 0;
uint32_t TestClock() { return clockNow; }

int framesRun = 0;
float rateSeenByFrame = -1.0f;
void CountFrame(HWND) {
  ++framesRun;
  rateSeenByFrame = framePacer.rate;
}

enum class Form { Gate, Tick };

// One call of the pacer at `ms`; true when it let a frame through.
bool CallAt(FramePacer& pacer, Form form, uint32_t ms) {
  clockNow = ms;
  if (form == Form::Gate) return pacer.Gate() == 0;
  int before = framesRun;
  pacer.Tick(nullptr, CountFrame);
  return framesRun > before;
}

// The program's pacer, fresh, after it has let a frame through at `start`: the first call ever sees
// no elapsed time (infinite rate, refused), a call one second later passes.
FramePacer& PacerAfterFrame(Form form, uint32_t start) {
  FramePacer& pacer = framePacer;
  pacer = FramePacer{};
  EXPECT_FALSE(CallAt(pacer, form, start - 1000));
  EXPECT_TRUE(std::isinf(pacer.rate));
  EXPECT_TRUE(CallAt(pacer, form, start));
  return pacer;
}

class PacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::clock::SetSource(TestClock);
    framesRun = 0;
  }
};

struct Case {
  Form form;
  std::vector<uint32_t> calls;  // ms after the last frame
  std::vector<float> rates;
  std::vector<bool> frames;
};

TEST_F(PacerTest, RatesAndFramesFollowTheMeasurement) {
  const Case cases[] = {
      {Form::Gate, {10, 20, 25}, {100.0f, 66.67f, 54.55f}, {false, false, true}},
      {Form::Tick, {10, 20, 25, 60, 90}, {100.0f, 100.0f, 120.0f, 66.67f, 55.56f}, {false, false, false, false, true}},
      {Form::Gate, {10, 20, 30, 40, 50, 60}, {100.0f, 66.67f, 50.0f, 100.0f, 66.67f, 50.0f},
       {false, false, true, false, false, true}},
      {Form::Tick, {10, 20, 30, 40}, {100.0f, 100.0f, 100.0f, 100.0f}, {false, false, false, false}},
      {Form::Gate, {17}, {58.82f}, {true}},
      {Form::Gate, {16}, {62.5f}, {false}},
      {Form::Tick, {17}, {58.82f}, {true}},
      {Form::Tick, {16}, {62.5f}, {false}},
  };
  for (const Case& c : cases) {
    const uint32_t start = 50000;
    FramePacer& pacer = PacerAfterFrame(c.form, start);
    for (size_t i = 0; i < c.calls.size(); ++i) {
      SCOPED_TRACE(testing::Message() << (c.form == Form::Gate ? "gate" : "tick") << " call at " << c.calls[i]);
      EXPECT_EQ(CallAt(pacer, c.form, start + c.calls[i]), c.frames[i]);
      EXPECT_NEAR(pacer.rate, c.rates[i], 0.01f);
    }
  }
}

TEST_F(PacerTest, ExactlySixtyPerSecondIsLetThroughAndTheFrameSeesItsRate) {
  // Two calls with no time since the frame (infinite rate), a third 50 ms after it: 3 / 0.05 s = 60.
  for (Form form : {Form::Gate, Form::Tick}) {
    FramePacer& pacer = PacerAfterFrame(form, 1000);
    rateSeenByFrame = -1.0f;
    EXPECT_FALSE(CallAt(pacer, form, 1000));
    EXPECT_FALSE(CallAt(pacer, form, 1000));
    EXPECT_TRUE(CallAt(pacer, form, 1050));
    EXPECT_EQ(pacer.rate, 60.0f);
    if (form == Form::Tick) {
      EXPECT_EQ(rateSeenByFrame, 60.0f);
    }
    EXPECT_EQ(pacer.callCount, 0u);
    EXPECT_EQ(pacer.elapsedSeconds, 0.0f);
  }
}

TEST_F(PacerTest, ElapsedTimeIsCorrectAcrossTheClockWrap) {
  for (Form form : {Form::Gate, Form::Tick}) {
    FramePacer& pacer = PacerAfterFrame(form, 0xFFFFFFF0u);
    EXPECT_TRUE(CallAt(pacer, form, 0xFFFFFFF0u + 20));  // wraps to 4: 20 ms later
    EXPECT_NEAR(pacer.rate, 50.0f, 0.01f);
  }
}

}  // namespace

}  // namespace tw::test
