/*
 * Checks password hashing and the password prompt: a hash carries the argon2id prefix at the
 * stated cost, has its own salt, never contains the password and verifies only the same text;
 * damaged or oversized hashes match nothing; and the real Qt input box masks what is typed,
 * returns the text on accept and nothing on cancel, raising the modal depth by one only while it
 * is up.
 */
#include "platform/boxes/PasswordBox.h"
#include "platform/system/PasswordHash.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"
#include "support/ModalAnswer.h"

#include <QInputDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(PasswordHash, TheInteractiveCostSaltedAndVerified) {
    const auto hash = platform::hashPassword("pässwort");
    ASSERT_TRUE(hash.has_value());
    EXPECT_EQ(hash->rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << *hash;
    EXPECT_LT(hash->size(), 128u);
    EXPECT_EQ(hash->find("pässwort"), std::string::npos);
    EXPECT_TRUE(platform::passwordMatches(*hash, "pässwort"));
    EXPECT_FALSE(platform::passwordMatches(*hash, "passwort"));
}

TEST(PasswordHash, DamagedOrOversizedHashesMatchNothing) {
    // The least cost is switched on for this one hash and off again at once, so later hashes in
    // the process are made at the full cost.
    platform::setLeastHashCostForTesting(true);
    const std::string hash = *platform::hashPassword("");
    platform::setLeastHashCostForTesting(false);
    EXPECT_TRUE(platform::passwordMatches(hash, ""));
    // Empty text, the hash with its last four characters cut, the hash with 200 extra characters,
    // and text that is no hash at all.
    for (const std::string& damaged : {std::string(), hash.substr(0, hash.size() - 4),
                                       hash + std::string(200, 'A'), std::string("plain text")})
        EXPECT_FALSE(platform::passwordMatches(damaged, "")) << damaged;
}

TEST(PasswordBox, TheRealBoxMasksWhatIsTypedAndCancelGivesNothing) {
    platform::startApplication(0, nullptr);
    const int depth = platform::modalDepth();
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString title, label;
    int depthInside = 0;
    // The answer is registered before askPassword opens the box; the callback records what the box
    // showed, then types and accepts.
    answerModal<QInputDialog>([&](QInputDialog* box) {
        echo = box->textEchoMode();
        title = box->windowTitle();
        label = box->labelText();
        depthInside = platform::modalDepth();
        box->setTextValue(QString::fromUtf8("s\xC3\xA9same"));
        box->accept();
    });
    EXPECT_EQ(platform::askPassword("Teacher", "Type the password."), "s\xC3\xA9same");
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(title, "Teacher");
    EXPECT_EQ(label, "Type the password.");
    EXPECT_EQ(depthInside, depth + 1) << "the stage is out of play while the box is up";

    // Cancelling gives no value, and the modal depth falls back to where it was before the first
    // box.
    answerModal<QInputDialog>([](QInputDialog* box) { box->reject(); });
    EXPECT_EQ(platform::askPassword("Teacher", "Again."), std::nullopt);
    EXPECT_EQ(platform::modalDepth(), depth);
}
