#pragma once
// The hub: the lesson map, and the way onto it.
//
// While nobody is signed in the stage is dark and the sign-in panel runs. The teacher passes
// through the player options first. Then the map shows: twenty lesson buttons climbing the
// screen with a level mark beside every lesson the child has reached, six activity and six music
// indicators lit from the child's progress, two sphere pictures and the two test buttons.
// Choosing a lesson or a test sets the player's chosen list and asks for the assessment; Help
// speaks a hint through the dialogue; Stop signs the child out (or, with nobody signed in,
// asks whether to quit).
//
// Where the data folder holds a teacher's list with words, a "Class lists" button stands beside
// the test buttons (without one it is hidden, and the map is as it always was). It opens the
// panel of the lists (ClassListsScene); choosing one reads the whole list, pictures and sounds
// included, and hands it to the assessment, so the child can finish it even if it is deleted
// meanwhile. A list that can no longer be read is said, and the map comes back.
//
// The scene owns five sub-scenes and feeds them itself: the dialogue, the interface bar, the
// sign-in panel, the options and the class lists' panel (which, while open, takes the mouse from
// the map). The bar sees the mouse, keys, frames and notices in every
// state, after the scene's own handling; the sign-in panel only while it runs; the options get
// no events at all (their dialogs take input directly) and are only waited for.
//
// The indicators only light and unlight: they are never given mouse events, so a click on
// them plays nothing and chooses nothing.
//
// Beside them, "Practise" shows while the child has missed words to practise and opens a
// practice round (PracticeScene).

#include "framework/BaseScene.h"
#include "players/Player.h"
#include "scenes/ClassListsScene.h"
#include "scenes/InterfaceScene.h"
#include "scenes/OptionsScene.h"
#include "scenes/SignInScene.h"
#include "scenes/TandMScene.h"
#include "sprites/AnimatedSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/MovieSprite.h"

#include <array>
#include <cstdint>

class MainScene : public BaseScene {
  public:
    enum State : int32_t {
        Unset = -1, // constructed, not started
        NeedSignIn = 0,
        SigningIn = 1,
        TeacherOptions = 2,
        ShowMap = 3,
        MapReady = 4,
        MapHelp = 5,
        ClassLists = 6, // the panel of the teacher's lists is open over the map
    };
    enum Screen : int32_t { ScreenBlank = -1, ScreenDark = 0, ScreenMap = 1 };

    static constexpr int32_t kLessonCount = kCourseLessonCount;
    static constexpr int32_t kIndicatorCount = 6;
    static constexpr int32_t kLessonsPerLevel = 4;

    MainScene() = default;
    ~MainScene() override;

    void start() override;
    void stop() override;

    void frameTick() override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void doubleClick(int32_t x, int32_t y) override;
    void mouseWheel(int32_t x, int32_t y, int32_t notches) override;
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override;
    void buttonDown(Sender sender) override;
    void buttonClicked(Sender sender) override;
    void finished(Sender sender) override;
    void command(Sender sender, int32_t code) override;
    void sceneRequest(Sender sender, int32_t value) override;
    void activate(bool active) override;
    int32_t quietFrames() const override;

    // ---- What the screen shows (for tests and screenshots)
    int32_t state() const { return state_; }
    const TandMScene& dialogue() const { return dialogue_; }
    const InterfaceScene& interfaceBar() const { return interfaceBar_; }
    const SignInScene& signIn() const { return signIn_; }
    const OptionsScene& options() const { return options_; }
    // Lesson n (1 to 20) is index n - 1.
    const ButtonSprite& lessonButton(int32_t i) const { return lessonButtons_[size_t(i)]; }
    const AnimatedSprite& levelMark(int32_t i) const { return levelMarks_[size_t(i)]; }
    const AnimatedSprite& lessonFlag() const { return lessonFlag_; }
    const ButtonSprite& activityButton(int32_t i) const { return activityButtons_[size_t(i)]; }
    const ButtonSprite& musicButton(int32_t i) const { return musicButtons_[size_t(i)]; }
    const ButtonSprite& preTestButton() const { return preTestButton_; }
    const ButtonSprite& postTestButton() const { return postTestButton_; }
    const ButtonSprite& practiseButton() const { return practiseButton_; }
    const ButtonSprite& classListsButton() const { return classListsButton_; }
    const ClassListsScene& classLists() const { return classLists_; }
    const MovieSprite& sphereReload() const { return sphereReload_; }
    const MovieSprite& sphereLevel() const { return sphereLevel_; }
    // The level the sphere shows (1 to 5), 0 before the map was first shown.
    int32_t sphereLevelShown() const { return sphereLevelShown_; }

  private:
    void setScreen(Screen screen);
    void showProgress();
    void updateLessonFlag(int32_t x, int32_t y);
    void showHelp();
    void endHelp();
    void choose(Sender sender);
    void signInDone();
    void optionsDone();
    void stopPressed();
    void openClassLists();
    void classListsDone();
    void closeClassLists();
    bool onMap() const { return state_ == MapReady || state_ == MapHelp; }
    bool isMapButton(Sender sender) const;
    // The 22 buttons that choose: the lessons in order, then the two tests.
    template <class Operation> void forEachMapButton(Operation operation);
    using MouseEvent = void (EventHandler::*)(int32_t, int32_t);
    void passMouse(MouseEvent event, int32_t x, int32_t y);

    TandMScene dialogue_;
    InterfaceScene interfaceBar_;
    SignInScene signIn_;
    OptionsScene options_;
    std::array<ButtonSprite, kLessonCount> lessonButtons_;
    AnimatedSprite lessonFlag_;
    std::array<AnimatedSprite, kLessonCount> levelMarks_;
    std::array<ButtonSprite, kIndicatorCount> activityButtons_;
    std::array<ButtonSprite, kIndicatorCount> musicButtons_;
    ButtonSprite preTestButton_;
    ButtonSprite postTestButton_;
    ButtonSprite practiseButton_;
    ButtonSprite classListsButton_;
    ClassListsScene classLists_;
    MovieSprite sphereReload_;
    MovieSprite sphereLevel_;
    int32_t sphereLevelShown_ = 0;
    int32_t state_ = Unset;
};
