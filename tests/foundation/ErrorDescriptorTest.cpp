/*
 * Checks that ErrorDescriptor formats and cuts its message, shows it in a Stop box with any
 * nonzero code appended, and is thrown by pointer. It also checks that gAlerts picks a caption and
 * kind for each call and takes scripted answers in order. AlertRecorder collects each box shown
 * while it lives and holds the scripted answers.
 */
#include "foundation/ErrorDescriptor.h"
#include "foundation/Alerts.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <string>

using platform::BoxKind;

TEST(ErrorDescriptor, MessageIsFormattedAndCutTo255) {
    const ErrorDescriptor plain(7, "Cannot open movie: %s.", "intro");
    EXPECT_EQ(plain.code(), 7);
    EXPECT_STREQ(plain.message(), "Cannot open movie: intro.");

    const std::string longText(300, 'm');
    const ErrorDescriptor cut(0, "%s", longText.c_str());
    // Of the 300 characters given, the first 255 are kept.
    EXPECT_EQ(std::string(cut.message()), longText.substr(0, 255));

    const ErrorDescriptor none(3, nullptr);
    // A null format gives a null message rather than an empty string.
    EXPECT_EQ(none.message(), nullptr);
}

TEST(ErrorDescriptor, ShowUsesOneStopBox) {
    struct Case {
        int32_t code;
        const char* message; // null: no format
        const char* shown;
    };
    const Case cases[] = {
        {0, "Failed to create stage window.", "Failed to create stage window."},
        {-43, "Failed to create sprite.", "Failed to create sprite. (-43)"},
        {0, nullptr, "Error"},
        {12, nullptr, "Error (12)"},
        {0, "100% sure", "100% sure"}, // the message is never used as a format
    };
    for (const Case& c : cases) {
        AlertRecorder alerts;
        // Messages are passed through "%s", so their own text is never read as a format.
        const ErrorDescriptor* error = c.message ? new ErrorDescriptor(c.code, "%s", c.message)
                                                 : new ErrorDescriptor(c.code, nullptr);
        error->show();
        delete error;
        ASSERT_EQ(alerts.boxes().size(), 1u);
        EXPECT_EQ(alerts.boxes()[0].kind, BoxKind::Stop);
        EXPECT_EQ(alerts.boxes()[0].caption, "Stop");
        // A nonzero code is appended in parentheses; without a message the text is "Error".
        EXPECT_EQ(alerts.boxes()[0].text, c.shown);
    }
}

TEST(ErrorDescriptor, ThrownByPointerAndOwnedByTheCatcher) {
    try {
        throw new ErrorDescriptor(5, "Graphic resource \"%s\" not found in folder \"%s\".", "x",
                                  "Main");
    } catch (ErrorDescriptor* error) {
        EXPECT_STREQ(error->message(), "Graphic resource \"x\" not found in folder \"Main\".");
        // The catcher owns the descriptor and must delete it.
        delete error;
    }
}

TEST(Alerts, CaptionsKindsAndScriptedAnswers) {
    AlertRecorder alerts;
    alerts.answer(false);
    // The next questions use these answers in order: first false, then true.
    alerts.answer(true);
    gAlerts.warning("The word %s has no picture.", "cat");
    gAlerts.stopAlert("Unhandled exception error");
    EXPECT_FALSE(gAlerts.question("Do you want to quit %s?", "now"));
    EXPECT_TRUE(gAlerts.question("Again?"));
    // Once the scripted answers run out, questions answer true.
    EXPECT_TRUE(gAlerts.question("Unscripted questions are answered OK."));

    const std::string longName(400, 'n');
    gAlerts.warning("Player %s already exists.", longName.c_str());

    const auto& boxes = alerts.boxes();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes[0].caption, "Warning");
    EXPECT_EQ(boxes[0].text, "The word cat has no picture.");
    EXPECT_EQ(boxes[1].kind, BoxKind::Stop);
    EXPECT_EQ(boxes[1].caption, "Stop");
    EXPECT_EQ(boxes[2].kind, BoxKind::Question);
    EXPECT_EQ(boxes[2].caption, "Question");
    EXPECT_EQ(boxes[2].text, "Do you want to quit now?");
    // The 400-character name makes the sixth box's text be cut to 255.
    EXPECT_EQ(boxes[5].text.size(), 255u);
    EXPECT_EQ(boxes[5].text.substr(0, 7), "Player ");
}
