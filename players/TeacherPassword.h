#pragma once
// The teacher's password. Without one, the reserved name "Teacher" signs in like any name; with
// one, the sign-in asks for it first. Only a salted Argon2id hash is kept, in the file
// "Teacher Password.hash", so every machine that shares the file shares the password. The
// password itself is never written, shown or logged.
//
// Where the file is kept:
// - By default in the data folder. A forgotten password is reset by removing the file (README).
//   Any account that may write the data folder may remove it too, so this suits a folder of one
//   account only.
// - In a folder of the teacher's own, named by `TeacherPasswordFolder` in the settings file, for
//   a data folder that the children's accounts write. Every account reads the hash there (the
//   check runs as the account of whoever is at the machine); only the folder's owner writes it.
//   The folder is trusted only while no other account can change it or any folder above it;
//   otherwise nobody signs in as "Teacher", and the message says which folder is at fault. Once
//   the folder is named, a password is required: while the file is missing, only the account
//   that owns the folder signs in as "Teacher" without one (to set one). A file there that another
//   account owns, or that others may write, is refused as changed by someone else.
//
// Its name does not end in ".vtp", so the player list never shows it.

#include "foundation/String.h"

inline constexpr const char* kTeacherPasswordFileName = "Teacher Password.hash";

// Whether "Teacher" needs a password to sign in on this account. A damaged file counts as set: it
// matches no password until it is removed, rather than letting anyone in. With a folder of the
// teacher's own, only its owner's account signs in without one, and only while no file is there.
bool teacherPasswordSet();
// True when `password` is the teacher's password, or when none is needed (teacherPasswordSet).
bool checkTeacherPassword(const char* password);
// Stores the hash of `password`, replacing any earlier one; an empty password removes it. False
// when that could not be done (the earlier state stays).
bool setTeacherPassword(const char* password);
// The full path of the password file, for messages.
String teacherPasswordPath();
// Says that setTeacherPassword failed, and why where that is known.
void warnPasswordNotStored();

// The sign-in's whole check for the teacher: true at once when no password is needed; otherwise
// the masked box asks for it, and a wrong one gets a warning. False also when the box was
// cancelled, and (said at once) when the password cannot be trusted or read.
bool teacherMayEnter();
