#pragma once
// The lists window's owner side (platform/teacher/ListsWindow.h): the teacher's lists in the data
// folder (players/TeacherLists.h), the words as text (players/ListText.h), and the media set's
// pictures and sounds of the built-in words and its table of emoji names. The options scene
// keeps one while the window is open.

#include "platform/teacher/ListsWindow.h"

#include <functional>

class TeacherListsKeeper final : public platform::ListsKeeper {
  public:
    explicit TeacherListsKeeper(std::function<void()> closed) : closed_(std::move(closed)) {}

    std::vector<TeacherListEntry> lists(std::vector<std::string>& damaged) override;
    bool load(const std::string& key, TeacherList& list) override;
    ListSaved save(TeacherList& list) override;
    bool remove(const std::string& key) override;
    std::string wordProblem(std::string_view word) override;
    std::string nameProblem(std::string_view name) override;
    std::vector<std::string> readText(std::string_view text, std::vector<ListWord>& words) override;
    std::string text(const std::vector<ListWord>& words) override;
    std::string builtInPicture(const std::string& word) override;
    std::string builtInSound(const std::string& word) override;
    std::string listenPicture() override;
    std::string emojiTablePath() override;
    void closed() override;

  private:
    std::function<void()> closed_;
};
