#pragma once
// The teacher's screen for managing players. It draws nothing into the stage: it opens the
// modeless "Player Options" dialog over it, with the list of players (extended multiple
// selection) and the buttons Done, Create, Export, Delete, Password..., Answers... and
// Progress... . Export writes the progress report of the selected players, Answers... every
// answer they gave with the words each got wrong most often (players/AnswersExport.h), and
// Progress... opens the progress window for them (platform/ProgressWindow.h), which saves a PDF
// report. Lists... opens the window of the teacher's own word lists
// (platform/teacher/ListsWindow.h). Exports are proposed in the folder of the last export
// (platform/ExportFolder.h). Create opens the small "Create Player" dialog with a name field, OK
// and Cancel.
//
// The main scene starts it when the teacher signs in. Done, Enter or Esc in the options dialog
// close it and post a scene request (value 0) with this scene as sender; the main scene then
// calls `stop`, which closes the create dialog if it is still open. The list is refilled after
// every create, cancel and delete, so it matches the data folder at that moment.
//
// The dialogs live in platform/DialogWindow; this scene keeps their layout records and handles
// their commands by control id. While either dialog is open the stage is out of play.

#include "framework/BaseScene.h"
#include "platform/DialogWindow.h"
#include "platform/ProgressWindow.h"
#include "platform/teacher/ListsWindow.h"
#include "scenes/TeacherListsKeeper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FileSpec;
class String;

class OptionsScene : public BaseScene {
  public:
    // Control ids, as the dialogs report them.
    enum ControlId : int32_t {
        DoneButton = 1000,
        CreateButton = 1001,
        ExportButton = 1002,
        DeleteButton = 1003,
        PlayerList = 1004,
        PasswordButton = 1005,
        AnswersButton = 1006,
        ProgressButton = 1007,
        ListsButton = 1008,
        OkButton = 1100,
        CancelButton = 1101,
        NameField = 1102,
    };

    OptionsScene();
    ~OptionsScene() override;

    void start() override;
    void stop() override;

    // ---- For the owner and the tests
    bool optionsOpen() const { return optionsDialog_ != nullptr; }
    bool createOpen() const { return createDialog_ != nullptr; }
    bool progressOpen() const { return progressWindow_ != nullptr; }
    platform::ListsWindow* listsWindow() const { return listsWindow_.get(); }
    int32_t listCount() const { return listCount_; }

  private:
    // Hands the dialogs' commands to the scene, guarded like every entry from the window.
    class Commands : public platform::DialogListener {
      public:
        explicit Commands(OptionsScene& scene) : scene_(scene) {}
        void dialogCommand(platform::DialogWindow& dialog, int32_t id) override;

      private:
        OptionsScene& scene_;
    };

    void handleCommand(const platform::DialogWindow& dialog, int32_t id);
    void done();
    void fillPlayerList();
    void updateListButtons();
    std::vector<String> selectedNames() const;
    void bringOptionsToFront();
    void openCreateDialog();
    void createPlayer();
    void closeCreateDialog();
    void deleteSelected();
    using ExportWriter = bool (*)(const std::vector<String>& names, FileSpec& file);
    void exportSelected(const char* proposedName, ExportWriter write, const char* what);
    void exportTo(const char* proposedName, bool text, const std::function<bool(FileSpec&)>& write,
                  const char* what);
    void openProgress();
    void saveProgressPdf();
    void closeProgress();
    void openLists();
    void changePassword();

    Commands commands_{*this};
    std::unique_ptr<platform::DialogWindow> optionsDialog_;
    std::unique_ptr<platform::DialogWindow> createDialog_;
    std::unique_ptr<platform::ProgressWindow> progressWindow_;
    // The teacher's lists window and its owner side (scenes/TeacherListsKeeper.h).
    std::unique_ptr<TeacherListsKeeper> listsKeeper_;
    std::unique_ptr<platform::ListsWindow> listsWindow_;
    int32_t listCount_ = 0;
};
