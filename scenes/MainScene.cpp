#include "scenes/MainScene.h"

#include "foundation/Alerts.h"
#include "foundation/String.h"
#include "framework/SceneManager.h"
#include "media/ImageSet.h"
#include "players/Player.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/PracticeScene.h"
#include "scenes/TestWords.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <algorithm>

namespace {

constexpr const char* kFolder = "Main";
constexpr const char* kDarkBackground = "Main Scene Dark";
constexpr const char* kMapBackground = "Main Scene BG";
constexpr const char* kLessonFlags = "Lesson Flags";
constexpr const char* kSphereReload = "Sphere Reload";

struct Point {
    int16_t x;
    int16_t y;
};

// Lesson n is row n - 1: its button, its level mark's place (every mark stands at x 387) and
// the place of its flag.
struct LessonPlaces {
    Point button;
    Point mark;
    Point flag;
};
constexpr int16_t kMarkX = 387;
constexpr LessonPlaces kLessons[MainScene::kLessonCount] = {
    {{432, 568}, {kMarkX, 567}, {251, 567}}, {{450, 539}, {kMarkX, 543}, {251, 543}},
    {{449, 505}, {kMarkX, 519}, {251, 519}}, {{432, 474}, {kMarkX, 495}, {251, 495}},
    {{344, 469}, {kMarkX, 465}, {422, 465}}, {{325, 441}, {kMarkX, 441}, {422, 441}},
    {{326, 406}, {kMarkX, 417}, {422, 417}}, {{343, 376}, {kMarkX, 393}, {422, 393}},
    {{431, 372}, {kMarkX, 365}, {251, 365}}, {{450, 343}, {kMarkX, 341}, {251, 341}},
    {{449, 309}, {kMarkX, 317}, {251, 317}}, {{432, 279}, {kMarkX, 293}, {251, 293}},
    {{344, 270}, {kMarkX, 264}, {422, 264}}, {{325, 241}, {kMarkX, 240}, {422, 240}},
    {{326, 207}, {kMarkX, 216}, {422, 216}}, {{343, 177}, {kMarkX, 192}, {422, 192}},
    {{431, 176}, {kMarkX, 164}, {251, 164}}, {{450, 147}, {kMarkX, 140}, {251, 140}},
    {{449, 113}, {kMarkX, 116}, {251, 116}}, {{432, 83}, {kMarkX, 92}, {251, 92}},
};

constexpr int16_t kLessonButtonLayer = 1;
constexpr int16_t kLevelMarkLayer = 2;
constexpr int16_t kFlagLayer = 0;
constexpr int16_t kIndicatorLayer = 3;
constexpr int16_t kSphereLayer = 10;

// In lesson order: the activities of a lesson, top to bottom as they light.
constexpr SpriteRecord kActivityButtons[MainScene::kIndicatorCount] = {
    {"Pattern", 149, 492, kIndicatorLayer},     {"Karaoke", 217, 403, kIndicatorLayer},
    {"Recycler", 146, 330, kIndicatorLayer},    {"Pop A Word", 220, 250, kIndicatorLayer},
    {"Write Story", 146, 174, kIndicatorLayer}, {"Read Story", 214, 93, kIndicatorLayer},
};
// One more piece is earned every four lessons; the last only with the whole course.
constexpr SpriteRecord kMusicButtons[MainScene::kIndicatorCount] = {
    {"Strings", 568, 485, kIndicatorLayer},  {"Drums", 485, 400, kIndicatorLayer},
    {"Fountain", 577, 330, kIndicatorLayer}, {"Marimba", 491, 249, kIndicatorLayer},
    {"Chimes", 578, 168, kIndicatorLayer},   {"Pipe Dream", 500, 84, kIndicatorLayer},
};
constexpr SpriteRecord kPreTestButton = {"PreTest", 220, 564, kLessonButtonLayer};
constexpr SpriteRecord kPostTestButton = {"PostTest", 480, 564, kLessonButtonLayer};
// Practice stands left of the Pre-Test, the class lists right of the Post-Test.
constexpr SpriteRecord kPractiseButton = {"Practise", 90, 564, kLessonButtonLayer};
constexpr SpriteRecord kClassListsButton = {"Class Lists", 616, 564, kLessonButtonLayer};
constexpr Point kSphereLevelPlace = {750, 0};

// The spoken help of the map: the hint for choosing a test while none is chosen, the other
// once a list is chosen.
constexpr int32_t kHelpIndex = 0;
constexpr int32_t kHelpNoListVariant = 3;
constexpr int32_t kHelpListVariant = 4;

constexpr int32_t kLevelCount = MainScene::kLessonCount / MainScene::kLessonsPerLevel;

// How many activity indicators light for the player's current activity: those up to and
// including it, all of them once the lesson's activities are done.
int32_t litActivities(uint32_t activity) {
    switch (activity) {
    case ActivityCode::PATN:
        return 1;
    case ActivityCode::KARA:
        return 2;
    case ActivityCode::RECY:
        return 3;
    case ActivityCode::POPW:
        return 4;
    case ActivityCode::WRIT:
        return 5;
    case ActivityCode::READ:
    case ActivityCode::DONE:
        return 6;
    default:
        return 0;
    }
}

String numbered(const char* format, int32_t n) {
    String name;
    name.format(format, n);
    return name;
}

} // namespace

MainScene::~MainScene() {
    stop();
}

void MainScene::start() {
    dialogue_.start();
    interfaceBar_.start();
    interfaceBar_.enableReplay(false, false);
    interfaceBar_.enableNext(false);
    interfaceBar_.enableHelp(false, false);

    for (int32_t i = 0; i < kLessonCount; ++i) {
        const Point& place = kLessons[i].button;
        loadButton(lessonButtons_[size_t(i)], kFolder, numbered("Lesson %d", i + 1).text(), place.x,
                   place.y, kLessonButtonLayer);
    }
    loadAnimatedSprite(lessonFlag_, kFolder, kLessonFlags, 0, 0, kFlagLayer);
    lessonFlag_.setVisible(false);
    for (int32_t i = 0; i < kIndicatorCount; ++i) {
        loadButton(activityButtons_[size_t(i)], kFolder, kActivityButtons[i]);
        loadButton(musicButtons_[size_t(i)], kFolder, kMusicButtons[i]);
    }
    loadButton(preTestButton_, kFolder, kPreTestButton);
    loadButton(postTestButton_, kFolder, kPostTestButton);
    loadButton(practiseButton_, kFolder, kPractiseButton);
    loadButton(classListsButton_, kFolder, kClassListsButton);

    setScreen(ScreenBlank);
    if (currentPlayer.isSignedIn()) {
        currentPlayer.setChosenList(kPreTestList);
        state_ = ShowMap;
    } else {
        state_ = NeedSignIn;
    }
}

// The sign-in panel and the options are stopped here too when they still run (the run ending
// over them): their dialogs and sprites must not outlive the scene that feeds them.
void MainScene::stop() {
    classLists_.stop();
    classListsButton_.unload();
    sphereLevel_.unload();
    sphereReload_.unload();
    practiseButton_.unload();
    postTestButton_.unload();
    preTestButton_.unload();
    for (ButtonSprite& button : musicButtons_)
        button.unload();
    for (ButtonSprite& button : activityButtons_)
        button.unload();
    for (AnimatedSprite& mark : levelMarks_)
        mark.unload();
    lessonFlag_.unload();
    for (ButtonSprite& button : lessonButtons_)
        button.unload();
    interfaceBar_.stop();
    dialogue_.stop();
    options_.stop();
    signIn_.stop();
}

// ---- Screens

void MainScene::setScreen(Screen screen) {
    if (screen == ScreenBlank) {
        gStage.clearBackground(0x000000);
    } else {
        ImageSet picture;
        loadImageSet(picture, kFolder, screen == ScreenMap ? kMapBackground : kDarkBackground);
        picture.select(0);
        gStage.drawIntoBackground(picture.image(), picture.width(), picture.height());
    }

    const bool shown = screen == ScreenMap;
    for (AnimatedSprite& mark : levelMarks_)
        mark.setVisible(shown);
    auto showButton = [shown](ButtonSprite& button) {
        button.setVisible(shown);
        button.setEnabled(shown);
    };
    for (ButtonSprite& button : lessonButtons_)
        showButton(button);
    for (ButtonSprite& button : activityButtons_)
        showButton(button);
    for (ButtonSprite& button : musicButtons_)
        showButton(button);
    showButton(preTestButton_);
    showButton(postTestButton_);
    showButton(practiseButton_);
    // Only where there is a list to take: a class without lists sees the map as it always was.
    classListsButton_.setVisible(false);
    classListsButton_.setEnabled(false);
    if (shown && ClassListsScene::anyListToTake())
        showButton(classListsButton_);
    sphereReload_.setVisible(shown);
    sphereLevel_.setVisible(shown);
    interfaceBar_.setVisible(shown);
    // The flag belongs to the map: it must not stay over the dark screen when the pointer never
    // left a lesson before the map went away.
    if (!shown)
        lessonFlag_.setVisible(false);

    if (screen == ScreenDark)
        gStage.render();
}

void MainScene::showProgress() {
    // A damaged file may hold any lesson: the map shows the nearest one it can draw (the last
    // lesson above the course, the completed course below it), and the record keeps what it read.
    const int32_t lesson = std::clamp(currentPlayer.lesson(), kCourseComplete, kLessonCount - 1);
    const bool complete = lesson < 0;

    const int32_t marks = complete ? kLessonCount : lesson + 1;
    for (int32_t i = 0; i < kLessonCount; ++i) {
        AnimatedSprite& mark = levelMarks_[size_t(i)];
        mark.unload();
        if (i < marks) {
            const Point& place = kLessons[i].mark;
            loadAnimatedSprite(mark, kFolder, numbered("Level %d", i / kLessonsPerLevel + 1).text(),
                               place.x, place.y, kLevelMarkLayer);
        }
    }

    for (ButtonSprite& button : lessonButtons_)
        button.setEnabled(true);

    const int32_t lit = complete ? kIndicatorCount : litActivities(currentPlayer.activity());
    for (int32_t i = 0; i < kIndicatorCount; ++i)
        activityButtons_[size_t(i)].setEnabled(i < lit);

    const int32_t earned =
        complete ? kIndicatorCount : (lesson + kLessonsPerLevel - 1) / kLessonsPerLevel;
    for (int32_t i = 0; i < kIndicatorCount - 1; ++i)
        musicButtons_[size_t(i)].setEnabled(i < earned);
    musicButtons_[kIndicatorCount - 1].setEnabled(complete);

    const bool practice = hasWordsToPractise();
    practiseButton_.setVisible(practice);
    practiseButton_.setEnabled(practice);

    // Loaded and never played, so each shows its first frame.
    loadMovieSprite(sphereReload_, kFolder, kSphereReload, 0, 0, kSphereLayer);
    sphereLevelShown_ = complete ? kLevelCount : lesson / kLessonsPerLevel + 1;
    loadMovieSprite(sphereLevel_, kFolder, numbered("Sphere Level %d", sphereLevelShown_).text(),
                    kSphereLevelPlace.x, kSphereLevelPlace.y, kSphereLayer);
}

// The flag of the lesson under the pointer, beside it; none off every lesson. When a button and
// a mark of different lessons overlap, the later lesson wins.
void MainScene::updateLessonFlag(int32_t x, int32_t y) {
    lessonFlag_.setVisible(false);
    for (int32_t i = 0; i < kLessonCount; ++i) {
        if (levelMarks_[size_t(i)].hitTest(x, y) || lessonButtons_[size_t(i)].hitTest(x, y)) {
            lessonFlag_.setFrame(i);
            lessonFlag_.setPosition(kLessons[i].flag.x, kLessons[i].flag.y);
            lessonFlag_.setVisible(true);
        }
    }
}

// ---- Choices, help and leaving

template <class Operation> void MainScene::forEachMapButton(Operation operation) {
    for (ButtonSprite& button : lessonButtons_)
        operation(button);
    operation(preTestButton_);
    operation(postTestButton_);
    operation(classListsButton_);
}

bool MainScene::isMapButton(Sender sender) const {
    for (const ButtonSprite& button : lessonButtons_)
        if (sender == &button)
            return true;
    return sender == &preTestButton_ || sender == &postTestButton_ || sender == &classListsButton_;
}

// The scene stays as it is until the manager replaces it with the assessment.
void MainScene::choose(Sender sender) {
    int32_t list = 0;
    if (sender == &classListsButton_) {
        openClassLists();
        return;
    }
    if (sender == &preTestButton_) {
        list = kPreTestList;
    } else if (sender == &postTestButton_) {
        list = kPostTestList;
    } else {
        while (list < kLessonCount && sender != &lessonButtons_[size_t(list)])
            ++list;
        if (list == kLessonCount)
            return;
    }
    currentPlayer.setChosenList(list);
    gMessenger.postSceneRequest(this, AssessmentSceneId);
}

// ---- The teacher's lists

void MainScene::openClassLists() {
    classLists_.start();
    state_ = ClassLists;
}

void MainScene::closeClassLists() {
    classLists_.stop();
    if (state_ == ClassLists)
        state_ = MapReady;
}

// The whole list is read now, pictures and sounds included: the test runs from memory. A list
// deleted or spoilt since the panel opened is said, and the map (without the list) comes back.
void MainScene::classListsDone() {
    const TeacherListEntry* chosen = classLists_.chosen();
    if (chosen == nullptr) {
        closeClassLists();
        return;
    }
    TeacherList list;
    FileSpec folder;
    if (folder.setFromPath(gSettings.dataPath().text()) &&
        loadTeacherList(folder, chosen->key, list) && !list.words.empty()) {
        setNextTest(teacherListTest(list));
        gMessenger.postSceneRequest(this, AssessmentSceneId);
        return;
    }
    gAlerts.warning("The list \"%s\" could not be read. It may have been deleted or changed on "
                    "another computer.",
                    chosen->name.c_str());
    closeClassLists();
    setScreen(ScreenMap);
}

void MainScene::showHelp() {
    if (state_ != MapReady)
        return;
    const int32_t variant = currentPlayer.chosenList() < 0 ? kHelpNoListVariant : kHelpListVariant;
    dialogue_.playHelp(MainSceneId, kHelpIndex, variant);
    state_ = MapHelp;
}

// Help is offered again, without the inactivity watch: the automatic hint comes once per map.
void MainScene::endHelp() {
    dialogue_.stop();
    interfaceBar_.enableHelp(true, false);
    state_ = MapReady;
}

void MainScene::signInDone() {
    signIn_.stop();
    interfaceBar_.showPlayer();
    state_ = ShowMap;
    if (currentPlayer.isTeacher()) {
        options_.start();
        state_ = TeacherOptions;
    }
}

void MainScene::optionsDone() {
    options_.stop();
    state_ = ShowMap;
}

// A child whose file could not be made plays from memory and is not "signed in" by its file;
// Stop must still sign that child out rather than offer to quit the program.
void MainScene::stopPressed() {
    closeClassLists();
    if (currentPlayer.isSignedIn() || currentPlayer.name().length() > 0) {
        currentPlayer.close();
        state_ = NeedSignIn;
    } else if (gStage.confirmQuit()) {
        gMessenger.quit();
    }
}

// ---- Events

void MainScene::frameTick() {
    switch (state_) {
    case NeedSignIn:
        setScreen(ScreenDark);
        signIn_.start();
        state_ = SigningIn;
        break;
    case SigningIn:
        signIn_.frameTick();
        break;
    case ShowMap:
        setScreen(ScreenMap);
        showProgress();
        interfaceBar_.enableReplay(false, false);
        interfaceBar_.enableNext(false);
        interfaceBar_.enableHelp(true, true);
        state_ = MapReady;
        break;
    default:
        break;
    }
    interfaceBar_.frameTick();
}

// Signing in and on the map the tick only passes on, to the panel and the bar; the two states
// that set a screen up act on their tick.
int32_t MainScene::quietFrames() const {
    switch (state_) {
    case NeedSignIn:
    case ShowMap:
        return 0;
    case SigningIn:
        return std::min(signIn_.quietFrames(), interfaceBar_.quietFrames());
    default:
        return interfaceBar_.quietFrames();
    }
}

// The pointer goes to the sign-in panel while it runs, to the 22 map buttons while the map is
// up, and to the bar in every state.
void MainScene::passMouse(MouseEvent event, int32_t x, int32_t y) {
    if (state_ == SigningIn) {
        (signIn_.*event)(x, y);
    } else if (state_ == ClassLists) {
        (classLists_.*event)(x, y);
    } else if (onMap()) {
        forEachMapButton([event, x, y](ButtonSprite& button) { (button.*event)(x, y); });
        (practiseButton_.*event)(x, y);
    }
    (interfaceBar_.*event)(x, y);
}

void MainScene::mouseDown(int32_t x, int32_t y) {
    passMouse(&EventHandler::mouseDown, x, y);
}

void MainScene::mouseUp(int32_t x, int32_t y) {
    passMouse(&EventHandler::mouseUp, x, y);
}

void MainScene::mouseMove(int32_t x, int32_t y) {
    if (onMap())
        updateLessonFlag(x, y);
    passMouse(&EventHandler::mouseMove, x, y);
}

void MainScene::mouseDrag(int32_t x, int32_t y) {
    passMouse(&EventHandler::mouseDrag, x, y);
}

void MainScene::doubleClick(int32_t x, int32_t y) {
    if (state_ == SigningIn)
        signIn_.doubleClick(x, y);
}

void MainScene::mouseWheel(int32_t x, int32_t y, int32_t notches) {
    if (state_ == SigningIn)
        signIn_.mouseWheel(x, y, notches);
    else if (state_ == ClassLists)
        classLists_.mouseWheel(x, y, notches);
}

void MainScene::keyTyped(uint8_t c, bool shift, bool control, bool alt) {
    if (state_ == SigningIn)
        signIn_.keyTyped(c, shift, control, alt);
    else if (state_ == MapHelp && c == ' ')
        endHelp();
    interfaceBar_.keyTyped(c, shift, control, alt);
}

void MainScene::buttonDown(Sender sender) {
    if (state_ == SigningIn)
        signIn_.buttonDown(sender);
    else if (state_ == ClassLists)
        classLists_.buttonDown(sender);
    else if (onMap() && (isMapButton(sender) || sender == &practiseButton_))
        gSceneManager.playButtonClick();
    interfaceBar_.buttonDown(sender);
}

void MainScene::buttonClicked(Sender sender) {
    if (state_ == SigningIn) {
        signIn_.buttonClicked(sender);
    } else if (state_ == ClassLists) {
        classLists_.buttonClicked(sender);
    } else if (onMap()) {
        if (state_ == MapHelp)
            endHelp();
        if (sender == &practiseButton_)
            gMessenger.postSceneRequest(this, PracticeSceneId);
        else
            choose(sender);
    }
    interfaceBar_.buttonClicked(sender);
}

void MainScene::finished(Sender sender) {
    if (state_ == MapHelp && sender == &dialogue_)
        endHelp();
    interfaceBar_.finished(sender);
    // The dialogue follows the ends of its own clips through here.
    dialogue_.finished(sender);
}

void MainScene::command(Sender sender, int32_t code) {
    if (sender != &interfaceBar_)
        return;
    // Replay and Next stay disabled on the map, so only these two arrive.
    if (code == InterfaceScene::StopCommand)
        stopPressed();
    else if (code == InterfaceScene::HelpCommand)
        showHelp();
}

void MainScene::sceneRequest(Sender sender, int32_t /*value*/) {
    if (state_ == SigningIn && sender == &signIn_)
        signInDone();
    else if (state_ == TeacherOptions && sender == &options_)
        optionsDone();
    else if (state_ == ClassLists && sender == &classLists_)
        classListsDone();
}

// The sphere movies never play here, so there is nothing of the scene's own to pause.
void MainScene::activate(bool active) {
    signIn_.activate(active);
    dialogue_.activate(active);
    interfaceBar_.activate(active);
}
