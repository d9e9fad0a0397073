#pragma once
// The teacher's lists window: the class's lists on the left (newest first, with New, Copy and
// Delete), the list being edited on the right (its name, its language, its words with their
// sentences and pictures), the picture finder under the words, and a pane of messages. Words come
// in one by one ("Add word", then typing), by "Paste" or "Import..." (a text file, one word a
// line with an optional tab and sentence) and go out by "Export...". "Save" makes the speech the
// list lacks and saves it; a name typed in the name field and saved renames the list. Choosing a
// word shows the pictures found by its name at once.
//
// The window decides nothing about files or words: its owner (ListsKeeper) reads, saves and
// deletes lists and checks words, and the window shows what it says. Problems go to the message
// pane, so nothing holds the teacher up; a question (delete, a list changed by someone else
// meanwhile, changes not saved) is a message box.
//
// Like the progress window it is a real top-level window owned by the owner window, holding a
// ModalScope while it exists. The keeper's calls arrive straight from the toolkit and must not
// let exceptions escape.

#include "platform/teacher/TeacherListData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

class ListsKeeper {
  public:
    // ---- The lists in the data folder
    virtual std::vector<TeacherListEntry> lists(std::vector<std::string>& damaged) = 0;
    virtual bool load(const std::string& key, TeacherList& list) = 0;
    virtual ListSaved save(TeacherList& list) = 0;
    virtual bool remove(const std::string& key) = 0;

    // ---- Words (messages in UTF-8)
    virtual std::string wordProblem(std::string_view word) = 0;
    virtual std::string nameProblem(std::string_view name) = 0;
    virtual std::vector<std::string> readText(std::string_view text,
                                              std::vector<ListWord>& words) = 0;
    virtual std::string text(const std::vector<ListWord>& words) = 0;
    // What the built-in lists have for a word: their picture's file bytes and (English) sound,
    // empty for a word they do not hold.
    virtual std::string builtInPicture(const std::string& word) = 0;
    virtual std::string builtInSound(const std::string& word) = 0;
    // The file bytes of the neutral "listen" picture a word without a picture shows.
    virtual std::string listenPicture() = 0;
    // The full path of the media set's emoji table (Teacher Lists/Emoji.tsv).
    virtual std::string emojiTablePath() = 0;

    // The window's Close, Esc or frame button: the owner destroys the window.
    virtual void closed() = 0;

  protected:
    ~ListsKeeper() = default;
};

class ListsWindow {
  public:
    explicit ListsWindow(ListsKeeper& keeper);
    ~ListsWindow();
    ListsWindow(const ListsWindow&) = delete;
    ListsWindow& operator=(const ListsWindow&) = delete;

    void show();
    void bringToFront();

    // ---- For the tests: the frame (its controls have object names) and what it holds
    QWidget* frame() const;
    const TeacherList& draft() const;
    std::vector<std::string> messages() const;

    // Tests answer the file dialogs of Import... and "Picture from file..." (null restores them).
    using OpenFileHook = std::function<std::optional<std::string>(const std::string& title)>;
    static void setOpenFileHook(OpenFileHook hook);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
