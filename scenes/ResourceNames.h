#pragma once
// Every media resource the screens ask for by folder and name, in one place: the scenes' layout
// tables name the same files, and the media-set test checks that the generated set holds each
// of them. Word pictures and sounds are not listed here: every word of the spelling lists
// (scenes/WordLists.h) has both, in folder "Word List", under the word itself, and a spoken
// sentence that uses it in folder "Sentences", under the same name.

namespace resources {

enum class Kind { Graphic, Audio, Movie };

struct Resource {
    const char* folder;
    const char* name;
    Kind kind;
};

inline constexpr const char* generalFolder = "General";
inline constexpr const char* introFolder = "Intro";
inline constexpr const char* mainFolder = "Main";
inline constexpr const char* assessmentFolder = "Assessment";
inline constexpr const char* interfaceFolder = "Interface";
inline constexpr const char* signInFolder = "Sign In";
inline constexpr const char* wordListFolder = "Word List";
inline constexpr const char* sentenceFolder = "Sentences";
inline constexpr const char* dialogueFolder = "Tappit and Midi";

inline constexpr Resource required[] = {
    // Shared fonts and sounds.
    {generalFolder, "Arial 18", Kind::Graphic},
    {generalFolder, "Arial 24", Kind::Graphic},
    {generalFolder, "Space Click", Kind::Audio},
    {generalFolder, "Key Click", Kind::Audio},
    {generalFolder, "Button Click", Kind::Audio},
    {generalFolder, "Correct", Kind::Audio},
    {generalFolder, "Celebrate", Kind::Audio},
    // Introduction.
    {introFolder, "VT Title", Kind::Graphic},
    {introFolder, "Skip Intro", Kind::Graphic},
    {introFolder, "VT Credits", Kind::Graphic},
    // The map.
    {mainFolder, "Main Scene BG", Kind::Graphic},
    {mainFolder, "Main Scene Dark", Kind::Graphic},
    {mainFolder, "Lesson 1", Kind::Graphic},
    {mainFolder, "Lesson 2", Kind::Graphic},
    {mainFolder, "Lesson 3", Kind::Graphic},
    {mainFolder, "Lesson 4", Kind::Graphic},
    {mainFolder, "Lesson 5", Kind::Graphic},
    {mainFolder, "Lesson 6", Kind::Graphic},
    {mainFolder, "Lesson 7", Kind::Graphic},
    {mainFolder, "Lesson 8", Kind::Graphic},
    {mainFolder, "Lesson 9", Kind::Graphic},
    {mainFolder, "Lesson 10", Kind::Graphic},
    {mainFolder, "Lesson 11", Kind::Graphic},
    {mainFolder, "Lesson 12", Kind::Graphic},
    {mainFolder, "Lesson 13", Kind::Graphic},
    {mainFolder, "Lesson 14", Kind::Graphic},
    {mainFolder, "Lesson 15", Kind::Graphic},
    {mainFolder, "Lesson 16", Kind::Graphic},
    {mainFolder, "Lesson 17", Kind::Graphic},
    {mainFolder, "Lesson 18", Kind::Graphic},
    {mainFolder, "Lesson 19", Kind::Graphic},
    {mainFolder, "Lesson 20", Kind::Graphic},
    {mainFolder, "Lesson Flags", Kind::Graphic},
    {mainFolder, "Level 1", Kind::Graphic},
    {mainFolder, "Level 2", Kind::Graphic},
    {mainFolder, "Level 3", Kind::Graphic},
    {mainFolder, "Level 4", Kind::Graphic},
    {mainFolder, "Level 5", Kind::Graphic},
    {mainFolder, "Pattern", Kind::Graphic},
    {mainFolder, "Karaoke", Kind::Graphic},
    {mainFolder, "Recycler", Kind::Graphic},
    {mainFolder, "Pop A Word", Kind::Graphic},
    {mainFolder, "Write Story", Kind::Graphic},
    {mainFolder, "Read Story", Kind::Graphic},
    {mainFolder, "Strings", Kind::Graphic},
    {mainFolder, "Drums", Kind::Graphic},
    {mainFolder, "Fountain", Kind::Graphic},
    {mainFolder, "Marimba", Kind::Graphic},
    {mainFolder, "Chimes", Kind::Graphic},
    {mainFolder, "Pipe Dream", Kind::Graphic},
    {mainFolder, "PreTest", Kind::Graphic},
    {mainFolder, "PostTest", Kind::Graphic},
    {mainFolder, "Practise", Kind::Graphic},
    {mainFolder, "Class Lists", Kind::Graphic},
    {mainFolder, "Sphere Reload", Kind::Movie},
    {mainFolder, "Sphere Level 1", Kind::Movie},
    {mainFolder, "Sphere Level 2", Kind::Movie},
    {mainFolder, "Sphere Level 3", Kind::Movie},
    {mainFolder, "Sphere Level 4", Kind::Movie},
    {mainFolder, "Sphere Level 5", Kind::Movie},
    // The assessment.
    {assessmentFolder, "Assessment BG", Kind::Graphic},
    // The end of a test, and practice.
    {assessmentFolder, "Calm BG", Kind::Graphic},
    {assessmentFolder, "Stars", Kind::Graphic},
    // The interface bar.
    {interfaceFolder, "Replay Button", Kind::Graphic},
    {interfaceFolder, "Stop Button", Kind::Graphic},
    {interfaceFolder, "Help Button", Kind::Graphic},
    {interfaceFolder, "Next Button", Kind::Graphic},
    // The sign-in panel.
    {signInFolder, "Sign In", Kind::Graphic},
    {signInFolder, "Scroll Up", Kind::Graphic},
    {signInFolder, "Scroll Down", Kind::Graphic},
    {signInFolder, "Go Button", Kind::Graphic},
    // Spoken help on the map.
    {dialogueFolder, "OC T5", Kind::Audio},
    {dialogueFolder, "OC M2", Kind::Audio},
};

} // namespace resources
