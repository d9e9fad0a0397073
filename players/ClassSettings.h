#pragma once
// Choices the teacher makes for the whole class, kept in the data folder so that every machine
// sharing the folder follows them: the file "Class Settings.txt" (its name does not end in
// ".vtp", so the player list never shows it). One choice so far: whether the test says each
// word in a sentence (word, sentence, word), on unless the teacher turns it off.
//
// The file is text, LF lines: the header "VT Class 1", then "Key=Value" lines. It is read through
// the data folder's door (a regular file only, never through a link, never blocking) and written
// with the safe save, read again while held alone so that a line another machine (or a later
// version) wrote is kept. Damage never stops a test: a file that cannot be read, or holds no
// header, gives the defaults; one that holds a later version's header is read for the keys known
// here but never written over, nor is a damaged one.
//
// A machine may override a class choice for itself in "Vocky Tappit.ini" (players/Settings.h):
// `SayInSentence=0` or `=1` under [general].

#include <string>

class FileSpec;

inline constexpr const char* kClassSettingsFileName = "Class Settings.txt";

struct ClassSettings {
    bool sayInSentence = true;
};

enum class ClassSettingsRead { Missing, Read, Damaged, Unreadable };

// Designates the file in the data folder (also while it does not exist). False without a data
// folder.
bool classSettingsFile(FileSpec& file);
// The choices the file holds; the defaults for whatever it does not hold or when it cannot be read.
ClassSettingsRead readClassSettings(FileSpec& file, ClassSettings& settings);
// Sets the sentence choice in the file, making it when missing. False when the file could not be
// written, or is damaged or of a later version (it is then left as it was).
bool writeSayInSentence(FileSpec& file, bool on);

// Whether this machine's tests say each word in a sentence: the settings file's SayInSentence
// when it has one, else the class's choice in the data folder (read now, so a change made on
// another machine counts from the next test on).
bool sayEachWordInSentence();
