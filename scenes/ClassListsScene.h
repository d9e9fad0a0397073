#pragma once
// The panel of the teacher's lists on the map: "Class lists" over eight rows of list names,
// newest first, and the sign-in panel's two scroll buttons. The wheel over the panel scrolls a
// row a notch, as the buttons do. A click on a row chooses that list; a click outside the panel
// closes it.
//
// The main scene owns the panel, starts it when the map's "Class lists" button is clicked, passes
// it the events and stops it when it reports: one scene request with this panel as sender, 1
// when a list was chosen (`chosen` names it), 0 when the panel was closed. The names are a
// snapshot taken at `start`, from the lists' headers only (no list's words or media are read).

#include "framework/BaseScene.h"
#include "players/TeacherLists.h"
#include "sprites/ButtonSprite.h"
#include "sprites/ImageSprite.h"
#include "sprites/TextSprite.h"

#include <array>
#include <cstdint>
#include <vector>

class ClassListsScene : public BaseScene {
  public:
    static constexpr int32_t kRowCount = 8;

    ClassListsScene() = default;
    ~ClassListsScene() override;

    // ---- Life cycle
    void start() override;
    void stop() override;
    bool isRunning() const { return running_; }

    // Whether the data folder holds a list a child can take (one with words): the map shows its
    // button only then.
    static bool anyListToTake();

    // ---- Events
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void mouseWheel(int32_t x, int32_t y, int32_t notches) override;
    void buttonDown(Sender sender) override;
    void buttonClicked(Sender sender) override;

    // ---- What the panel shows
    const std::vector<TeacherListEntry>& lists() const { return lists_; }
    const TextSprite& row(int32_t i) const { return rows_[size_t(i)]; }
    const ImageSprite& panel() const { return panel_; }
    const ButtonSprite& scrollUp() const { return scrollUp_; }
    const ButtonSprite& scrollDown() const { return scrollDown_; }
    int32_t topRow() const { return topRow_; }
    // The list chosen, once the panel has reported a choice; null otherwise.
    const TeacherListEntry* chosen() const;

  private:
    using MouseEvent = void (EventHandler::*)(int32_t, int32_t);

    void showRows();
    void scrollBy(int32_t rows);
    int32_t rowAt(int32_t x, int32_t y) const;
    bool onPanel(int32_t x, int32_t y) const;
    void toButtons(MouseEvent event, int32_t x, int32_t y);
    void report(int32_t chosen);

    ImageSprite panel_;
    TextSprite title_;
    std::array<TextSprite, kRowCount> rows_;
    ButtonSprite scrollUp_;
    ButtonSprite scrollDown_;
    std::vector<TeacherListEntry> lists_;
    int32_t topRow_ = 0;
    int32_t chosen_ = -1;
    bool running_ = false;
    bool reported_ = false; // the one request since start has been posted
};
