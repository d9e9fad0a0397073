// The printed class report, read back as a reader would: its text through pdftotext (what is
// on which page), its pages through pdftoppm (where the chart's points are drawn).

#include "platform/teacher/ProgressPdf.h"

#include "platform/teacher/ProgressChart.h"
#include "platform/window/Application.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using platform::ChildProgress;
using platform::ProgressPoint;

namespace {

constexpr int64_t kDay = 86400;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), got);
        ::pclose(pipe);
    }
    return out;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Ann's tests are unevenly spaced on purpose: by time the middle two sit at a quarter and three
// quarters of the way, by their order they would sit at a third and two thirds.
platform::ClassProgress fixture(const std::string& dataFolder) {
    platform::ClassProgress progress;
    progress.dataFolder = dataFolder;
    ChildProgress ann;
    ann.name = "Ann";
    ann.lessonText = "#4";
    ann.lessonsTested = "2, 3";
    ann.testsTaken = 4;
    const std::tuple<int64_t, ProgressPoint::Kind, const char*, double> tests[] = {
        {0, ProgressPoint::Kind::PreTest, "Pre-Test", 0},
        {1, ProgressPoint::Kind::Lesson, "#2", 25},
        {3, ProgressPoint::Kind::Lesson, "#3", 75},
        {4, ProgressPoint::Kind::PostTest, "Post-Test", 100},
    };
    for (const auto& [day, kind, list, percent] : tests)
        ann.points.push_back({(8000 + day) * kDay, "", kind, list, percent});
    // And a teacher's list between the lessons.
    ann.points.insert(ann.points.begin() + 2, {(8000 + 2) * kDay, "2001-11-27 10:00",
                                               ProgressPoint::Kind::TeacherList, "Week 12", 50});
    ann.listTestsTaken = 1;
    ann.lastListName = "Week 12";
    ann.lastListPercent = 50;
    ann.lastPercent = 100;
    ann.prePercent = 0;
    ann.postPercent = 100;
    ann.change = 100;
    ann.words = {{"cake", 2, {"kake", "caek"}}, {"whale", 1, {"wail"}}};
    ann.answersKept = 40;
    ChildProgress ben;
    ben.name = "Ben";
    ben.state = ChildProgress::State::Unreadable;
    ChildProgress cas;
    cas.name = "Zo\xEB Lark"; // names are Latin-1
    cas.lessonText = "#1";
    progress.children = {ann, ben, cas};
    progress.words = {{"cake", 1, 2}, {"whale", 1, 1}};
    return progress;
}

struct Blob {
    double x = 0;
    double y = 0;
    int pixels = 0;
};

// The centres of the patches of `colour` (within a small tolerance, for the edges' blending).
std::vector<Blob> blobsOf(const QImage& image, const QColor& colour) {
    auto near = [&](QRgb p) {
        return std::abs(qRed(p) - colour.red()) < 24 && std::abs(qGreen(p) - colour.green()) < 24 &&
               std::abs(qBlue(p) - colour.blue()) < 24;
    };
    std::vector<std::vector<bool>> seen(size_t(image.height()),
                                        std::vector<bool>(size_t(image.width())));
    std::vector<Blob> blobs;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[size_t(y)][size_t(x)] || !near(image.pixel(x, y)))
                continue;
            Blob blob;
            std::vector<QPoint> stack{{x, y}};
            seen[size_t(y)][size_t(x)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                blob.x += p.x();
                blob.y += p.y();
                ++blob.pixels;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (n.x() < 0 || n.y() < 0 || n.x() >= image.width() ||
                        n.y() >= image.height() || seen[size_t(n.y())][size_t(n.x())] ||
                        !near(image.pixel(n)))
                        continue;
                    seen[size_t(n.y())][size_t(n.x())] = true;
                    stack.push_back(n);
                }
            }
            blob.x /= blob.pixels;
            blob.y /= blob.pixels;
            if (blob.pixels >= 9) // a marker, not a stray blended pixel of text
                blobs.push_back(blob);
        }
    }
    return blobs;
}

class ProgressPdfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::startApplication(0, nullptr);
        std::string pattern = (fs::temp_directory_path() / "vt-pdf-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        pdf = root / "VT Progress.pdf";
        ASSERT_TRUE(platform::writeProgressPdf(fixture("/srv/class 4b/Vocky Tappit Data"),
                                               pdf.string(), platform::ReportPaper::A4));
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<std::string> pages() const {
        std::vector<std::string> split;
        std::string all = run("pdftotext -layout " + quoted(pdf) + " -");
        // The fonts join f and i (or l) into one glyph, which the text gives back as such.
        for (const auto& [ligature, letters] :
             {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}})
            for (size_t at; (at = all.find(ligature)) != std::string::npos;)
                all.replace(at, ligature.size(), letters);
        std::stringstream text(all);
        std::string page;
        while (std::getline(text, page, '\f'))
            split.push_back(page);
        return split;
    }
    QImage page(int number) const {
        const fs::path prefix = root / ("page" + std::to_string(number));
        run("pdftoppm -r 144 -png -singlefile -f " + std::to_string(number) + " -l " +
            std::to_string(number) + " " + quoted(pdf) + " " + quoted(prefix));
        return QImage(QString::fromStdString(prefix.string() + ".png"));
    }

    fs::path root;
    fs::path pdf;
};

} // namespace

TEST_F(ProgressPdfTest, EachPageHoldsItsChild) {
    const std::vector<std::string> text = pages();
    ASSERT_GE(text.size(), 4u);
    auto has = [&](size_t page, const char* what) {
        return text[page].find(what) != std::string::npos;
    };
    EXPECT_TRUE(has(0, "Class progress"));
    for (const char* row :
         {"map", "Lessons", "tested", "Ann", "#4", "2, 3", "100 %", "+100", "Ben",
          "File could not be read", "Zo\u00EB Lark", "cake: missed by 1 child, 2 times wrong"})
        EXPECT_TRUE(has(0, row)) << row;
    EXPECT_TRUE(has(1, "Ann"));
    EXPECT_TRUE(has(1, "On the map: lesson #4 \u00B7 lessons tested: 2, 3 \u00B7 4 tests"));
    EXPECT_TRUE(has(1, "pre-test 0 %"));
    EXPECT_TRUE(has(1, "cake: wrong 2 times, typed \"kake\", \"caek\""));
    EXPECT_TRUE(has(1, "whale: wrong 1 time"));
    EXPECT_TRUE(has(1, "1 on class lists"));
    EXPECT_TRUE(has(1, "Week 12: 50 %, 2001-11-27 10:00"));
    EXPECT_FALSE(has(1, "Ben"));
    EXPECT_TRUE(has(2, "The player file of Ben could not be read."));
    EXPECT_TRUE(has(3, "Zo\u00EB Lark has not taken a test yet."));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(has(i, "/srv/class 4b/Vocky Tappit Data")) << i;
        EXPECT_TRUE(has(i, ("Page " + std::to_string(i + 1)).c_str())) << i;
    }
}

// The points sit where the data puts them: x by time between the first test and the last, y by
// percentage between the 0 % and the 100 % test.
TEST_F(ProgressPdfTest, ChartPointsAreWhereTheDataPutsThem) {
    const QImage image = page(2);
    ASSERT_FALSE(image.isNull());
    std::vector<Blob> lessons = blobsOf(image, platform::chartColour(ProgressPoint::Kind::Lesson));
    std::vector<Blob> pre = blobsOf(image, platform::chartColour(ProgressPoint::Kind::PreTest));
    std::vector<Blob> post = blobsOf(image, platform::chartColour(ProgressPoint::Kind::PostTest));
    // Each kind once in the legend, above the plot: the topmost of its colour.
    ASSERT_EQ(lessons.size(), 3u);
    ASSERT_EQ(pre.size(), 2u);
    ASSERT_EQ(post.size(), 2u);
    auto byHeight = [](const Blob& a, const Blob& b) { return a.y < b.y; };
    for (auto* blobs : {&lessons, &pre, &post}) {
        std::sort(blobs->begin(), blobs->end(), byHeight);
        blobs->erase(blobs->begin());
    }
    std::sort(lessons.begin(), lessons.end(),
              [](const Blob& a, const Blob& b) { return a.x < b.x; });
    const Blob start = pre[0];
    const Blob end = post[0];
    ASSERT_GT(end.x - start.x, 300); // the chart spans the page
    ASSERT_GT(start.y - end.y, 300); // 0 % below 100 %
    const double tolerance = 3;
    EXPECT_NEAR(lessons[0].x, start.x + (end.x - start.x) * 0.25, tolerance);
    EXPECT_NEAR(lessons[1].x, start.x + (end.x - start.x) * 0.75, tolerance);
    EXPECT_NEAR(lessons[0].y, start.y + (end.y - start.y) * 0.25, tolerance);
    EXPECT_NEAR(lessons[1].y, start.y + (end.y - start.y) * 0.75, tolerance);
    // Pages without a chart draw no point.
    EXPECT_TRUE(blobsOf(page(3), platform::chartColour(ProgressPoint::Kind::Lesson)).empty());
    EXPECT_TRUE(blobsOf(page(4), platform::chartColour(ProgressPoint::Kind::PreTest)).empty());
}

// A child with more words to practise than a page holds gets them all, on the pages after.
TEST_F(ProgressPdfTest, WordsToPractiseGoOnToTheNextPage) {
    platform::ClassProgress progress = fixture("");
    ChildProgress& ann = progress.children[0];
    ann.words.clear();
    for (int i = 1; i <= 60; ++i)
        ann.words.push_back({"w" + std::to_string(i) + "x", 1, {"w"}});
    progress.children.resize(1);
    ASSERT_TRUE(platform::writeProgressPdf(progress, pdf.string(), platform::ReportPaper::A4));
    const std::vector<std::string> text = pages();
    ASSERT_GE(text.size(), 3u);
    std::string all;
    for (size_t i = 1; i < text.size(); ++i)
        all += text[i];
    for (int i = 1; i <= 60; ++i)
        EXPECT_NE(all.find("w" + std::to_string(i) + "x: wrong 1 time"), std::string::npos) << i;
    EXPECT_EQ(text[1].find("continued"), std::string::npos);
    EXPECT_NE(text[2].find("Ann: words to practise, continued"), std::string::npos);
    EXPECT_NE(text[2].find("w30x"), std::string::npos);
}

// The printed chart names each point beside it, clear of the line, of every point and of the
// other names, and inside the chart: a crowded chart leaves a name out rather than overlap.
TEST(ProgressChartLabels, NeverOverlapALineAPointOrEachOther) {
    platform::startApplication(0, nullptr);
    QImage image(500, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPointSizeF(9.5);
    painter.setFont(font);
    const QRectF area(10, 10, 480, 280);
    // (day, percent) of each test; the first is the pre-test, the last the post-test.
    const std::vector<std::vector<std::pair<double, double>>> charts = {
        {{0, 40}, {1, 60}, {2, 80}},
        {{0, 0}, {0.2, 100}, {0.4, 0}, {0.6, 100}, {30, 100}}, // steep, then at the right edge
        [] {
            std::vector<std::pair<double, double>> zigzag;
            for (int i = 0; i < 24; ++i)
                zigzag.emplace_back(i * 0.3, i % 2 ? 70 : 55);
            return zigzag;
        }(),
    };
    for (const auto& tests : charts) {
        ChildProgress child;
        for (size_t i = 0; i < tests.size(); ++i) {
            const auto kind = i == 0                  ? ProgressPoint::Kind::PreTest
                              : i + 1 == tests.size() ? ProgressPoint::Kind::PostTest
                                                      : ProgressPoint::Kind::Lesson;
            const std::string name = i == 0                  ? "Pre-Test"
                                     : i + 1 == tests.size() ? "Post-Test"
                                                             : "#" + std::to_string(i + 1);
            child.points.push_back(
                {int64_t(tests[i].first * kDay), "", kind, name, tests[i].second});
        }
        child.testsTaken = int32_t(tests.size());
        const platform::ChartLayout layout = platform::layoutChart(child, area, painter);
        ASSERT_EQ(layout.labels.size(), tests.size());
        size_t placed = 0;
        for (size_t i = 0; i < layout.labels.size(); ++i) {
            const QRectF& label = layout.labels[i];
            if (label.isEmpty())
                continue;
            ++placed;
            SCOPED_TRACE(child.points[i].listName);
            EXPECT_TRUE(area.contains(label));
            EXPECT_LE(label.bottom(), layout.plot.bottom()) << "over the dates";
            EXPECT_GE(label.left(), layout.plot.left()) << "over the scale";
            for (size_t j = 0; j < layout.points.size(); ++j) {
                const QPointF& p = layout.points[j];
                EXPECT_FALSE(label.intersects(QRectF(p.x() - 5.2, p.y() - 5.2, 10.4, 10.4)))
                    << "over point " << j;
                if (j > 0) {
                    // Sampled along the segment: no sample may fall inside the label.
                    for (int k = 0; k <= 200; ++k) {
                        const QPointF q =
                            layout.points[j - 1] + (p - layout.points[j - 1]) * k / 200.0;
                        ASSERT_FALSE(label.contains(q)) << "over the line to point " << j;
                    }
                }
                if (j != i && !layout.labels[j].isEmpty()) {
                    EXPECT_FALSE(label.intersects(layout.labels[j])) << "over label " << j;
                }
            }
        }
        // Room enough: every point of a plain chart is named, half of a crowded one at least,
        // and the post-test at the right edge always.
        EXPECT_GE(placed * 2, tests.size());
        if (tests.size() <= 3) {
            EXPECT_EQ(placed, tests.size());
        }
        EXPECT_FALSE(layout.labels.back().isEmpty());
    }
}

TEST_F(ProgressPdfTest, PaperFollowsTheLocale) {
    EXPECT_EQ(platform::reportPaperFor(QLocale(QLocale::English, QLocale::UnitedStates)),
              platform::ReportPaper::Letter);
    EXPECT_EQ(platform::reportPaperFor(QLocale(QLocale::English, QLocale::UnitedKingdom)),
              platform::ReportPaper::A4);
    EXPECT_EQ(platform::reportPaperFor(QLocale(QLocale::German, QLocale::Germany)),
              platform::ReportPaper::A4);
    EXPECT_NE(run("pdfinfo " + quoted(pdf)).find("(A4)"), std::string::npos);
    const fs::path letter = root / "letter.pdf";
    ASSERT_TRUE(
        platform::writeProgressPdf(fixture(""), letter.string(), platform::ReportPaper::Letter));
    EXPECT_NE(run("pdfinfo " + quoted(letter)).find("612 x 792"), std::string::npos);
}

// A report that cannot be written says so, and leaves what was in its place.
TEST_F(ProgressPdfTest, AFailedWriteLeavesTheOldFile) {
    const fs::path folder = root / "a folder";
    fs::create_directory(folder);
    EXPECT_FALSE(
        platform::writeProgressPdf(fixture(""), folder.string(), platform::ReportPaper::A4));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(platform::writeProgressPdf(fixture(""), (root / "none/x.pdf").string(),
                                            platform::ReportPaper::A4));
}
