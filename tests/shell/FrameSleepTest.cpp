// The still stage sleeps: ticks that only count come late, all of them and in order, with the
// tick that acts on time. Driven by a frame clock the tests step and the window's frame fired
// as the loop would fire it; one test runs the real loop with the real timer.

#include "platform/movie/MovieTask.h"
#include "platform/sound/MediaClock.h"
#include "platform/window/Application.h"
#include "platform/window/SpriteWorld.h"
#include "shell/Dispatch.h"
#include "shell/EventHandler.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"
#include "support/SteppedFrames.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Acts on every `every`-th tick and only counts the others, and says so; 0 acts on every tick.
// Records each tick's frame time and the other events among them.
struct Counter : EventHandler {
    int32_t every = 6;
    bool still = false; // ticks do nothing at all
    int32_t ticks = 0;
    std::vector<int64_t> tickAt; // ms on the frame clock
    std::vector<std::string> events;
    std::function<void()> onTick; // runs after the count
    std::function<void()> onKey;

    void frameTick() override {
        ++ticks;
        tickAt.push_back(SteppedFrames::nowMs());
        events.push_back("tick");
        if (onTick)
            onTick();
    }
    int32_t quietFrames() const override {
        if (still)
            return kQuietForever;
        return every > 0 ? every - 1 - ticks % every : 0;
    }
    void keyTyped(uint8_t, bool, bool, bool) override {
        events.push_back("key");
        if (onKey)
            onKey();
    }
    void mouseDown(int32_t, int32_t) override { events.push_back("mouseDown"); }
    void command(Sender, int32_t) override { events.push_back("command"); }
    void timerFired() override { events.push_back("timerFired"); }
    void activate(bool active) override { events.push_back(active ? "activate" : "deactivate"); }
};

// Stands for a movie or sound registered with the stage.
struct Item : platform::Serviced {
    bool playing;
    explicit Item(bool playing) : playing(playing) { platform::addServiced(this); }
    ~Item() { platform::removeServiced(this); }
    void service() override {}
    bool needsFrames() const override { return playing; }
};

class FrameSleep : public ::testing::Test {
  protected:
    void SetUp() override {
        dispatch::createStageForTesting();
        gStage.setHandler(&counter);
    }
    void TearDown() override { dispatch::destroyStageForTesting(); }

    Counter counter;
};

TEST_F(FrameSleep, CountingTicksComeLateTogetherAndTheActingTickOnTime) {
    SteppedFrames frames;
    // The frames begin on the normal beat; after the first tick the stage sleeps until every
    // sixth. 1200 ms are 30 ticks in 6 wake-ups instead of 30.
    EXPECT_EQ(frames.wakeUntil(1200), 6);
    ASSERT_EQ(counter.ticks, 30);
    for (size_t i = 0; i < counter.tickAt.size(); ++i) {
        const int64_t due = 40 * int64_t(i + 1);
        EXPECT_GE(counter.tickAt[i], due) << "tick " << i + 1 << " ahead of its time";
        if ((i + 1) % 6 == 0) {
            EXPECT_EQ(counter.tickAt[i], due) << "acting tick " << i + 1 << " late";
        }
    }
    EXPECT_EQ(dispatch::armedFrameDue(), 1440 * 1000);
}

// Any other event first gets the held ticks whose time has passed, and none that is still to
// come; the acting tick stays on time.
TEST_F(FrameSleep, AnEventGetsTheElapsedTicksFirstAndNoneAhead) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"key", [] { dispatch::deliverKey('a'); }},
        {"mouseDown", [] { dispatch::deliverMouseDown(1, 2); }},
        {"command",
         [this] {
             gMessenger.postCommand(&counter, 7);
             dispatch::deliverNextNotice();
         }},
        {"timerFired",
         [] {
             gStage.startOneShot(90);
             dispatch::deliverOneShot();
         }},
    };
    for (const auto& [name, deliver] : cases) {
        SCOPED_TRACE(name);
        counter = Counter();
        SteppedFrames frames;
        frames.wakeUntil(40); // tick 1; the next that acts is tick 6, at 240 ms
        ASSERT_EQ(dispatch::armedFrameDue(), 240 * 1000);
        frames.advance(90); // 130 ms: ticks 2 and 3 are due, 4 is not
        deliver();
        EXPECT_EQ(counter.events, (std::vector<std::string>{"tick", "tick", "tick", name}));
        EXPECT_EQ(counter.tickAt, (std::vector<int64_t>{40, 130, 130}));
        EXPECT_EQ(dispatch::armedFrameDue(), 240 * 1000);
        frames.wakeUntil(240);
        EXPECT_EQ(counter.ticks, 6);
        EXPECT_EQ(counter.tickAt.back(), 240);
    }
}

// Work of the stage's own keeps every frame on the beat: a handler that says 0, a playing movie
// or sound. A registered item that is not playing does not.
TEST_F(FrameSleep, AHandlerSayingNoneOrAPlayingItemKeepsTheBeat) {
    struct Case {
        const char* name;
        int32_t every;
        int items; // 0 none, 1 idle, 2 playing
        int wakes;
    } cases[] = {
        {"quiet handler", 6, 0, 3},
        {"handler says 0", 0, 0, 12},
        {"idle movie", 6, 1, 3},
        {"playing movie", 6, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counter = Counter();
        counter.every = c.every;
        std::optional<Item> item;
        if (c.items > 0)
            item.emplace(c.items == 2);
        SteppedFrames frames;
        EXPECT_EQ(frames.wakeUntil(480), c.wakes);
        EXPECT_EQ(counter.ticks, 12); // every tick, whatever the beat
    }
}

TEST_F(FrameSleep, AnEventThatLeavesTheWorldDirtyGetsTheNextFrameOnTime) {
    SteppedFrames frames;
    frames.wakeUntil(40);
    counter.onKey = [] { gStage.clearBackground(0x123456); };
    frames.advance(50); // 90 ms
    dispatch::deliverKey('a');
    EXPECT_TRUE(gStage.spriteWorld()->isDirty());
    EXPECT_EQ(dispatch::armedFrameDue(), 120 * 1000);
    EXPECT_EQ(frames.wakeUntil(120), 1);
    EXPECT_FALSE(gStage.spriteWorld()->isDirty());
    EXPECT_EQ(platform::rgbOf(gStage.spriteWorld()->composed().pixel(0, 0)), 0x123456u);
    EXPECT_EQ(dispatch::armedFrameDue(), 240 * 1000); // asleep again until tick 6
}

// Nobody receives ticks while the stage is out of play: the frames are held, and the time spent
// so gives the handler no ticks afterwards.
TEST_F(FrameSleep, AStageOutOfPlayHoldsItsFrames) {
    SteppedFrames frames;
    frames.wakeUntil(40);
    dispatch::deliverActivate(false);
    EXPECT_EQ(dispatch::armedFrameDue(), -1);
    frames.advance(1000);
    dispatch::deliverActivate(true);
    EXPECT_EQ(counter.events, (std::vector<std::string>{"tick", "deactivate", "activate"}));
    // Back in play the whole stage is drawn again, on the next frame of the beat; then the
    // stage sleeps until the acting tick.
    EXPECT_EQ(dispatch::armedFrameDue(), 1080 * 1000);
    EXPECT_EQ(frames.wakeUntil(1240), 2);
    EXPECT_EQ(counter.tickAt, (std::vector<int64_t>{40, 1080, 1240, 1240, 1240, 1240}));
}

// A held-back tick that ends the quiet (a quit, or a state that now wants every tick) stops the
// late ones; the frames go on from the beat.
TEST_F(FrameSleep, ATickThatEndsTheQuietStopsTheLateOnes) {
    const std::pair<const char*, bool> cases[] = {{"quit", true}, {"state change", false}};
    for (const auto& [name, quits] : cases) {
        SCOPED_TRACE(name);
        counter = Counter();
        SteppedFrames frames;
        frames.wakeUntil(40);
        counter.onTick = [this, quits = quits] {
            if (counter.ticks != 3)
                return;
            if (quits)
                gMessenger.quit();
            else
                counter.every = 0;
        };
        frames.wakeUntil(240);
        EXPECT_EQ(counter.ticks, 3);
        EXPECT_EQ(dispatch::armedFrameDue(), quits ? -1 : 280 * 1000);
        platform::clearQuitRequest();
    }
}

// The real loop with the real timer: after a tick, the window's frame is armed for the tick
// that acts, and while ticks do nothing at all it is not armed and nothing wakes for frames.
TEST(FrameSleepLoop, TheWindowTimerWaitsForTheActingTickOrNotAtAll) {
    dispatch::createStageForTesting();
    dispatch::setFrameClockForTesting(nullptr);
    platform::setMediaClockForTesting(nullptr);
    dispatch::beginFrames();
    Counter counter;
    counter.every = 25;
    gStage.setHandler(&counter);
    QElapsedTimer waited;
    waited.start();
    while (counter.ticks == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(counter.ticks, 1);
    // 23 counting ticks, then the acting one 24 periods after the first: 960 ms less the time
    // since the first was due.
    const int32_t armed = gStage.window()->armedFrameInterval();
    EXPECT_GT(armed, 480);
    EXPECT_LE(armed, 960);

    counter.still = true;
    dispatch::deliverKey('a');
    EXPECT_EQ(gStage.window()->armedFrameInterval(), -1);
    waited.restart();
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(counter.ticks, 1);
    dispatch::destroyStageForTesting();
}

} // namespace
