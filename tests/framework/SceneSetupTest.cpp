// Set-up from layout records against the generated media set.

#include "framework/BaseScene.h"
#include "support/SceneHarness.h"

#include "foundation/ErrorDescriptor.h"
#include "media/Sound.h"
#include "sprites/ButtonSprite.h"
#include "sprites/MovieSprite.h"
#include "sprites/TextSprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Returns the message of the ErrorDescriptor that step throws, deleting it. A null message becomes
// "", so the text "(nothing thrown)" keeps a throw with an empty message apart from no throw.
std::string thrownMessage(const std::function<void()>& step) {
    try {
        step();
    } catch (ErrorDescriptor* e) {
        std::unique_ptr<ErrorDescriptor> owned(e);
        return e->message() ? e->message() : "";
    }
    return "(nothing thrown)";
}

class SceneSetup : public ::testing::Test {
  protected:
    SceneHarness h;
};

} // namespace

TEST_F(SceneSetup, RecordsPlaceWhatTheyLoad) {
    ButtonSprite button;
    // The record gives name, x, y and layer. The width shows the picture was really loaded.
    BaseScene::loadButton(button, "Intro", SpriteRecord{"Skip Intro", 349, 542, 3});
    EXPECT_EQ(button.x(), 349);
    EXPECT_EQ(button.y(), 542);
    EXPECT_EQ(button.layer(), 3);
    EXPECT_GT(button.width(), 0);

    CharacterSet font;
    BaseScene::loadCharacterSet(font, "General", "Arial 18");
    TextSprite field;
    // Fields are width 265, height 28, x 270, y 166 and layer 2. The sprite starts with no text.
    BaseScene::makeTextSprite(field, font, BoxRecord{265, 28, 270, 166, 2});
    EXPECT_EQ(field.width(), 265);
    EXPECT_EQ(field.height(), 28);
    EXPECT_EQ(field.length(), 0);
    EXPECT_EQ(field.x(), 270);
    EXPECT_EQ(field.layer(), 2);

    TextSprite label;
    // A text record sets the text, and the height comes from the font rather than the record.
    BaseScene::makeTextSprite(label, font, TextRecord{"Hello", 0, 0, 10, 20, 1});
    EXPECT_STREQ(label.text().text(), "Hello");
    EXPECT_EQ(label.height(), font.height());
}

TEST_F(SceneSetup, ReloadingAMovieKeepsPlaceLayerCropAndSize) {
    MovieSprite sphere;
    // The crop is 40 by 30 at 5,6 in the movie, shown at 100,200 on layer 4. A reload must keep
    // all of these, not the new movie's own size.
    BaseScene::loadCroppedMovieSprite(sphere, "Main", "Sphere Level 1", 5, 6, 40, 30, 100, 200, 4);
    BaseScene::reloadMovieSprite(sphere, "Main", "Sphere Level 2");
    EXPECT_EQ(sphere.x(), 100);
    EXPECT_EQ(sphere.y(), 200);
    EXPECT_EQ(sphere.layer(), 4);
    EXPECT_EQ(sphere.width(), 40);
    EXPECT_EQ(sphere.height(), 30);
    // Unloaded explicitly before the sprite goes out of scope.
    sphere.unload();
}

TEST_F(SceneSetup, AMissingFileNamesTheRecordsNameAndTheFolderOfTheCall) {
    ButtonSprite button;
    MovieSprite movie;
    Sound sound;
    EXPECT_EQ(thrownMessage([&] {
                  // The message uses the record's name and the folder passed to the call.
                  BaseScene::loadButton(button, "Main", SpriteRecord{"Lesson 21", 0, 0, 0});
              }),
              "Graphic resource \"Lesson 21\" not found in folder \"Main\".");
    EXPECT_EQ(thrownMessage(
                  [&] { BaseScene::loadMovieSprite(movie, "Intro", "Sphere Reload", 0, 0, 0); }),
              "Movie resource \"Sphere Reload\" not found in folder \"Intro\".");
    EXPECT_EQ(thrownMessage([&] { BaseScene::loadSound(sound, "General", "Buzzer"); }),
              "Audio resource \"Buzzer\" not found in folder \"General\".");
    // A failed load leaves the button without a sprite, so nothing was replaced before the lookup
    // failed.
    EXPECT_FALSE(button.hasSprite()) << "nothing changes before the file is found";
}
