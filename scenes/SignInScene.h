#pragma once
// The sign-in panel: who is at the keyboard. A name entry, eight rows of the known players
// ("Teacher" among them), two scroll buttons and Go.
//
// The main scene owns the panel, starts it while nobody is signed in, passes it the events and
// stops it when it reports. The player list is a snapshot taken at `start`, so a player made by
// this sign-in shows only the next time the panel starts.
//
// Typing completes a known name as soon as the typed beginning fits exactly one player, with the
// completed part selected so the next key replaces it; the list scrolls to the match. A click on
// a row copies its name into the entry; a double-click on a row, or Enter, presses Go. The mouse
// wheel over the panel scrolls the list a row a notch, as the scroll buttons do. Go opens
// `currentPlayer` under the entry's name (a name without a file becomes a new player at once)
// and posts one scene request with this panel as sender: 1 for a new player, 0 otherwise. A new
// name that differs from a listed child's only by accents, capitals or spaces asks "Are you
// <listed name>?" first: Yes signs that child in, No makes the new player.
//
// Each row remembers the player file it was read from. While the entry holds the name of the
// row last picked (clicked or completed to), or of the one row listed under that name, Go opens
// that row's file: a file whose stored name does not match its file name is still the player
// the row shows. The teacher is who the password check lets in under the reserved name, never a
// file that stores it: a row read from such a file opens as an ordinary child.
//
// A typed name is kept to what a player record holds and what the entry shows: a key that would
// make it longer than kPlayerNameBytes, wider than the entry, or begin with a space is refused,
// without the key click, and so is a character the font cannot show. Names are Latin-1: the
// letters with accents of a European classroom are typed, completed and listed like any other.

#include "foundation/String.h"
#include "framework/BaseScene.h"
#include "sprites/ButtonSprite.h"
#include "sprites/ImageSprite.h"
#include "sprites/TextSprite.h"

#include <array>
#include <cstdint>
#include <vector>

class SignInScene : public BaseScene {
  public:
    static constexpr int32_t kRowCount = 8;

    SignInScene() = default;
    ~SignInScene() override;

    // ---- Life cycle
    void start() override;
    void stop() override;

    // ---- Events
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
    int32_t quietFrames() const override;

    // ---- What the panel shows
    const TextSprite& entry() const { return entry_; }
    const TextSprite& row(int32_t i) const { return rows_[size_t(i)]; }
    const ButtonSprite& scrollUp() const { return scrollUp_; }
    const ButtonSprite& scrollDown() const { return scrollDown_; }
    const ButtonSprite& goButton() const { return goButton_; }
    const ImageSprite& panel() const { return panel_; }
    const std::vector<String>& names() const { return names_; }
    int32_t nameCount() const { return nameCount_; }
    int32_t visibleRows() const { return visibleRows_; }
    int32_t topRow() const { return topRow_; }

  private:
    using MouseEvent = void (EventHandler::*)(int32_t, int32_t);

    void loadPanel();
    void toButtons(MouseEvent event, int32_t x, int32_t y);
    void showRows();
    void updateScrollButtons();
    void updateGoButton();
    bool askWhetherListed(const String*& file);
    void scrollBy(int32_t rows);
    int32_t rowAt(int32_t x, int32_t y) const;
    bool accepts(uint8_t c) const;
    void completeName();
    bool nameCanSignIn() const;
    const String* fileOfEntry() const;
    void signIn();

    ImageSprite panel_;
    TextSprite entry_;
    std::array<TextSprite, kRowCount> rows_;
    ButtonSprite scrollUp_;
    ButtonSprite scrollDown_;
    ButtonSprite goButton_;
    std::vector<String> names_;    // as shown (nameForDisplay): what a picked row puts in the entry
    std::vector<String> files_;    // the player file of each name; "" for the teacher
    std::vector<String> rowTexts_; // what each row says: the name, told apart from its likes
    int32_t pickedRow_ = -1;       // index in names_ of the row last picked, -1 none
    int32_t nameCount_ = 0;
    int32_t visibleRows_ = 0;
    int32_t topRow_ = 0;
    bool signedIn_ = false; // Go has posted its request since the last start
};
