/*
 * The window where a teacher makes and edits word lists: the class's saved lists on the left, and
 * on the right the list being edited, with its name, language, a table of words, a row for finding
 * emoji pictures, a message pane and Save and Close. Edits change the `draft` record held in Impl
 * and set `dirty`. The table is redrawn from the draft by showDraft and setRow, with `filling` set
 * so that the table's own change signals are not taken as edits. The keeper loads, stores and
 * checks lists and gives the built-in pictures and sounds. Save drops empty rows, checks the draft
 * the way an import would, makes its speech, then stores it, and handles a list that someone else
 * changed or deleted meanwhile. Dropping an unsaved draft asks first, through mayLeave.
 */
#include "platform/teacher/ListsWindow.h"

#include "platform/boxes/DialogWindow.h"
#include "platform/boxes/FileDialogs.h"
#include "platform/boxes/MessageBox.h"
#include "platform/speech/ListSpeech.h"
#include "platform/system/UserFolders.h"
#include "platform/teacher/ListPictures.h"
#include "platform/teacher/TeacherFrame.h"
#include "platform/teacher/WidgetMap.h"
#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace platform {

namespace {

// The window's title, and the caption of each question box it asks.
constexpr const char* kCaption = "Lists";
// The role under which a list item keeps its list's key and a found picture keeps its code points.
constexpr int kKeyRole = Qt::UserRole;
// The side in pixels of a picture in the table or among the pictures found; iconOf scales the 120
// x 120 pictures down to it.
constexpr int kIconSide = 48;
// An imported text file larger than this is no list of 50 words.
constexpr qint64 kMostImportBytes = 1 << 20;

// The table's columns in order, so each value is that column's index.
enum Column { PictureColumn, WordColumn, SentenceColumn, SoundColumn };

// When set through setOpenFileHook, it answers in place of the open-file dialog: it gets the
// dialog's title and gives a path or nothing.
ListsWindow::OpenFileHook gOpenFileHook;

// A list's stored text is Latin-1, so each byte becomes one character on screen.
QString fromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The Latin-1 form of typed text; the first character it has no place for in `foreign`.
std::string toLatin1(const QString& text, char32_t& foreign) {
    std::string out;
    // It stays 0 when every character fits, which is how callers know that nothing was dropped.
    foreign = 0;
    for (const char32_t c : text.toUcs4()) {
        // The right single quotation mark is turned into the plain apostrophe, so it is kept
        // rather than dropped.
        const char32_t code = c == U'\u2019' ? U'\'' : c;
        // A character past 0xFF is left out and only the first one is reported: "AĀBĂ" gives "AB"
        // with foreign set to Ā (0x100), while ÿ (0xFF) is kept.
        if (code > 0xFF) {
            if (foreign == 0)
                foreign = code;
            continue;
        }
        out += char(code);
    }
    return out;
}

// "1 word", "5 words".
std::string wordCount(size_t count) {
    // For example, 0 gives "0 words".
    return std::to_string(count) + (count == 1 ? " word" : " words");
}

QIcon iconOf(const std::string& png) {
    // An empty or unreadable PNG gives a null icon. Otherwise the picture is scaled to fit
    // kIconSide keeping its shape, so 120 x 120 becomes 48 x 48.
    QImage image;
    if (png.empty() ||
        !image.loadFromData(reinterpret_cast<const uchar*>(png.data()), qsizetype(png.size())))
        return {};
    return QIcon(QPixmap::fromImage(
        image.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// A teacher's own pictures and word lists are in their documents (or home) folder, never in the
// program's folder, which is the current one.
std::string openFolder() {
    // The documents folder is used only when it names an existing folder; otherwise the home
    // folder is used, in the file system's encoding.
    const std::string documents = userDocumentsFolder();
    return QFileInfo(QFile::decodeName(documents.c_str())).isDir()
               ? documents
               : std::string(QFile::encodeName(QDir::homePath()).constData());
}

std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) {
    // The hook gets only the title: the filter and the starting folder go to the real dialog
    // alone.
    if (gOpenFileHook)
        return gOpenFileHook(title);
    return chooseOpenFileDialog(title, filter, openFolder());
}

} // namespace

// Everything the window holds; ListsWindow only forwards to it. The finder reads the emoji table
// once, when the window is made.
struct ListsWindow::Impl {
    explicit Impl(ListsKeeper& k) : keeper(k), finder(k.emojiTablePath()) {}

    ListsKeeper& keeper;
    EmojiFinder finder;
    ModalScope scope;
    QObject guard; // the context of every connection: they end with this record
    // A guarded pointer that reads null once the frame is destroyed, which ListsWindow's methods
    // check before use.
    QPointer<TeacherFrame> frame;
    QListWidget* lists = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* language = nullptr;
    QTableWidget* words = nullptr;
    QPushButton* addWord = nullptr;
    QLineEdit* find = nullptr;
    QListWidget* pictures = nullptr;
    QPlainTextEdit* messagePane = nullptr;

    // The list as edited. The fields and table show it, and its changes reach the keeper only
    // through save.
    TeacherList draft;
    // Set by edits and cleared when a list is opened, saved or deleted, or when the teacher agrees
    // to leave it; mayLeave asks only while it is set.
    bool dirty = false;
    // True while the table is being written from the draft, so cellEdited and the current-cell
    // handler ignore the changes that writing makes.
    bool filling = false;
    // Every message said, in order; messages() gives them out.
    std::vector<std::string> messages;
    // The damaged files already reported, so each is said once however often the lists are
    // refilled.
    std::set<std::string> damagedTold;
    // Shown for a word with no picture: the keeper's listen picture in its frame.
    QIcon listenIcon;

    void build();
    QPushButton* button(const char* objectName, const char* caption, void (Impl::*action)());
    void say(const std::string& message);
    void fillLists(const std::string& selectKey);
    void showDraft();
    void setRow(int row);
    bool mayLeave();
    void open(const std::string& key);

    // ---- Actions
    void newList();
    void copyList();
    void deleteList();
    void listChosen();
    void nameEdited();
    void languageChosen();
    void cellEdited(int row, int column);
    void addEmptyWord();
    void removeWord();
    void paste();
    void importFile();
    void exportFile();
    void addText(const std::string& text, const std::string& from);
    void findPictures();
    void showPicturesFor(const QString& query, bool quiet);
    void usePicture();
    void pictureFile();
    void noPicture();
    void save();
    void closeWindow();
    ListSaved saveDraft();
    std::vector<std::string> problems();
};

QPushButton* ListsWindow::Impl::button(const char* objectName, const char* caption,
                                       void (Impl::*action)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(objectName));
    // Not auto-default, so a button does not become the default one when it takes focus.
    b->setAutoDefault(false);
    // The action runs through the member pointer, and `guard` as context ends the connection
    // together with the Impl.
    QObject::connect(b, &QPushButton::clicked, &guard, [this, action] { (this->*action)(); });
    return b;
}

void ListsWindow::Impl::build() {
    // Lays out and fills the window. It runs once, after `frame` is set, since every widget is
    // placed under it.
    frame->setWindowTitle(QString::fromLatin1(kCaption));

    // The lists of the class.
    lists = new QListWidget;
    lists->setObjectName(QStringLiteral("lists"));
    // A click opens a list, not a change of the current item, so fillLists can make an item
    // current without opening it.
    QObject::connect(lists, &QListWidget::itemClicked, &guard, [this] { listChosen(); });
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(button("newList", "New", &Impl::newList));
    listButtons->addWidget(button("copyList", "Copy", &Impl::copyList));
    listButtons->addWidget(button("deleteList", "Delete", &Impl::deleteList));
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(new QLabel(QStringLiteral("Lists of the class (newest first)")));
    leftLayout->addWidget(lists);
    leftLayout->addLayout(listButtons);

    // The list being edited.
    name = new QLineEdit;
    name->setObjectName(QStringLiteral("name"));
    // Typed characters are capped at kMostListNameBytes; toLatin1 keeps one byte per character, so
    // the stored name stays within it.
    name->setMaxLength(kMostListNameBytes);
    // textEdited, not textChanged: showDraft setting the text is no edit and does not mark the
    // draft dirty.
    QObject::connect(name, &QLineEdit::textEdited, &guard, [this] { nameEdited(); });
    language = new QComboBox;
    language->setObjectName(QStringLiteral("language"));
    // Each item shows a language's name and keeps its code as data, which showDraft and
    // languageChosen compare with draft.language.
    for (const ListLanguage& l : listLanguages())
        language->addItem(QString::fromLatin1(l.name), QString::fromLatin1(l.code));
    // activated fires only on the teacher's choice, not when showDraft sets the index.
    QObject::connect(language, &QComboBox::activated, &guard, [this] { languageChosen(); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), name);
    form->addRow(QStringLiteral("Language:"), language);

    words = new QTableWidget(0, 4);
    words->setObjectName(QStringLiteral("words"));
    words->setHorizontalHeaderLabels({QStringLiteral("Picture"), QStringLiteral("Word"),
                                      QStringLiteral("Sentence"), QStringLiteral("Sound")});
    words->setIconSize(QSize(kIconSide, kIconSide));
    words->verticalHeader()->setDefaultSectionSize(kIconSide + 4);
    words->horizontalHeader()->setSectionResizeMode(SentenceColumn, QHeaderView::Stretch);
    words->setColumnWidth(PictureColumn, kIconSide + 16);
    words->setColumnWidth(WordColumn, 150);
    words->setSelectionBehavior(QAbstractItemView::SelectRows);
    words->setSelectionMode(QAbstractItemView::SingleSelection);
    // This fires for every cell change, setRow's included; cellEdited drops those made while
    // filling is set.
    QObject::connect(words, &QTableWidget::cellChanged, &guard,
                     [this](int row, int column) { cellEdited(row, column); });
    // Choosing another word quietly shows the pictures found under that word, and the find field
    // is emptied so it no longer shows the last search.
    QObject::connect(words, &QTableWidget::currentCellChanged, &guard, [this](int row) {
        if (!filling && row >= 0 && row < int(draft.words.size())) {
            find->clear();
            showPicturesFor(fromLatin1(draft.words[size_t(row)].word), true);
        }
    });
    auto* wordButtons = new QHBoxLayout;
    addWord = button("addWord", "Add word", &Impl::addEmptyWord);
    wordButtons->addWidget(addWord);
    wordButtons->addWidget(button("removeWord", "Remove word", &Impl::removeWord));
    wordButtons->addWidget(button("paste", "Paste", &Impl::paste));
    wordButtons->addWidget(button("import", "Import...", &Impl::importFile));
    wordButtons->addWidget(button("export", "Export...", &Impl::exportFile));

    // Pictures for the selected word.
    find = new QLineEdit;
    find->setObjectName(QStringLiteral("findPicture"));
    find->setPlaceholderText(QStringLiteral("Find a picture by name"));
    QObject::connect(find, &QLineEdit::returnPressed, &guard, [this] { findPictures(); });
    pictures = new QListWidget;
    pictures->setObjectName(QStringLiteral("pictures"));
    pictures->setViewMode(QListView::IconMode);
    pictures->setIconSize(QSize(kIconSide, kIconSide));
    pictures->setFlow(QListView::LeftToRight);
    pictures->setWrapping(false);
    // Each picture found shows its name under it, cut short to the cell; the whole name is its
    // tip.
    pictures->setGridSize(QSize(kIconSide + 40, kIconSide + 26));
    pictures->setUniformItemSizes(true);
    pictures->setWordWrap(false);
    pictures->setTextElideMode(Qt::ElideRight);
    // Tall enough for one row of grid cells plus a horizontal scroll bar, since the pictures do
    // not wrap.
    pictures->setFixedHeight(pictures->gridSize().height() + 2 * pictures->frameWidth() +
                             pictures->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    QObject::connect(pictures, &QListWidget::itemDoubleClicked, &guard, [this] { usePicture(); });
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(find, 1);
    pictureButtons->addWidget(button("searchPictures", "Find", &Impl::findPictures));
    pictureButtons->addWidget(button("usePicture", "Use picture", &Impl::usePicture));
    pictureButtons->addWidget(button("pictureFile", "Picture from file...", &Impl::pictureFile));
    pictureButtons->addWidget(button("noPicture", "No picture", &Impl::noPicture));

    messagePane = new QPlainTextEdit;
    messagePane->setObjectName(QStringLiteral("messages"));
    messagePane->setReadOnly(true);
    messagePane->setMaximumHeight(90);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(button("save", "Save", &Impl::save));
    bottom->addWidget(button("close", "Close", &Impl::closeWindow));

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addLayout(form);
    rightLayout->addWidget(words, 1);
    rightLayout->addLayout(wordButtons);
    rightLayout->addLayout(pictureButtons);
    rightLayout->addWidget(pictures);
    rightLayout->addWidget(messagePane);
    rightLayout->addLayout(bottom);

    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(splitter);

    frame->placeOnScreen(QSize(980, 640));
    WidgetMap::install(frame, "lists");

    // With keepFramed, a listen picture that is already 120 x 120 is used as it is; otherwise it
    // is framed for the word "listen".
    const std::string listen = framedPicture(keeper.listenPicture(), "listen", true);
    listenIcon = iconOf(listen);
    // A fresh draft is English, as newList and deleteList also make it.
    draft.language = "en";
    // No list is selected at first, so the window opens on an empty new list.
    fillLists("");
    showDraft();
}

// Each message goes both to the pane and to `messages`, which the window gives out.
void ListsWindow::Impl::say(const std::string& message) {
    messages.push_back(message);
    messagePane->appendPlainText(fromUtf8(message));
}

// Rebuilds the column of lists from the keeper and makes current the entry whose key is selectKey;
// an empty key selects none.
void ListsWindow::Impl::fillLists(const std::string& selectKey) {
    std::vector<std::string> damaged;
    const std::vector<TeacherListEntry> entries = keeper.lists(damaged);
    for (const std::string& file : damaged)
        if (damagedTold.insert(file).second)
            say("The list file \"" + file + "\" is damaged or could not be read; it was left out.");
    // Signals are blocked while the items are replaced and one is made current, so the list widget
    // emits nothing for these changes.
    const QSignalBlocker blocker(lists);
    lists->clear();
    for (const TeacherListEntry& entry : entries) {
        QString languageName;
        // A list whose code matches no listed language shows an empty language name.
        for (const ListLanguage& l : listLanguages())
            if (entry.language == l.code)
                languageName = QString::fromLatin1(l.name);
        // A list "Farm" of one word shows "Farm", then on a second line "    1 word, " followed by
        // its language's name.
        auto* item =
            new QListWidgetItem(QStringLiteral("%1\n    %2, %3")
                                    .arg(fromLatin1(entry.name))
                                    .arg(QString::fromStdString(wordCount(size_t(entry.wordCount))))
                                    .arg(languageName));
        item->setData(kKeyRole, QString::fromStdString(entry.key));
        lists->addItem(item);
        if (!selectKey.empty() && entry.key == selectKey)
            lists->setCurrentItem(item);
    }
}

// Writes the whole draft into the fields and the table. setRowCount drops rows past the draft, so
// the table has one row per word.
void ListsWindow::Impl::showDraft() {
    filling = true;
    name->setText(fromLatin1(draft.name));
    // A code that matches no item leaves the index as it was.
    for (int i = 0; i < language->count(); ++i)
        if (language->itemData(i).toString().toStdString() == draft.language)
            language->setCurrentIndex(i);
    words->setRowCount(int(draft.words.size()));
    for (int row = 0; row < int(draft.words.size()); ++row)
        setRow(row);
    // Adding stops at kMostListWords, which addEmptyWord also checks.
    addWord->setEnabled(draft.words.size() < size_t(kMostListWords));
    filling = false;
}

void ListsWindow::Impl::setRow(int row) {
    // The outer value is restored at the end, so a call from showDraft does not clear `filling`
    // halfway through.
    const bool wasFilling = filling;
    filling = true;
    const ListWord& word = draft.words[size_t(row)];
    auto* picture = new QTableWidgetItem;
    // Picture and sound cells can be selected but not edited in place; the picture buttons and
    // saving change them.
    picture->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    picture->setIcon(word.picture.empty() ? listenIcon : iconOf(word.picture));
    words->setItem(row, PictureColumn, picture);
    words->setItem(row, WordColumn, new QTableWidgetItem(fromLatin1(word.word)));
    words->setItem(row, SentenceColumn, new QTableWidgetItem(fromLatin1(word.sentence)));
    // Only the word's sound decides this cell; a missing sentence sound is not shown.
    auto* sound = new QTableWidgetItem(word.wordSound.empty() ? QStringLiteral("made at save")
                                                              : QStringLiteral("ready"));
    sound->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    words->setItem(row, SoundColumn, sound);
    filling = wasFilling;
}

// True when the draft may be dropped: nothing is unsaved, or the teacher agrees to lose it.
// Agreeing clears dirty, so the next call does not ask again.
bool ListsWindow::Impl::mayLeave() {
    if (!dirty)
        return true;
    const std::string shown =
        draft.name.empty() ? "the new list" : "\"" + utf8FromLatin1(draft.name) + "\"";
    if (!showMessageBox(BoxKind::Question, kCaption,
                        "The changes to " + shown + " are not saved. Leave them unsaved?"))
        return false;
    dirty = false;
    return true;
}

// On failure the draft stays as it was, and the column is refilled from what the keeper has now,
// with nothing selected.
void ListsWindow::Impl::open(const std::string& key) {
    TeacherList list;
    if (!keeper.load(key, list)) {
        say("This list could not be read (it is damaged, or was deleted meanwhile).");
        fillLists("");
        return;
    }
    draft = std::move(list);
    dirty = false;
    showDraft();
}

void ListsWindow::Impl::newList() {
    if (!mayLeave())
        return;
    draft = TeacherList();
    draft.language = "en";
    lists->clearSelection();
    showDraft();
    name->setFocus();
}

void ListsWindow::Impl::copyList() {
    // With no key and no words there is nothing to copy; a new draft that has words can be copied.
    if (draft.key.empty() && draft.words.empty()) {
        say("Choose a list to copy first.");
        return;
    }
    // The copy is a new list with everything the list holds, saved at once under its own key.
    TeacherList copy = draft;
    // With no key and no fingerprint, save takes the copy as a new list, the same way save()
    // stores a list as new after a clash.
    copy.key.clear();
    copy.fingerprint.clear();
    // Cut to kMostListNameBytes: a name already at full length ends up losing " (copy)"
    // altogether.
    copy.name = (copy.name + " (copy)").substr(0, size_t(kMostListNameBytes));
    draft = std::move(copy);
    dirty = true;
    showDraft();
    // If problems() finds anything, the copy stays as an unsaved draft with the reasons said.
    save();
}

void ListsWindow::Impl::deleteList() {
    // Only a stored list has a key, so a new draft cannot be deleted.
    if (draft.key.empty()) {
        say("Choose a list to delete first.");
        return;
    }
    const std::string shown = utf8FromLatin1(draft.name);
    if (!showMessageBox(BoxKind::Question, kCaption,
                        "Are you sure you want to delete the list \"" + shown +
                            "\"? A child taking it now can finish."))
        return;
    if (!keeper.remove(draft.key)) {
        say("The list \"" + shown + "\" could not be deleted.");
        return;
    }
    say("The list \"" + shown + "\" was deleted.");
    draft = TeacherList();
    draft.language = "en";
    dirty = false;
    // Refilled with nothing selected; the empty draft is shown next.
    fillLists("");
    showDraft();
}

void ListsWindow::Impl::listChosen() {
    QListWidgetItem* item = lists->currentItem();
    if (item == nullptr)
        return;
    const std::string key = item->data(kKeyRole).toString().toStdString();
    // Clicking the list already open does nothing, so its unsaved changes stay.
    if (key == draft.key)
        return;
    if (!mayLeave()) {
        // The teacher kept the changes, so the selection goes back to the list that is open.
        fillLists(draft.key);
        return;
    }
    open(key);
}

void ListsWindow::Impl::nameEdited() {
    char32_t foreign = 0;
    // The whole field is read again on each edit; a dropped character still shows in the field
    // until the draft is next shown.
    draft.name = toLatin1(name->text(), foreign);
    if (foreign != 0)
        say("A list's name holds only Latin-1 letters and signs; \"" +
            QString::fromUcs4(&foreign, 1).toStdString() + "\" was left out.");
    dirty = true;
}

void ListsWindow::Impl::languageChosen() {
    const std::string chosen = language->currentData().toString().toStdString();
    // Choosing the language already set changes nothing and keeps the sounds.
    if (chosen == draft.language)
        return;
    draft.language = chosen;
    // Another language is another voice: every sound is made again at the next save.
    for (ListWord& word : draft.words) {
        word.wordSound.clear();
        word.sentenceSound.clear();
    }
    dirty = true;
    // Redrawn so each Sound cell shows that its sound is made at save.
    showDraft();
}

void ListsWindow::Impl::cellEdited(int row, int column) {
    // Changes written by setRow or showDraft, and rows outside the draft, are not edits.
    if (filling || row < 0 || row >= int(draft.words.size()))
        return;
    ListWord& word = draft.words[size_t(row)];
    char32_t foreign = 0;
    // Trimmed first, so "  cat " is stored as "cat".
    const std::string text = toLatin1(words->item(row, column)->text().trimmed(), foreign);
    const std::string where = "Word " + std::to_string(row + 1) + ": ";
    if (foreign != 0) {
        say(where + "the character \"" + QString::fromUcs4(&foreign, 1).toStdString() +
            "\" is not a letter a list can hold (only Latin-1 letters).");
        // setRow writes the stored values back, which undoes the edit in the cell.
        setRow(row);
        return;
    }
    if (column == WordColumn) {
        // An empty word is not checked; save drops rows with no word.
        const std::string problem = text.empty() ? "" : keeper.wordProblem(text);
        if (!problem.empty()) {
            say(where + problem);
            setRow(row);
            return;
        }
        // Only a changed word loses its sound and may get a picture, so typing the same word again
        // keeps both.
        if (text != word.word) {
            word.word = text;
            word.wordSound.clear();
            // A word of the built-in lists comes with its own picture.
            if (word.picture.empty())
                word.picture = framedPicture(keeper.builtInPicture(word.word), word.word, true);
        }
    } else if (column == SentenceColumn) {
        // Counted in bytes, which are characters in Latin-1.
        if (text.size() > size_t(kMostListSentenceBytes)) {
            say(where + "a sentence holds at most " + std::to_string(kMostListSentenceBytes) +
                " characters.");
            setRow(row);
            return;
        }
        if (text != word.sentence) {
            word.sentence = text;
            word.sentenceSound.clear();
        }
    }
    // This is also reached when the trimmed text equals what was stored (spaces added, say), which
    // still marks the draft dirty.
    dirty = true;
    // Redrawn so the cell shows the trimmed text and any new picture.
    setRow(row);
}

void ListsWindow::Impl::addEmptyWord() {
    if (draft.words.size() >= size_t(kMostListWords))
        return;
    // An empty word shows the listen icon and is dropped at save if it is still empty.
    draft.words.emplace_back();
    dirty = true;
    showDraft();
    const int row = int(draft.words.size()) - 1;
    words->setCurrentCell(row, WordColumn);
    // The new word's cell is opened for typing at once.
    words->editItem(words->item(row, WordColumn));
}

void ListsWindow::Impl::removeWord() {
    // Removes the current row; with no current row nothing happens.
    const int row = words->currentRow();
    if (row < 0 || row >= int(draft.words.size()))
        return;
    draft.words.erase(draft.words.begin() + row);
    dirty = true;
    showDraft();
}

void ListsWindow::Impl::addText(const std::string& text, const std::string& from) {
    const size_t before = draft.words.size();
    // readText appends the words it reads to draft.words and returns its problems; the words from
    // `before` on are the new ones.
    const std::vector<std::string> problems = keeper.readText(text, draft.words);
    for (size_t i = before; i < draft.words.size(); ++i) {
        ListWord& word = draft.words[i];
        // A word with no built-in picture gets none, since framing bytes that are no picture gives
        // an empty result.
        word.picture = framedPicture(keeper.builtInPicture(word.word), word.word, true);
    }
    const size_t added = draft.words.size() - before;
    say(wordCount(added) + " added from " + from + ".");
    for (const std::string& problem : problems)
        say(problem);
    // A paste or import that adds nothing leaves dirty as it was.
    if (added > 0)
        dirty = true;
    showDraft();
}

void ListsWindow::Impl::paste() {
    // Clipboard text is passed on as UTF-8 bytes.
    const QByteArray text = QApplication::clipboard()->text().toUtf8();
    addText(std::string(text.constData(), size_t(text.size())), "the clipboard");
}

void ListsWindow::Impl::importFile() {
    const std::optional<std::string> path =
        chooseOpenFile("Import words", "Text (*.txt);;All files (*)");
    if (!path)
        return;
    // The size is checked before opening, so a file that is too large is never read.
    const QFileInfo info(QString::fromStdString(*path));
    QFile file(info.filePath());
    // Only a regular file is read: a FIFO would hold the window up.
    if (!info.isFile() || info.size() > kMostImportBytes || !file.open(QIODevice::ReadOnly)) {
        say("\"" + info.fileName().toStdString() +
            "\" could not be read as a list of words (a text file of at most 1 MB).");
        return;
    }
    const QByteArray bytes = file.readAll();
    addText(std::string(bytes.constData(), size_t(bytes.size())),
            "\"" + info.fileName().toStdString() + "\"");
}

void ListsWindow::Impl::exportFile() {
    // A list named "Farm" proposes "Farm.txt"; a list with no name proposes "Words.txt".
    const std::string proposed =
        (draft.name.empty() ? std::string("Words") : utf8FromLatin1(draft.name)) + ".txt";
    const std::optional<std::string> path = chooseSaveFileDialog("Export words", proposed, true);
    if (!path)
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(QString::fromStdString(*path));
    const std::string text = keeper.text(draft.words);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        say("The words could not be written to \"" + *path + "\".");
        return;
    }
    say(wordCount(draft.words.size()) + " exported to \"" + *path + "\".");
}

void ListsWindow::Impl::findPictures() {
    const int row = words->currentRow();
    QString query = find->text().trimmed();
    // An empty find field searches for the current word itself.
    if (query.isEmpty() && row >= 0 && row < int(draft.words.size()))
        query = fromLatin1(draft.words[size_t(row)].word);
    showPicturesFor(query, false);
}

// The pictures found for `query`, drawn for the current word; `quiet` when the teacher did not
// ask (a word was chosen), so finding none is not said.
void ListsWindow::Impl::showPicturesFor(const QString& query, bool quiet) {
    // Cleared first, so a search that finds nothing shows no pictures from the search before.
    pictures->clear();
    const int row = words->currentRow();
    // Pictures are framed for the current word, not for the query; with no current word they are
    // framed for the empty word.
    const std::string word =
        row >= 0 && row < int(draft.words.size()) ? draft.words[size_t(row)].word : "";
    if (query.isEmpty())
        return;
    if (!finder.loaded()) {
        if (!quiet)
            say("The table of pictures is missing from the media set; only picture files can "
                "be used.");
        return;
    }
    // At most find's default of 24 codes come back, and those the font cannot draw are skipped, so
    // fewer may show.
    for (const std::string& codePoints : finder.find(query.toStdString(), draft.language)) {
        const std::string png = emojiPicture(codePoints, word);
        if (png.empty())
            continue;
        const QString name = fromUtf8(finder.name(codePoints, draft.language));
        auto* item = new QListWidgetItem(iconOf(png), name);
        item->setToolTip(name);
        // usePicture draws again from these code points; the icon itself is not kept.
        item->setData(kKeyRole, QString::fromStdString(codePoints));
        pictures->addItem(item);
    }
    // The first picture found is made current, so Use picture works without a click.
    if (pictures->count() > 0)
        pictures->setCurrentRow(0);
    else if (!quiet)
        say("No picture is called \"" + query.toStdString() + "\"; try another name.");
}

void ListsWindow::Impl::usePicture() {
    const int row = words->currentRow();
    QListWidgetItem* chosen = pictures->currentItem();
    if (row < 0 || row >= int(draft.words.size()) || chosen == nullptr) {
        say("Choose a word, then a picture found for it.");
        return;
    }
    ListWord& word = draft.words[size_t(row)];
    // Drawn again for the word now in the row, so the disc's colour follows that word.
    word.picture = emojiPicture(chosen->data(kKeyRole).toString().toStdString(), word.word);
    dirty = true;
    setRow(row);
}

void ListsWindow::Impl::pictureFile() {
    const int row = words->currentRow();
    if (row < 0 || row >= int(draft.words.size())) {
        say("Choose the word the picture is for first.");
        return;
    }
    // The dialog is opened only after the row check, so it never opens without a word.
    const std::optional<std::string> path =
        chooseOpenFile("Picture for the word", "Pictures (*.png *.jpg *.jpeg *.gif *.bmp)");
    if (!path)
        return;
    ListWord& word = draft.words[size_t(row)];
    std::string problem;
    // On failure `problem` says why, and the old picture stays; it is replaced only on success.
    std::string png = pictureFromFile(*path, word.word, problem);
    if (png.empty()) {
        say(problem);
        return;
    }
    word.picture = std::move(png);
    dirty = true;
    setRow(row);
}

void ListsWindow::Impl::noPicture() {
    const int row = words->currentRow();
    if (row < 0 || row >= int(draft.words.size()))
        return;
    // A word with no picture is shown with the listen icon.
    draft.words[size_t(row)].picture.clear();
    dirty = true;
    setRow(row);
}

std::vector<std::string> ListsWindow::Impl::problems() {
    // Every reason the draft cannot be saved, in order: the name, an empty list, then each word's
    // problems.
    std::vector<std::string> found;
    if (std::string problem = keeper.nameProblem(draft.name); !problem.empty())
        found.push_back(problem);
    if (draft.words.empty())
        found.push_back("A list needs at least one word.");
    // Checked as an import would: the same words, as lines, into an empty list.
    std::vector<ListWord> checked;
    // Writing the words out and reading them back into an empty vector runs each word check
    // readText has; its messages become the problems.
    const std::vector<std::string> lines = keeper.readText(keeper.text(draft.words), checked);
    for (const std::string& line : lines) {
        std::string problem = line;
        // rfind at position 0 tests for a start, so a message starting "Line " is reworded to
        // start "Word ".
        if (problem.rfind("Line ", 0) == 0)
            problem.replace(0, 5, "Word ");
        found.push_back(problem);
    }
    return found;
}

ListSaved ListsWindow::Impl::saveDraft() {
    {
        // The busy cursor shows while sounds are looked up and made, and ends before the list is
        // stored.
        BusyCursor busy;
        std::string problem;
        // The built-in words keep the built-in voice; the others get one made.
        for (ListWord& word : draft.words)
            if (draft.language == "en" && word.wordSound.empty())
                word.wordSound = keeper.builtInSound(word.word);
        // A failure in making speech is said but does not stop the save.
        if (!makeListSpeech(draft, problem))
            say(problem);
    }
    return keeper.save(draft);
}

void ListsWindow::Impl::save() {
    // Rows left empty are no words.
    std::erase_if(draft.words, [](const ListWord& word) { return word.word.empty(); });
    // Redrawn before the check, so the table no longer shows the dropped rows.
    showDraft();
    const std::vector<std::string> found = problems();
    if (!found.empty()) {
        say("The list was not saved:");
        for (const std::string& problem : found)
            say("  " + problem);
        return;
    }
    // The name is taken before saving, for the messages about a save that fails.
    const std::string shown = "\"" + utf8FromLatin1(draft.name) + "\"";
    ListSaved saved = saveDraft();
    // The keeper would not write over a list changed or deleted since it was opened; the teacher
    // may keep the work as a new list.
    if (saved == ListSaved::ChangedMeanwhile || saved == ListSaved::DeletedMeanwhile) {
        const std::string what =
            saved == ListSaved::ChangedMeanwhile
                ? "Someone else saved the list " + shown + " after you opened it"
                : "Someone else deleted the list " + shown + " after you opened it";
        say(what + "; your changes were not saved over it.");
        if (!showMessageBox(BoxKind::Question, kCaption,
                            what + ". Your changes were not saved over it. Save your list as "
                                   "a new list instead?"))
            return;
        draft.key.clear();
        draft.fingerprint.clear();
        // Only for a list changed meanwhile is " (mine)" added, so "Farm" becomes "Farm (mine)",
        // cut to kMostListNameBytes.
        if (saved == ListSaved::ChangedMeanwhile)
            draft.name = (draft.name + " (mine)").substr(0, size_t(kMostListNameBytes));
        // The second store calls keeper.save directly, so no speech is made again.
        saved = keeper.save(draft);
    }
    if (saved != ListSaved::Saved) {
        say("The list " + shown + " could not be saved in the data folder.");
        return;
    }
    dirty = false;
    say("The list \"" + utf8FromLatin1(draft.name) + "\" was saved.");
    // Selects the list under the draft's key in the refilled column.
    fillLists(draft.key);
    showDraft();
}

void ListsWindow::Impl::closeWindow() {
    // The keeper is told of the close only when no unsaved change is lost or the teacher agrees to
    // lose it.
    if (mayLeave())
        keeper.closed();
}

ListsWindow::ListsWindow(ListsKeeper& keeper) : impl_(std::make_unique<Impl>(keeper)) {
    Impl* impl = impl_.get();
    // The frame's own close runs closeWindow, so closing from the title bar asks the same as the
    // Close button; the raw Impl pointer lives as long as this window.
    impl_->frame = new TeacherFrame(ownerWindow(), [impl] { impl->closeWindow(); });
    impl_->build();
}

ListsWindow::~ListsWindow() {
    // The frame may already be gone, in which case the QPointer reads null.
    if (TeacherFrame* frame = impl_->frame) {
        frame->dispose();
    }
}

void ListsWindow::show() {
    if (TeacherFrame* frame = impl_->frame)
        frame->show();
}

void ListsWindow::bringToFront() {
    if (TeacherFrame* frame = impl_->frame)
        frame->bringToFront();
}

QWidget* ListsWindow::frame() const {
    return impl_->frame;
}

const TeacherList& ListsWindow::draft() const {
    return impl_->draft;
}

std::vector<std::string> ListsWindow::messages() const {
    return impl_->messages;
}

void ListsWindow::setOpenFileHook(OpenFileHook hook) {
    // One variable in this file, so the hook holds for every Lists window.
    gOpenFileHook = std::move(hook);
}

} // namespace platform
