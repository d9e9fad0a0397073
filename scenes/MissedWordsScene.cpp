/*
 * Shows the words a child got wrong after a test, one at a time, then hands back the wish to
 * retest them, or celebrates when nothing was missed. begin fills missed_ and a parallel media_
 * list from the answers and sets up the hint lines. Each next step shows one word: its typed and
 * right spellings marked from diffSpelling, its picture and its sound, with a counter. After the
 * last word, next unloads the word media and sets retestWanted_ instead. stop resets all of this
 * state and is called by begin and by the destructor.
 */
#include "scenes/MissedWordsScene.h"

#include "foundation/String.h"
#include "framework/SceneManager.h"
#include "media/CharacterSet.h"
#include "scenes/ResourceNames.h"
#include "scenes/SpellingDiff.h"
#include "scenes/WordListScene.h"

namespace {

// The hint sits in the lower part of the result panel (360 x 168 at 218, 124), under the
// percentage; the missed words show on a card below the panel.
constexpr int16_t kPanelLeft = 218, kPanelWidth = 360, kPanelBottom = 124 + 168;
constexpr int16_t kHintInset = 6;
constexpr BoxRecord kWordPanel = {500, 200, 150, 304, 2};
constexpr int16_t kPictureX = 170, kPictureY = 330, kPictureSize = 120;
constexpr TextRecord kTypedLabel = {"You wrote:", 320, 0, 310, 318, 1};
constexpr BoxRecord kTypedCard = {320, 50, 310, 342, 1};
constexpr TextRecord kRightLabel = {"The right spelling:", 320, 0, 310, 404, 1};
constexpr BoxRecord kRightCard = {320, 50, 310, 428, 1};
constexpr BoxRecord kCounter = {160, 0, 150, 462, 1};
constexpr SpriteRecord kStars = {"Stars", 158, 88, 0};
// The stars animation runs through its frames this many times before it hides.
constexpr int32_t kStarPasses = 2;

constexpr const char* kPerfectHint = "Every word right. Well done!";
constexpr const char* kFirstHint = "Press Next to see the words to learn.";
constexpr const char* kNextHint = "Press Next for the next word.";
constexpr const char* kRetestHint = "Press Next to try these words again.";
constexpr const char* kStopHint = "Press Stop to finish.";
constexpr const char* kCelebration = "Celebrate";

} // namespace

MissedWordsScene::~MissedWordsScene() {
    stop();
}

void MissedWordsScene::stop() {
    stars_.unload();
    counterText_.clear();
    rightCard_.drop();
    typedCard_.drop();
    rightLabel_.clear();
    typedLabel_.clear();
    picture_.disposeImage();
    panel_.disposeImage();
    stopText_.clear();
    hintText_.clear();
    missed_.clear();
    media_.clear();
    // -1 means no word shown yet, so the first next shows index 0.
    shown_ = -1;
    retestWanted_ = false;
    celebrating_ = false;
}

void MissedWordsScene::begin(const std::vector<Answer>& answers, const TestWords& test) {
    // Clearing first lets begin be called again without mixing the old answers into the new ones.
    stop();
    for (const Answer& answer : answers) {
        if (answer.right)
            continue;
        missed_.push_back(answer);
        // The same word as retestOf finds it; one the test lacks is a media-set word.
        media_.push_back(retestOf(test, {answer.word}).words.front());
    }

    const CharacterSet& font = gSceneManager.smallFont();
    // The Stop hint sits one font height plus the inset above the panel's bottom (292), and the
    // other hint is one line higher; with a 12-pixel font, stopY is 274 and the hint is at 262.
    const int32_t stopY = kPanelBottom - kHintInset - font.height();
    makeTextSprite(stopText_, font, kStopHint, kPanelWidth, 0, kPanelLeft, stopY, 1);
    stopText_.setCentered();
    makeTextSprite(hintText_, font, "", kPanelWidth, 0, kPanelLeft, stopY - font.height(), 1);
    hintText_.setCentered();

    if (missed_.empty()) {
        setHint(kPerfectHint);
        gSceneManager.playShared(kCelebration);
        loadAnimatedSprite(stars_, resources::assessmentFolder, kStars);
        celebrating_ = true;
        starTicks_ = 0;
    } else {
        setHint(kFirstHint);
    }
}

void MissedWordsScene::setHint(const char* text) {
    hintText_.setText(text);
}

void MissedWordsScene::next() {
    if (!hasNext())
        return;
    // With 3 missed words, a next at shown_ 2 gives 3 >= 3, so the scene asks for a retest instead
    // of advancing.
    if (shown_ + 1 >= int32_t(missed_.size())) {
        words_.unload();
        retestWanted_ = true;
        return;
    }
    ++shown_;
    showWord();
}

void MissedWordsScene::showWord() {
    // The card sprites are made only for the first word shown; later words reuse them.
    if (!panel_.imageWorld()) {
        const CharacterSet& small = gSceneManager.smallFont();
        makeImageSprite(panel_, kWordPanel);
        panel_.eraseAll();
        panel_.frameAll(0x000000);
        panel_.invalidate();
        makeImageSprite(picture_, kPictureSize, kPictureSize, kPictureX, kPictureY, 1);
        makeTextSprite(typedLabel_, small, kTypedLabel);
        makeTextSprite(rightLabel_, small, kRightLabel);
        typedCard_.make(kTypedCard.width, kTypedCard.height, kTypedCard.x, kTypedCard.y,
                        kTypedCard.layer);
        rightCard_.make(kRightCard.width, kRightCard.height, kRightCard.x, kRightCard.y,
                        kRightCard.layer);
        makeTextSprite(counterText_, small, kCounter);
        counterText_.setCentered();
    }
    const Answer& answer = missed_[size_t(shown_)];
    const SpellingDiff diff = diffSpelling(answer.typed, answer.word);
    const CharacterSet& large = gSceneManager.largeFont();
    typedCard_.show(large, answer.typed, diff.typed, SpellingCard::kWrongMark);
    rightCard_.show(large, answer.word, diff.right, SpellingCard::kMissedMark);

    String counter;
    counter.format("Word %d of %d", shown_ + 1, int32_t(missed_.size()));
    counterText_.setText(counter.text());
    // Only the last word gets the retest hint, telling the child what the next Next will do.
    setHint(shown_ + 1 < int32_t(missed_.size()) ? kNextHint : kRetestHint);

    words_.loadWord(media_[size_t(shown_)]);
    // The picture is cleared before the new word's picture is drawn into it.
    WordListScene::clearPicture(picture_);
    words_.showPicture(picture_);
    words_.playWord();
}

std::vector<std::string> MissedWordsScene::missedWords() const {
    std::vector<std::string> words;
    for (const Answer& answer : missed_)
        words.push_back(answer.word);
    return words;
}

void MissedWordsScene::sayAgain() {
    // Nothing is said before the first word or once the retest is wanted, because the word media
    // are unloaded then.
    if (shown_ >= 0 && !retestWanted_)
        words_.playWord();
}

void MissedWordsScene::frameTick() {
    if (!celebrating_)
        return;
    const int32_t frames = stars_.frames().count();
    // The step advances once every kStarTicksPerFrame ticks; with 10 frames, steps 0 to 19 show
    // and step 20 hides the stars. The check for no frames also keeps the modulo below from
    // dividing by zero.
    const int32_t step = starTicks_++ / kStarTicksPerFrame;
    if (frames <= 0 || step >= frames * kStarPasses) {
        stars_.setVisible(false);
        celebrating_ = false;
        return;
    }
    stars_.setFrame(step % frames);
}

int32_t MissedWordsScene::quietFrames() const {
    // While celebrating, every tick is needed to animate the stars.
    return celebrating_ ? 0 : INT32_MAX;
}
