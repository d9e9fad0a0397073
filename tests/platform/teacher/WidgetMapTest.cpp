// The map of a teacher's window's controls that the end-to-end tests click by, on the offscreen
// platform: what shows is there where it shows, what does not show is not, and the file follows
// the window when its timer fires.

#include "platform/teacher/WidgetMap.h"

#include "platform/window/Application.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// One control as the map gives it: the position is in global screen coordinates, as the comparison
// with mapToGlobal below shows, and the text is whatever follows the fifth tab.
struct Place {
    int x, y, width, height;
    std::string text;
};

// Each line holds five tab-ended fields (name, x, y, width, height) and then the text. For
// example, "go\t10\t20\t80\t30\tGo" gives go at (10, 20), 80 by 30, text "Go". A line with fewer
// tabs fails the test. A repeated name keeps its last line.
std::map<std::string, Place> parsed(const std::string& map) {
    std::map<std::string, Place> places;
    std::istringstream lines(map);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        size_t at = 0;
        for (int i = 0; i < 5; ++i) {
            const size_t tab = line.find('\t', at);
            EXPECT_NE(tab, std::string::npos) << line;
            fields.push_back(line.substr(at, tab - at));
            at = tab + 1;
        }
        places[fields[0]] = {std::stoi(fields[1]), std::stoi(fields[2]), std::stoi(fields[3]),
                             std::stoi(fields[4]), line.substr(at)};
    }
    return places;
}

class WidgetMapTest : public ::testing::Test {
  protected:
    // The window holds shown and hidden named controls, an unnamed field and a table.
    // processEvents lets the layout and show settle, so the geometry describe reads is real.
    void SetUp() override {
        platform::startApplication(0, nullptr);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        go = new QPushButton(QStringLiteral("Go"));
        go->setObjectName(QStringLiteral("go"));
        layout->addWidget(go);
        auto* hidden = new QPushButton(QStringLiteral("Hidden"));
        hidden->setObjectName(QStringLiteral("hidden"));
        hidden->hide();
        layout->addWidget(hidden);
        // This field has no object name, so the map must leave it out.
        layout->addWidget(new QLineEdit(QStringLiteral("no name")));
        // The newline and tab come back as "one | two three": a line break is written as " | " and
        // a tab as a space.
        auto* messages = new QPlainTextEdit(QStringLiteral("one\ntwo\tthree"));
        messages->setObjectName(QStringLiteral("messages"));
        layout->addWidget(messages);
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("choice"));
        choice->addItems({QStringLiteral("English"), QStringLiteral("French")});
        layout->addWidget(choice);

        // Four rows of 30 pixels in a view two and a half rows high.
        words = new QTableWidget(4, 2);
        words->setObjectName(QStringLiteral("words"));
        // Thirty-pixel rows, no header and no horizontal scroll bar leave a viewport of exactly 75
        // pixels. Rows 0 and 1 fit whole, row 2 shows 15 pixels (75 − 60), and row 3 is out of
        // view.
        words->verticalHeader()->setDefaultSectionSize(30);
        words->horizontalHeader()->hide();
        words->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // frameWidth is counted twice, for the top and the bottom of the frame.
        words->setFixedHeight(75 + 2 * words->frameWidth());
        // Tabs and newlines inside cells follow the same rules as in the text field. The empty
        // cell at (0, 1) is described by its tooltip, giving "a b | tip".
        const char* cells[4][2] = {{"a\tb", ""}, {"x\ny", "z"}, {"m", "n"}, {"p", "q"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 2; ++column)
                words->setItem(row, column,
                               new QTableWidgetItem(QString::fromUtf8(cells[row][column])));
        words->item(0, 1)->setToolTip(QStringLiteral("tip"));
        layout->addWidget(words);
        window->resize(600, 400);
        window->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* go = nullptr;
    QTableWidget* words = nullptr;
};

TEST_F(WidgetMapTest, NamesWhatShowsWhereItShows) {
    const std::map<std::string, Place> places = parsed(platform::WidgetMap::describe(*window));
    std::vector<std::string> names;
    for (const auto& [name, place] : places)
        names.push_back(name);
    // The hidden button, the unnamed field, the toolkit's own parts and the row out of view are
    // not there; the third row shows in part.
    EXPECT_EQ(names, (std::vector<std::string>{"choice", "go", "messages", "words", "words/0",
                                               "words/1", "words/2"}));

    // The map reports screen coordinates, so the widget's origin is mapped to global before
    // comparing.
    const QPoint goAt = go->mapToGlobal(QPoint(0, 0));
    const Place& button = places.at("go");
    EXPECT_EQ(std::vector<int>({button.x, button.y, button.width, button.height}),
              std::vector<int>({goAt.x(), goAt.y(), go->width(), go->height()}));
    EXPECT_EQ(button.text, "Go");
    EXPECT_EQ(places.at("messages").text, "one | two three");
    EXPECT_EQ(places.at("choice").text, "English");

    // Rows across their columns (the cells, less the grid line under them), an empty cell by
    // its tooltip, and cut to the view.
    const QPoint viewAt = words->viewport()->mapToGlobal(QPoint(0, 0));
    // Heights are 29 because the one-pixel grid line under each 30-pixel row is left out. The
    // third row is cut to the 15 pixels inside the view.
    const struct {
        const char* row;
        int top, height;
        const char* text;
    } rows[] = {{"words/0", 0, 29, "a b | tip"},
                {"words/1", 30, 29, "x | y | z"},
                {"words/2", 60, 15, "m | n"}};
    for (const auto& row : rows) {
        const Place& place = places.at(row.row);
        EXPECT_EQ(place.x, viewAt.x()) << row.row;
        EXPECT_EQ(place.y, viewAt.y() + row.top) << row.row;
        EXPECT_EQ(place.height, row.height) << row.row;
        EXPECT_EQ(place.text, row.text) << row.row;
    }
}

// The window's timer, fired as the event loop would.
void fire(QWidget& window) {
    // install makes the timer a direct child of the window. Sending it a QTimerEvent with its own
    // id runs its timeout at once, without waiting on the event loop.
    QTimer* timer = window.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

std::string contents(const QString& path) {
    QFile file(path);
    // "(missing)" keeps an absent file distinct from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll().toStdString();
}

TEST_F(WidgetMapTest, TheFileFollowsTheWindowOnlyWhenAsked) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("lists.map"));

    // With the variable unset, install adds no timer and writes nothing.
    qunsetenv("VT_WIDGET_MAP");
    platform::WidgetMap::install(window.get(), "lists");
    EXPECT_EQ(window->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly), nullptr);

    // The file is named after the second argument, as lists.map, inside the folder the variable
    // names.
    qputenv("VT_WIDGET_MAP", folder.path().toUtf8());
    platform::WidgetMap::install(window.get(), "lists");
    // The variable is unset again before firing, so the folder must already have been taken at
    // install time.
    qunsetenv("VT_WIDGET_MAP");
    fire(*window);
    EXPECT_EQ(contents(path), platform::WidgetMap::describe(*window));
    EXPECT_NE(contents(path).find("go\t"), std::string::npos);

    // Each firing rewrites the whole file, so a changed label shows and a removed row disappears.
    go->setText(QStringLiteral("Gone"));
    words->setRowCount(1);
    fire(*window);
    const std::map<std::string, Place> places = parsed(contents(path));
    EXPECT_EQ(places.at("go").text, "Gone");
    EXPECT_EQ(places.count("words/1"), 0u);
}

} // namespace
