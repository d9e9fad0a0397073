// The stage window driven with real toolkit events on the offscreen platform, and the dispatch
// driven directly, all checked against a handler that records what reaches it.

#include "shell/Stage.h"
#include "foundation/Alerts.h"
#include "foundation/ErrorDescriptor.h"
#include "platform/movie/MovieTask.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"
#include "platform/window/SpriteWorld.h"
#include "platform/window/StageWindow.h"
#include "platform/window/StageWindowScale.h"
#include "shell/Dispatch.h"
#include "shell/EventHandler.h"
#include "shell/Messenger.h"
#include "support/AlertRecorder.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder : EventHandler {
    std::vector<std::string> events;
    std::string prefix; // marks what arrives while the test is inside some call
    void add(std::string s) { events.push_back(prefix + std::move(s)); }
    static std::string xy(int32_t x, int32_t y) {
        return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    void frameTick() override { add("frameTick"); }
    void timerFired() override { add("timerFired"); }
    void mouseDown(int32_t x, int32_t y) override { add("mouseDown" + xy(x, y)); }
    void mouseUp(int32_t x, int32_t y) override { add("mouseUp" + xy(x, y)); }
    void mouseMove(int32_t x, int32_t y) override { add("mouseMove" + xy(x, y)); }
    void mouseDrag(int32_t x, int32_t y) override { add("mouseDrag" + xy(x, y)); }
    void doubleClick(int32_t x, int32_t y) override { add("doubleClick" + xy(x, y)); }
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override {
        char buf[40];
        snprintf(buf, sizeof buf, "key %02X%s%s%s", c, shift ? " shift" : "",
                 control ? " control" : "", alt ? " alt" : "");
        add(buf);
    }
    void buttonDown(Sender s) override { add("buttonDown " + name(s)); }
    void buttonClicked(Sender s) override { add("buttonClicked " + name(s)); }
    void finished(Sender s) override { add("finished " + name(s)); }
    void command(Sender s, int32_t c) override { add("command " + name(s) + std::to_string(c)); }
    void sceneRequest(Sender s, int32_t v) override {
        add("sceneRequest " + name(s) + std::to_string(v));
    }
    void activate(bool a) override { add(a ? "activate" : "deactivate"); }

    // Senders are the addresses of these two.
    char a = 0, b = 0;
    std::string name(Sender s) const { return s == &a ? "A" : s == &b ? "B" : "?"; }
};

// Stands for a playing movie: counts how often the stage serviced it.
struct MovieCounter : platform::Serviced {
    int count = 0;
    MovieCounter() { platform::addServiced(this); }
    ~MovieCounter() { platform::removeServiced(this); }
    void service() override { ++count; }
};

// What reached a handler apart from the frame ticks the real timer sends meanwhile.
std::vector<std::string> withoutTicks(const std::vector<std::string>& events) {
    std::vector<std::string> kept;
    for (const std::string& e : events)
        if (e != "frameTick")
            kept.push_back(e);
    return kept;
}

// Runs the loop for a few milliseconds (real timers fire in that time).
void runLoopFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class StageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dispatch::createStageForTesting();
        gStage.setHandler(&rec);
        rec.events.clear();
    }
    void TearDown() override { dispatch::destroyStageForTesting(); }
    QWidget* widget() { return static_cast<QWidget*>(gStage.window()->nativeWidget()); }
    // One turn of the loop.
    void turn() { platform::processEventsOnce(); }

    Recorder rec;
};

TEST_F(StageTest, KeysArriveAsTheCharactersHandlersExpect) {
    struct Case {
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {Qt::Key_Left, "", Qt::NoModifier, "key 1C"},
        {Qt::Key_Right, "", Qt::NoModifier, "key 1D"},
        {Qt::Key_Up, "", Qt::NoModifier, "key 1E"},
        {Qt::Key_Down, "", Qt::NoModifier, "key 1F"},
        {Qt::Key_Return, "\r", Qt::NoModifier, "key 0D"},
        {Qt::Key_Enter, "\r", Qt::KeypadModifier, "key 0D"},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, "key 08"},
        {Qt::Key_Tab, "\t", Qt::NoModifier, "key 09"},
        {Qt::Key_Escape, "\x1b", Qt::NoModifier, "key 1B"},
        {Qt::Key_A, "a", Qt::NoModifier, "key 61"},
        {Qt::Key_A, "A", Qt::ShiftModifier, "key 41 shift"},
        {Qt::Key_Eacute, QString(QChar(0xE9)), Qt::NoModifier, "key E9"},
        {Qt::Key_C, "c", Qt::ControlModifier, "key 03 control"},
        // Alt with a key belongs to the window manager: nothing is typed, arrows neither.
        {Qt::Key_X, "x", Qt::AltModifier, nullptr},
        {Qt::Key_Left, "", Qt::AltModifier, nullptr},
        {Qt::Key_Return, "\r", Qt::AltModifier | Qt::ShiftModifier, nullptr},
        // With Control too it is a third-level character on some keyboards.
        {Qt::Key_At, "@", Qt::AltModifier | Qt::ControlModifier, "key 40 control alt"},
        // Delete carries 0x7F as text but is not typing.
        {Qt::Key_Delete, "\x7f", Qt::NoModifier, nullptr},
        {Qt::Key_Shift, "", Qt::ShiftModifier, nullptr}, // a modifier alone types nothing
        {Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier, nullptr}, // not Latin-1
    };
    for (const Case& c : cases) {
        rec.events.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(widget(), &press);
        if (c.expected)
            EXPECT_EQ(rec.events, std::vector<std::string>{c.expected}) << c.expected;
        else
            EXPECT_TRUE(rec.events.empty()) << rec.events.front();
    }
}

TEST_F(StageTest, MouseArrivesInStageCoordinates) {
    QWidget* w = widget();
    const auto none = Qt::NoButton;
    const auto left = Qt::LeftButton;
    sendMouse(w, QEvent::MouseMove, {10, 20}, none, none);
    sendMouse(w, QEvent::MouseButtonPress, {11, 21}, left, left);
    sendMouse(w, QEvent::MouseMove, {15, 25}, none, left);
    sendMouse(w, QEvent::MouseButtonRelease, {15, 25}, left, none);
    sendMouse(w, QEvent::MouseButtonPress, {3, 4}, left, left);
    sendMouse(w, QEvent::MouseButtonRelease, {3, 4}, left, none);
    sendMouse(w, QEvent::MouseButtonDblClick, {3, 4}, left, left);
    sendMouse(w, QEvent::MouseButtonRelease, {3, 4}, left, none);
    sendMouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton); // unused
    sendMouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, none);
    const std::vector<std::string> expected = {
        "mouseMove(10,20)", "mouseDown(11,21)", "mouseDrag(15,25)", "mouseUp(15,25)",
        "mouseDown(3,4)",   "mouseUp(3,4)",     "doubleClick(3,4)", "mouseUp(3,4)"};
    EXPECT_EQ(rec.events, expected);
}

TEST_F(StageTest, ADragOutOfTheStageDeliversNothingOutsideIt) {
    // The toolkit keeps sending the mouse to the window it was pressed in; the stage takes only
    // what happens over its own 800 x 600 pixels.
    QWidget* w = widget();
    const auto left = Qt::LeftButton;
    sendMouse(w, QEvent::MouseButtonPress, {790, 590}, left, left);
    sendMouse(w, QEvent::MouseMove, {799, 599}, Qt::NoButton, left);
    sendMouse(w, QEvent::MouseMove, {800, 300}, Qt::NoButton, left);
    sendMouse(w, QEvent::MouseMove, {900, 700}, Qt::NoButton, left);
    sendMouse(w, QEvent::MouseMove, {-1, 10}, Qt::NoButton, left);
    sendMouse(w, QEvent::MouseMove, {10, -5}, Qt::NoButton, left);
    sendMouse(w, QEvent::MouseButtonRelease, {900, 700}, left, Qt::NoButton);
    sendMouse(w, QEvent::MouseMove, {0, 0}, Qt::NoButton, Qt::NoButton); // back inside
    sendMouse(w, QEvent::MouseButtonPress, {5, 5}, left, left);
    sendMouse(w, QEvent::MouseButtonRelease, {5, 600}, left, Qt::NoButton);
    const std::vector<std::string> expected = {"mouseDown(790,590)", "mouseDrag(799,599)",
                                               "mouseMove(0,0)", "mouseDown(5,5)"};
    EXPECT_EQ(rec.events, expected);
}

// On a window larger than the stage, the stage shows scaled in the middle; the pointer reaches
// the handlers in stage pixels and the black border around delivers nothing, a drag ending there
// neither. (Every screen size and pixel ratio: StageWindowScaleTest.)
TEST_F(StageTest, OnAScaledStageThePointerArrivesInStagePixelsAndTheBorderDeliversNothing) {
    QWidget* w = widget();
    w->resize(1920, 1080); // 1440 x 1080 shown from x = 240, 1.8 device pixels a stage pixel
    const auto none = Qt::NoButton;
    const auto left = Qt::LeftButton;
    sendMouse(w, QEvent::MouseButtonPress, {239, 500}, left, left); // border
    sendMouse(w, QEvent::MouseButtonRelease, {239, 500}, left, none);
    sendMouse(w, QEvent::MouseButtonPress, {240, 0}, left, left);
    sendMouse(w, QEvent::MouseMove, {1679, 1079}, none, left);
    sendMouse(w, QEvent::MouseMove, {1680, 1079}, none, left); // border
    sendMouse(w, QEvent::MouseButtonRelease, {1700, 40}, left, none);
    sendMouse(w, QEvent::MouseButtonDblClick, {100, 100}, left, left); // border
    sendMouse(w, QEvent::MouseMove, {240 + 9 * 100, 9 * 50}, none, none);
    sendMouse(w, QEvent::MouseButtonDblClick, {241, 1}, left, left);
    sendMouse(w, QEvent::MouseButtonRelease, {241, 1}, left, none);
    const std::vector<std::string> expected = {"mouseDown(0,0)", "mouseDrag(799,599)",
                                               "mouseMove(500,250)", "doubleClick(0,0)",
                                               "mouseUp(0,0)"};
    EXPECT_EQ(rec.events, expected);
}

// What the window paints at any size: the composed stage scaled (square blocks at a whole
// scale, the smooth scaler's pixels otherwise), black all around.
TEST_F(StageTest, AScaledStageIsPaintedFromTheComposedPixelsWithBlackAround) {
    platform::Pixmap picture(800, 600);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
            picture.setPixel(x, y, platform::kOpaque | uint32_t(x * 7919 + y * 104729) % 0xFFFFFF);
    gStage.drawIntoBackground(picture, 800, 600);
    dispatch::deliverFrameTick();
    const platform::Pixmap& stage = gStage.spriteWorld()->composed();
    QWidget* w = widget();
    for (QSize size : {QSize(800, 600), QSize(1600, 1300), QSize(1920, 1080), QSize(1280, 1024)}) {
        w->resize(size);
        const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), size);
        const platform::StageLayout l(800, 600, size.width(), size.height());
        std::vector<uint32_t> expected(size_t(size.width()) * size_t(size.height()),
                                       platform::kOpaque);
        platform::scaleStage(stage, l, {0, 0, size.width(), size.height()}, expected.data(),
                             size.width());
        int32_t wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                wrong += shown.pixel(x, y) != expected[size_t(y * size.width() + x)];
        EXPECT_EQ(wrong, 0) << size.width() << "x" << size.height();
        // A whole scale copies each stage pixel into a square.
        if (l.wholeScale() == 2) {
            EXPECT_EQ(shown.pixel(2 * 17 + 1, 50 + 2 * 33 + 1), stage.pixel(17, 33));
        }
    }
}

// F11 switches between full screen and a window; the key types nothing. Leaving full screen
// gives the stage's own size back.
TEST_F(StageTest, F11TogglesFullScreenAndTypesNothing) {
    gStage.show(true);
    QWidget* w = widget();
    rec.events.clear();
    auto press = [w](Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
    };
    press(Qt::Key_F11);
    EXPECT_TRUE(gStage.window()->isFullScreen());
    EXPECT_TRUE(w->windowState() & Qt::WindowFullScreen);
    press(Qt::Key_F11);
    EXPECT_FALSE(gStage.window()->isFullScreen());
    EXPECT_FALSE(w->windowState() & Qt::WindowFullScreen);
    runLoopFor(20);
    EXPECT_EQ(w->size(), QSize(800, 600));
    EXPECT_EQ(withoutTicks(rec.events), std::vector<std::string>{});
}

TEST_F(StageTest, NoticesArriveOnePerTurnInPostingOrder) {
    gMessenger.postButtonDown(&rec.a);
    gMessenger.postButtonClicked(&rec.b);
    gMessenger.postFinished(&rec.a);
    gMessenger.postCommand(&rec.b, 7);
    gMessenger.postSceneRequest(&rec.a, 8);
    const std::vector<std::string> all = {"buttonDown A", "buttonClicked B", "finished A",
                                          "command B7", "sceneRequest A8"};
    for (size_t n = 1; n <= all.size(); ++n) {
        turn();
        EXPECT_EQ(rec.events, std::vector<std::string>(all.begin(), all.begin() + n));
    }
    turn();
    EXPECT_EQ(rec.events.size(), all.size());
    EXPECT_EQ(dispatch::pendingNotices(), 0u);
}

TEST_F(StageTest, InactiveWindowGetsNoEventsButKeepsAnimatingAndHoldsNotices) {
    MovieCounter movie;
    dispatch::deliverActivate(false);
    gMessenger.postButtonClicked(&rec.a);
    dispatch::deliverFrameTick();
    dispatch::deliverKey('a');
    dispatch::deliverMouseDown(1, 1);
    turn();
    EXPECT_EQ(rec.events, std::vector<std::string>{"deactivate"});
    EXPECT_EQ(movie.count, 1); // the frame still serviced the movie
    EXPECT_EQ(dispatch::pendingNotices(), 1u);

    dispatch::deliverActivate(true);
    turn();
    dispatch::deliverFrameTick();
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"deactivate", "activate", "buttonClicked A", "frameTick"}));

    // Without a handler nothing is delivered and notices are dropped.
    gStage.setHandler(nullptr);
    gMessenger.postFinished(&rec.a);
    EXPECT_TRUE(dispatch::deliverNextNotice());
    EXPECT_EQ(dispatch::pendingNotices(), 0u);
}

TEST_F(StageTest, OneShotFiresOnceAndRestartsInFullAfterReactivation) {
    gStage.startOneShot(3000);
    EXPECT_TRUE(gStage.oneShotRunning());
    dispatch::deliverActivate(false);
    EXPECT_FALSE(gStage.oneShotRunning());
    EXPECT_EQ(gStage.oneShotInterval(), 3000);
    dispatch::deliverActivate(true);
    EXPECT_GT(gStage.window()->oneShotRemaining(), 2900); // the whole delay again

    // Armed while inactive: the delay starts with the activation, not before.
    dispatch::deliverActivate(false);
    gStage.startOneShot(500);
    EXPECT_FALSE(gStage.oneShotRunning());
    dispatch::deliverActivate(true);
    EXPECT_TRUE(gStage.oneShotRunning());

    EXPECT_TRUE(dispatch::deliverOneShot());
    EXPECT_EQ(gStage.oneShotInterval(), -1);
    EXPECT_FALSE(gStage.oneShotRunning());
    EXPECT_FALSE(dispatch::deliverOneShot()); // once per arming
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "timerFired"), 1);

    // The real timer goes through the same path.
    rec.events.clear();
    gStage.startOneShot(1);
    // Frame ticks may arrive too while the loop runs; only the one-shot's count matters, and a
    // loaded machine gets up to two seconds for it.
    for (int waited = 0;
         waited < 2000 && std::count(rec.events.begin(), rec.events.end(), "timerFired") == 0;
         waited += 10)
        runLoopFor(10);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "timerFired"), 1);
    gStage.startOneShot(1);
    gStage.stopOneShot();
    runLoopFor(20);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "timerFired"), 1);
}

TEST_F(StageTest, ErrorsInHandlersAreParkedAndEndTheRun) {
    struct Thrower : EventHandler {
        int code = 0;
        void keyTyped(uint8_t, bool, bool, bool) override {
            ++code;
            throw new ErrorDescriptor(code, "Broken %d", code);
        }
        void frameTick() override { throw 42; }
    } thrower;
    gStage.setHandler(&thrower);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(widget(), &press); // must not reach the toolkit
    ASSERT_NE(gPendingError, nullptr);
    EXPECT_STREQ(gPendingError->message(), "Broken 1");
    EXPECT_TRUE(platform::quitRequested());
    EXPECT_FALSE(dispatch::unhandledExceptionCaught());

    // A later error replaces the earlier one (reached here by forgetting the quit: once one is
    // pending no handler runs any more).
    platform::clearQuitRequest();
    dispatch::deliverKey('b');
    ASSERT_NE(gPendingError, nullptr);
    EXPECT_EQ(gPendingError->code(), 2);
    EXPECT_STREQ(gPendingError->message(), "Broken 2");

    platform::clearQuitRequest();
    dispatch::deliverFrameTick();
    EXPECT_TRUE(dispatch::unhandledExceptionCaught());
    EXPECT_TRUE(platform::quitRequested());
}

TEST_F(StageTest, OnceAQuitIsPendingNothingMoreReachesTheHandler) {
    MovieCounter movie;
    AlertRecorder alerts;
    gStage.startOneShot(100);
    gMessenger.postFinished(&rec.a);
    gMessenger.quit();

    dispatch::deliverFrameTick();
    EXPECT_TRUE(dispatch::deliverOneShot());
    dispatch::deliverKey('a');
    dispatch::deliverMouseMove(1, 1);
    dispatch::deliverMouseDrag(1, 1);
    dispatch::deliverMouseDown(1, 1);
    dispatch::deliverMouseUp(1, 1);
    dispatch::deliverDoubleClick(1, 1);
    dispatch::deliverActivate(false);
    dispatch::deliverActivate(true);
    gMessenger.postButtonClicked(&rec.b);
    EXPECT_EQ(dispatch::drainNotices(), 0);
    turn();
    dispatch::deliverClose(); // already on the way out: no second question
    EXPECT_TRUE(rec.events.empty()) << rec.events.front();
    EXPECT_TRUE(alerts.boxes().empty());
    EXPECT_EQ(movie.count, 1); // the picture still moves
}

TEST_F(StageTest, WithdrawnNoticesAreNeverDelivered) {
    gMessenger.postFinished(&rec.a);
    gMessenger.postButtonClicked(&rec.a);
    gMessenger.postFinished(&rec.b);
    gMessenger.postCommand(&rec.a, 3);
    gMessenger.withdrawFinished(&rec.a); // only A's finished
    EXPECT_EQ(dispatch::drainNotices(), 3);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"buttonClicked A", "finished B", "command A3"}));

    rec.events.clear();
    gMessenger.postFinished(&rec.a);
    gMessenger.postSceneRequest(&rec.b, 1);
    gMessenger.postCommand(&rec.a, 4);
    gMessenger.withdraw(&rec.a); // everything of A's
    EXPECT_EQ(dispatch::drainNotices(), 1);
    EXPECT_EQ(rec.events, std::vector<std::string>{"sceneRequest B1"});

    // Withdrawing everything while a pump is on its way: later notices still arrive one per
    // turn, in order.
    rec.events.clear();
    gMessenger.postFinished(&rec.a);
    gMessenger.postFinished(&rec.b);
    gMessenger.withdrawAll();
    EXPECT_EQ(dispatch::pendingNotices(), 0u);
    turn();
    EXPECT_TRUE(rec.events.empty());
    gMessenger.postButtonDown(&rec.a);
    gMessenger.postButtonDown(&rec.b);
    turn();
    EXPECT_EQ(rec.events, std::vector<std::string>{"buttonDown A"});
    turn();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"buttonDown A", "buttonDown B"}));
}

TEST_F(StageTest, ABoxTakesTheStageOutOfPlayUntilTheLastOneCloses) {
    gStage.show(true);
    runLoopFor(20); // the window system's own activation comes and goes
    rec.events.clear();
    gStage.startOneShot(3000);
    gMessenger.postFinished(&rec.a);
    {
        platform::ModalScope box;
        // At once, before the box's loop could run anything.
        EXPECT_EQ(rec.events, std::vector<std::string>{"deactivate"});
        EXPECT_FALSE(gStage.active());
        EXPECT_FALSE(gStage.oneShotRunning());
        EXPECT_EQ(gStage.oneShotInterval(), 3000);
        { platform::ModalScope fromADialog; }
        // What the window system reports meanwhile changes nothing.
        dispatch::deliverActivate(true);
        dispatch::deliverFrameTick();
        dispatch::deliverKey('a');
        turn();
        EXPECT_EQ(rec.events, std::vector<std::string>{"deactivate"});
        EXPECT_EQ(dispatch::pendingNotices(), 1u);
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"deactivate", "activate"}));
    EXPECT_GT(gStage.window()->oneShotRemaining(), 2900); // the whole delay again
    runLoopFor(20);                                       // the held notice flows again
    dispatch::deliverActivate(true); // the window system's late word: no second activate
    EXPECT_EQ(withoutTicks(rec.events),
              (std::vector<std::string>{"deactivate", "activate", "finished A"}));

    // A box over a stage that is already out of play (hidden, or behind another window)
    // neither deactivates it nor brings it back.
    dispatch::deliverActivate(false);
    gStage.show(false);
    rec.events.clear();
    { platform::ModalScope box; }
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(gStage.active());
}

// A handler that posts notices and then warns, from a typed key or from a frame tick, with the
// real frame timer and loop running: the frames go on behind the box (it is answered only after
// five of them), nothing reaches the handler from inside its own box, neither the notices nor
// frame ticks, and it hears of the box once going out of play and once coming back.
TEST_F(StageTest, AHandlerThatWarnsIsNotReenteredFromItsRealBox) {
    struct Warner : Recorder {
        bool fromFrame = false, warned = false, done = false;
        void warn() {
            warned = true;
            add("warn");
            gMessenger.postButtonClicked(&a);
            gMessenger.postFinished(&b);
            prefix = "in box: ";
            gAlerts.warning("The word \"%s\" has no picture.", "cat");
            prefix.clear();
            done = true;
        }
        void keyTyped(uint8_t, bool, bool, bool) override {
            if (!fromFrame && !warned)
                warn();
        }
        void frameTick() override {
            Recorder::frameTick();
            if (fromFrame && !warned)
                warn();
        }
    };
    for (bool fromFrame : {false, true}) {
        SCOPED_TRACE(fromFrame ? "from a frame" : "from a key");
        Warner warner;
        warner.fromFrame = fromFrame;
        gStage.setHandler(&warner);
        gStage.show(true);
        QCoreApplication::postEvent(
            widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z"));
        QString text;
        AnswerAfterServices<QMessageBox> answer(5, [&text](QMessageBox* box) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        for (int i = 0; i < 1000 && !warner.done; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_TRUE(warner.done);
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(text.toStdString(), "The word \"cat\" has no picture.");
        // Later turns: the notices flow, and the window system's own activation reports about
        // the box come and go without reaching the handler again.
        warner.events.erase(warner.events.begin(),
                            std::find(warner.events.begin(), warner.events.end(), "warn"));
        const size_t atAnswer = warner.events.size();
        // The notices and a few more frames.
        for (int i = 0; i < 1000 && warner.events.size() < atAnswer + 5; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(withoutTicks(warner.events),
                  (std::vector<std::string>{"warn", "in box: deactivate", "in box: activate",
                                            "buttonClicked A", "finished B"}));
        EXPECT_TRUE(gStage.active());
        gStage.setHandler(&rec);
    }
}

TEST_F(StageTest, CloseRequestAsksAndQuitsOnlyOnOk) {
    AlertRecorder alerts;
    alerts.answer(false);
    widget()->close();
    EXPECT_FALSE(platform::quitRequested());
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].kind, platform::BoxKind::Question);
    EXPECT_EQ(alerts.boxes()[0].text, "Are you sure you want to quit?");
    alerts.answer(true);
    widget()->close();
    EXPECT_TRUE(platform::quitRequested());
    EXPECT_TRUE(gStage.exists()); // the window stays until shutdown destroys it
}

// The first frame of a window just shown comes the moment it is active, not up to a period
// later: the first scene's first picture is not kept waiting.
// A box already open when the window shows keeps the stage out of play: the activation is left
// to the window system, after the box.
TEST_F(StageTest, ShowingUnderAnOpenBoxDoesNotActivate) {
    dispatch::deliverActivate(false);
    {
        platform::ModalScope box;
        gStage.show(true);
        EXPECT_FALSE(gStage.active());
    }
    EXPECT_FALSE(gStage.active());
}

// Showing activates the window at once, and its first frame follows without waiting a period;
// the window system's own report, once the window manager has taken the window on, changes
// nothing.
TEST_F(StageTest, ShowingActivatesTheWindowAndItsFirstFrameComesAtOnce) {
    dispatch::deliverActivate(false); // as while starting: built, not yet on the screen
    rec.events.clear();
    gStage.show(true);
    EXPECT_TRUE(gStage.active());
    turn();
    dispatch::deliverActivate(true);
    turn();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"activate", "frameTick"}));
}

TEST_F(StageTest, CursorModesDoNotStack) {
    gStage.setCursorMode(CursorHidden);
    gStage.setCursorMode(CursorHidden);
    EXPECT_EQ(gStage.window()->cursor(), platform::Cursor::Hidden);
    gStage.setCursorMode(CursorArrow);
    EXPECT_FALSE(gStage.cursorHidden());
    EXPECT_EQ(gStage.window()->cursor(), platform::Cursor::Arrow);
    gStage.setCursorMode(CursorWait);
    EXPECT_EQ(gStage.window()->cursor(), platform::Cursor::Wait);
    gStage.setCursorMode(CursorHidden);
    gStage.setCursorMode(99); // any other mode only shows the cursor again, as it was
    EXPECT_EQ(gStage.window()->cursor(), platform::Cursor::Wait);
    EXPECT_FALSE(gStage.cursorHidden());
}

TEST_F(StageTest, BackgroundDrawingShowsAfterTheNextFrame) {
    gStage.clearBackground(0x102030);
    platform::Pixmap picture(2, 2, platform::kOpaque | 0xABCDEF);
    picture.setPixel(1, 1, 0);                // transparent: the background stays
    gStage.drawIntoBackground(picture, 1, 2); // the set's own width
    const platform::Pixmap& shown = gStage.spriteWorld()->composed();
    EXPECT_EQ(shown.pixel(0, 0), platform::kOpaque | 0x000000u); // not yet composed
    dispatch::deliverFrameTick();
    EXPECT_EQ(shown.pixel(0, 1), platform::kOpaque | 0xABCDEFu);
    EXPECT_EQ(shown.pixel(1, 0), platform::kOpaque | 0x102030u);
    EXPECT_FALSE(gStage.spriteWorld()->isDirty());
}

TEST(StageSizes, MsToFramesRoundsUpToWholeFrames) {
    Stage stage; // not created: the default 40 ms frame
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},  {1, 1},  {40, 1},   {41, 2},
                                                 {80, 2}, {81, 3}, {2500, 63}};
    for (auto [ms, frames] : cases)
        EXPECT_EQ(stage.msToFrames(ms), frames) << ms;
}

TEST(StageCreate, ScreenSmallerThanTheStageIsRefused) {
    platform::startApplication(0, nullptr);
    const std::pair<platform::ScreenSize, bool> cases[] = {
        {{640, 480}, false}, {{800, 599}, false}, {{799, 600}, false}, {{800, 600}, true}};
    for (auto [screen, fits] : cases) {
        platform::setScreenSizeForTesting(screen);
        try {
            gStage.create("Vocky Tappit Assessment", 800, 600, 40);
            EXPECT_TRUE(fits);
            EXPECT_EQ(gStage.spriteWorld()->width(), 800);
        } catch (ErrorDescriptor* e) {
            EXPECT_FALSE(fits);
            EXPECT_EQ(e->code(), 0);
            EXPECT_STREQ(e->message(), "The screen must be set to at least 800 x 600.");
            delete e;
        }
        gStage.destroy();
        EXPECT_EQ(gStage.spriteWorld(), nullptr);
    }
    platform::setScreenSizeForTesting({});
    gStage.destroy(); // twice is harmless
}

TEST(StageWindowPlacement, FirstActivationCentresOnceWithAnExactClientArea) {
    dispatch::createStageForTesting(); // activates: placed
    EXPECT_TRUE(gStage.placed());
    gStage.show(true);
    QWidget* w = static_cast<QWidget*>(gStage.window()->nativeWidget());
    runLoopFor(20);
    const platform::Rect client = gStage.window()->clientRect();
    EXPECT_EQ(client.width(), 800);
    EXPECT_EQ(client.height(), 600);
    EXPECT_EQ(QString::fromUtf8("Vocky Tappit Assessment"), w->windowTitle());
    // Closing from the title bar, the task bar or the keyboard asks the quit question.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    // It may be maximised (the stage then shows scaled), never made smaller than the stage.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->minimumSize(), QSize(800, 600));
    w->move(5, 7);
    dispatch::deliverActivate(false);
    dispatch::deliverActivate(true);
    EXPECT_EQ(w->pos(), QPoint(5, 7)); // later activations leave it where the user put it
    dispatch::destroyStageForTesting();
}

// Showing activates the window and centres it at once; the first activation the window system
// reports centres it again, now that the window manager's frame is known, and from then on it
// stays where the user puts it.
// The settings or the command line start the program full screen: the window shows so, and the
// centring that a window gets leaves it be.
TEST(StageWindowPlacement, AStageWantedFullScreenShowsFullScreen) {
    platform::setFullScreenAtStart(true);
    dispatch::createStageForTesting();
    platform::setFullScreenAtStart(false);
    gStage.show(true);
    QWidget* w = static_cast<QWidget*>(gStage.window()->nativeWidget());
    runLoopFor(20);
    EXPECT_TRUE(w->windowState() & Qt::WindowFullScreen);
    dispatch::deliverActivate(false);
    dispatch::deliverActivate(true);
    EXPECT_TRUE(w->windowState() & Qt::WindowFullScreen);
    gStage.window()->setFullScreen(false);
    runLoopFor(20);
    EXPECT_EQ(w->size(), QSize(800, 600));
    dispatch::destroyStageForTesting();
}

TEST(StageWindowPlacement, ShowingCentresAndTheFirstReportedActivationCentresWithTheFrame) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::startApplication(0, nullptr);
    platform::clearQuitRequest();
    gStage.create("Vocky Tappit Assessment", 800, 600, 40); // hidden, inactive
    EXPECT_FALSE(gStage.placed());
    gStage.show(true);
    EXPECT_TRUE(gStage.active());
    EXPECT_FALSE(gStage.placed());
    QWidget* w = static_cast<QWidget*>(gStage.window()->nativeWidget());
    const QPoint centred = w->pos();
    w->move(5, 7); // as framing may shift it
    dispatch::deliverActivate(true);
    EXPECT_TRUE(gStage.placed());
    EXPECT_EQ(w->pos(), centred);
    w->move(9, 11);
    dispatch::deliverActivate(false);
    dispatch::deliverActivate(true);
    EXPECT_EQ(w->pos(), QPoint(9, 11));
    dispatch::destroyStageForTesting();
}

} // namespace
