// The progress window as the teacher uses it, on the offscreen platform: sorting by a column,
// choosing a row, hovering a point, and the stage kept out of play while it is open.

#include "platform/teacher/ProgressWindow.h"

#include "platform/teacher/ProgressChart.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using platform::ChildProgress;
using platform::ProgressPoint;

namespace {

constexpr int64_t kDay = 86400;

ChildProgress child(const char* name, std::vector<std::pair<int64_t, double>> tests) {
    ChildProgress c;
    c.name = name;
    c.lessonText = "#3";
    c.lesson = 2;
    c.testsTaken = int32_t(tests.size());
    for (const auto& [day, percent] : tests) {
        ProgressPoint point;
        point.when = day * kDay;
        point.whenText = "2026-01-0" + std::to_string(day + 1) + " 10:00";
        point.listName = "#" + std::to_string(day + 1);
        point.percent = percent;
        c.points.push_back(point);
        c.lastPercent = int32_t(percent);
    }
    return c;
}

// In the class list's order, as the model gives it; names are Latin-1.
platform::ClassProgress fixture() {
    platform::ClassProgress progress;
    progress.children.push_back(child("Al", {}));
    progress.children.push_back(child("bea", {{0, 20}, {1, 30}, {3, 40}}));
    ChildProgress cy = child("Cy", {});
    cy.state = ChildProgress::State::Unreadable;
    progress.children.push_back(cy);
    progress.children.push_back(child("dan", {{0, 60}, {2, 90}}));
    progress.children.push_back(child("\xC9mile", {{1, 70}}));
    progress.children[1].lessonsTested = "1-3";
    progress.children[3].lessonsTested = "2, 4";
    progress.children[4].lessonsTested = "12";
    progress.children[3].words = {{"cr\xE8me", 3, {"creme", "cr\xE9me", "crem"}}};
    progress.words = {{"cr\xE8me", 1, 3}};
    // Dan took a teacher's list between the two lesson tests.
    ProgressPoint list;
    list.when = kDay;
    list.whenText = "2026-01-02 11:00";
    list.kind = ProgressPoint::Kind::TeacherList;
    list.listName = "Week 12";
    list.percent = 80;
    progress.children[3].points.insert(progress.children[3].points.begin() + 1, list);
    progress.children[3].listTestsTaken = 1;
    progress.children[3].lastListName = "Week 12";
    progress.children[3].lastListPercent = 80;
    return progress;
}

int lessonPixels(const QImage& image) {
    const QRgb wanted = platform::chartColour(ProgressPoint::Kind::Lesson).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == wanted;
    return count;
}

class ProgressWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::startApplication(0, nullptr);
        depthBefore = platform::modalDepth();
        window = std::make_unique<platform::ProgressWindow>(
            fixture(), [this] { ++saves; }, [this] { ++closes; });
        window->show();
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Progress")
                frame = w;
        ASSERT_NE(frame, nullptr);
        table = frame->findChild<QTableWidget*>("classTable");
        chart = frame->findChild<QWidget*>("chart");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts.push_back(table->item(row, c)->text().toStdString());
        return texts;
    }
    int rowOf(const char* name) const {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == QString::fromUtf8(name))
                return row;
        return -1;
    }

    int depthBefore = 0;
    int saves = 0;
    int closes = 0;
    std::unique_ptr<platform::ProgressWindow> window;
    QWidget* frame = nullptr;
    QTableWidget* table = nullptr;
    QWidget* chart = nullptr;
};

} // namespace

// Names keep the class list's order (accented letters among their base letters, as the model
// sorts them) and show as the sign-in list shows them; numbers sort as numbers (9 below 10),
// with the children who have no value below every number; an unreadable child says so.
TEST_F(ProgressWindowTest, SortsEveryColumnAsItsValues) {
    const std::string emile = "\u00C9mile";
    EXPECT_EQ(column(0), (std::vector<std::string>{"Al", "bea", "Cy", "dan", emile}));
    EXPECT_EQ(column(1)[2], "File could not be read");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "On the map");
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Lessons tested");
    table->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(column(0), (std::vector<std::string>{emile, "dan", "Cy", "bea", "Al"}));

    // Children of equal values keep the order they had.
    table->sortByColumn(0, Qt::AscendingOrder);
    table->sortByColumn(4, Qt::DescendingOrder);
    EXPECT_EQ(column(0), (std::vector<std::string>{"dan", emile, "bea", "Al", "Cy"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"90 %", "70 %", "40 %", "", ""}));
    EXPECT_TRUE(table->item(0, 4)->textAlignment() & Qt::AlignRight);
    table->sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Cy", "Al", emile, "dan", "bea"}));
    EXPECT_EQ(column(3), (std::vector<std::string>{"", "0", "1", "2", "3"}));
    // The lessons tested by the first of them, 12 after 2.
    table->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(column(2), (std::vector<std::string>{"", "", "1-3", "2, 4", "12"}));
}

// Centred on the screen, as large as the screen allows up to three quarters of its width; a
// screen lower than the window's least height gets it at the top.
TEST_F(ProgressWindowTest, OpensCentredOnTheScreen) {
    const QRect screen = frame->screen()->availableGeometry();
    // The client area; the frame around it may shift it by its border.
    const QRect placed = frame->geometry();
    EXPECT_LE(std::abs(placed.center().x() - screen.center().x()), 4) << placed.x();
    EXPECT_GE(placed.width(), screen.width() * 3 / 4);
    EXPECT_LE(placed.width(), screen.width());
    if (placed.height() <= screen.height()) {
        EXPECT_LE(std::abs(placed.center().y() - screen.center().y()), 4) << placed.y();
    } else {
        EXPECT_LE(placed.top(), screen.top() + 4);
    }
}

// Choosing a row shows that child's chart and words, whatever order the rows are in; a child
// without tests gets words instead of points.
TEST_F(ProgressWindowTest, TheSelectedRowChoosesTheChart) {
    table->sortByColumn(4, Qt::DescendingOrder);
    table->selectRow(rowOf("dan"));
    EXPECT_EQ(window->selectedChild(), 3);
    const QImage dan = chart->grab().toImage();
    EXPECT_GT(lessonPixels(dan), 0);
    auto* words = frame->findChild<QTreeWidget*>("childWords");
    ASSERT_EQ(words->topLevelItemCount(), 1);
    EXPECT_EQ(words->topLevelItem(0)->text(0), "cr\u00E8me");
    EXPECT_EQ(words->topLevelItem(0)->text(2), "\"creme\", \"cr\u00E9me\", \"crem\"");
    EXPECT_EQ(frame->findChild<QTreeWidget*>("classWords")->topLevelItem(0)->text(0), "cr\u00E8me");

    table->selectRow(rowOf("bea"));
    EXPECT_EQ(window->selectedChild(), 1);
    EXPECT_NE(chart->grab().toImage(), dan);

    table->selectRow(rowOf("Al"));
    EXPECT_EQ(window->selectedChild(), 0);
    // Only the legend would be blue: a child without tests gets a sentence, not an empty chart.
    EXPECT_EQ(lessonPixels(chart->grab().toImage()), 0);
    EXPECT_EQ(words->topLevelItem(0)->text(0), "No answers kept");
}

// Hovering a drawn point names its test, found from the pixels the chart drew.
TEST_F(ProgressWindowTest, HoveringAPointNamesItsTest) {
    table->selectRow(rowOf("bea"));
    const QImage image = chart->grab().toImage();
    const QRgb blue = platform::chartColour(ProgressPoint::Kind::Lesson).rgb();
    // The rightmost blue pixel belongs to the last test (the legend sits at the left).
    QPoint last(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == blue && x > last.x())
                last = QPoint(x, y);
    ASSERT_GE(last.x(), 0);
    QHelpEvent hover(QEvent::ToolTip, last - QPoint(3, 0), chart->mapToGlobal(last));
    QApplication::sendEvent(chart, &hover);
    EXPECT_EQ(QToolTip::text(), "#4, 2026-01-04 10:00: 40 %");
}

// A test on a teacher's list: the newest in the table under the list's name, a marker of its own
// colour on the chart, named by the list when pointed at.
TEST_F(ProgressWindowTest, ATeachersListIsNamedInTheTableAndOnTheChart) {
    EXPECT_EQ(column(8), (std::vector<std::string>{"", "", "", "Week 12: 80 %", ""}));
    EXPECT_EQ(table->item(rowOf("dan"), 8)->toolTip().toStdString(),
              "1 test on a class list; the newest shown");
    table->selectRow(rowOf("dan"));
    const QImage image = chart->grab().toImage();
    const QRgb purple = platform::chartColour(ProgressPoint::Kind::TeacherList).rgb();
    // The lowest purple pixel is the marker's (the legend's sits above the plot).
    QPoint lowest(-1, -1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == purple && y >= lowest.y())
                lowest = QPoint(x, y);
    ASSERT_GE(lowest.y(), 0);
    QHelpEvent hover(QEvent::ToolTip, lowest - QPoint(0, 2), chart->mapToGlobal(lowest));
    QApplication::sendEvent(chart, &hover);
    EXPECT_EQ(QToolTip::text(), "Week 12, 2026-01-02 11:00: 80 %");
}

TEST_F(ProgressWindowTest, ButtonsGoToTheOwnerAndTheStageStaysOutOfPlay) {
    EXPECT_EQ(platform::modalDepth(), depthBefore + 1);
    for (QPushButton* button : frame->findChildren<QPushButton*>())
        button->click();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(frame->isVisible()); // the owner decides
    window.reset();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(platform::modalDepth(), depthBefore);
}
