#pragma once
// The teacher's password. Without one, the reserved name "Teacher" signs in like any name; with
// one, the sign-in asks for it first. Only a salted Argon2id hash is kept, in the file
// "Teacher Password.hash" of the data folder, so every machine that shares the folder shares the
// password. The password itself is never written, shown or logged.
//
// A forgotten password is reset by removing that file (README). Its name does not end in ".vtp",
// so the player list never shows it.

#include "foundation/String.h"

inline constexpr const char* kTeacherPasswordFileName = "Teacher Password.hash";

// Whether a password file is in the data folder. A damaged one counts as set: it matches no
// password until it is removed, rather than letting anyone in.
bool teacherPasswordSet();
// True when `password` is the teacher's password, or when no password is set.
bool checkTeacherPassword(const char* password);
// Stores the hash of `password`, replacing any earlier one; an empty password removes it. False
// when that could not be done (the earlier state stays).
bool setTeacherPassword(const char* password);
// The full path of the password file in the data folder, for messages.
String teacherPasswordPath();

// The sign-in's whole check for the teacher: true at once when no password is set; otherwise the
// masked box asks for it, and a wrong one gets a warning. False also when the box was cancelled.
bool teacherMayEnter();
