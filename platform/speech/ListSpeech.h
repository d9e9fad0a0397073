#pragma once
// The voice of a teacher's list: English with flite and the voice "rms" that speaks the built-in
// words, every other language with eSpeak NG. What they say is cut, trimmed and levelled as the
// media set's words are (tools/media/sounds.py), and kept as 16-bit mono WAV bytes.
//
// An English word is said inside the carrier phrase "say ... again" and cut out at its own
// boundaries, which flite reports phone by phone: said alone, a word gets the hurried ending of a
// phrase's last word. Sentences are said as they are.
//
// Neither library is linked with the program: both are opened by name at the first speech a
// save needs, so a program that never saves a list starts and runs exactly as before. A library
// or voice that cannot be opened is told in `problem` and leaves the list without sound; it never
// ends the program. Everything runs on the message-loop thread.

#include "platform/teacher/TeacherListData.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SpokenPart { Word, Sentence };

// The WAV bytes of Latin-1 `text` said in `language` (a code of listLanguages()); false, with a
// sentence for the teacher in `problem`, when the voice cannot be had.
bool speakForList(const std::string& language, std::string_view text, SpokenPart part,
                  std::string& wav, std::string& problem);

// Makes every sound `list` lacks (a word's, and a sentence's where it has one). False, with the
// first problem, when some could not be made; those stay empty, the others are kept.
bool makeListSpeech(TeacherList& list, std::string& problem);

// Whether a speech library has been opened by this process (the bench and tests check that the
// program without lists never opens one).
bool speechLibrariesLoaded();

// Tests name a library that cannot be opened in place of the real one ("" restores it).
void setSpeechLibraryForTesting(const std::string& language, const std::string& fileName);

// 16-bit mono WAV bytes of `samples` (full scale 1.0), and back.
std::string wavOfSamples(const std::vector<float>& samples, int rate);
// The samples of a 16-bit mono WAV file (as made here), full scale 1.0; false for other bytes.
bool samplesOfWav(const std::string& wav, std::vector<float>& samples, int& rate);

} // namespace platform
