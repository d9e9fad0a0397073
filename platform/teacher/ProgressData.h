#pragma once
// What the teacher's progress window and its printed report show, as plain values: one row per
// child with that child's tests and the words to practise, and the class's words. The numbers
// are worked out in players/Progress.h; the window and the PDF only lay them out, so what they
// show can be checked without either.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One test on a child's chart.
struct ProgressPoint {
    enum class Kind { Lesson, PreTest, PostTest, TeacherList, Retest };
    int64_t when = 0;     // seconds since 1984-01-01 00:00 local time: evenly spaced in time
    std::string whenText; // "2002-03-05 14:07"
    Kind kind = Kind::Lesson;
    // "#7", "Pre-Test", "Post-Test", a teacher's list's name, or "Retest: " and the list's name
    std::string listName;
    double percent = 0; // 0 to 100
};

// A word a child got wrong, how often, and the last few ways it was typed (oldest first).
struct PractiseWord {
    std::string word;
    int32_t timesWrong = 0;
    std::vector<std::string> lastTyped;
};

// A word the class got wrong: how many of the children missed it, and how often in all.
struct ClassWord {
    std::string word;
    int32_t children = 0;
    int32_t timesWrong = 0;
};

struct ChildProgress {
    enum class State {
        Read,       // the player file was read
        Missing,    // no player file any more (deleted since the list was made)
        Unreadable, // a player file is there but could not be read
    };
    std::string name;
    State state = State::Read;
    int32_t lesson = 0;        // the child's place on the map; -1: the course is complete
    std::string lessonText;    // "#7" or "Done", as the report writes it; "Damaged (9999)"
    std::string lessonsTested; // "1-3, 5": the lessons tested on, whatever the map's place
    int32_t testsTaken = 0;
    std::optional<int32_t> lastPercent; // whole percentages, as the child was shown them
    std::optional<int32_t> prePercent;
    std::optional<int32_t> postPercent;
    std::optional<int32_t> change; // post-test minus pre-test, in percentage points
    // Tests on the teacher's lists (kept beside the player file): how many, and the newest.
    int32_t listTestsTaken = 0;
    std::string lastListName;
    std::optional<int32_t> lastListPercent;
    // Retests of missed words (kept beside the player file): how many, and the newest.
    int32_t retestsTaken = 0;
    std::string lastRetestName; // the list its words were missed in
    std::optional<int32_t> lastRetestPercent;
    // Practice rounds: how many, and their answers. Practice is no test: it has no point on the
    // chart and its answers do not count among the words to practise.
    int32_t practiceRounds = 0;
    int32_t practiceRight = 0;
    int32_t practiceAnswered = 0;
    std::vector<ProgressPoint> points; // oldest first, the teacher's lists' and retests' among them
    std::vector<PractiseWord> words;   // most often wrong first
    bool answersUnreadable = false;    // the answers file is there but could not be read
    bool keptUnreadable = false;       // so is the file of the tests on the teacher's lists
    int32_t answersKept = 0;           // how many answers the words come from
};

struct ClassProgress {
    std::vector<ChildProgress> children; // sorted by name as the teacher's list sorts them
    std::vector<ClassWord> words;        // missed by the most children first
    std::string dataFolder;              // where the player files are, for the report's footer
};

} // namespace platform
