// Path mapping: the system names Windows paths ("\Karvelin\Runtime\wh.dat", "C:\drawings\a.cgm",
// "$CURSORS\pencil.cur" once expanded); every file name that reaches the operating system goes
// through KRN_MapPath first.
//
// The mapping:
//   - every "\" becomes "/";
//   - a drive letter ("C:", any letter, either case) or a leading "\" stands for the root of the
//     current drive, which is the folder named by the environment variable KARVELIN_DRIVE
//     ("/" when it is unset or empty); "C:name" (no separator) is the same as "C:\name";
//   - a path of neither kind stays relative to the current folder; one that begins with "/" is
//     already a POSIX path (a folder taken from the environment) and stays as it is;
//   - when the exact name does not exist, each missing component is looked up in its folder
//     ignoring ASCII case, so "\KARVELIN\runtime\WH.DAT" finds "Karvelin/Runtime/wh.dat";
//     components that exist nowhere are kept as written, so a file about to be created maps to
//     a sensible name in the (case-corrected) folder.
#pragma once

#include <cstddef>
#include <string>

std::string KRN_DriveRoot();                       // the current drive's root folder (KARVELIN_DRIVE or "/")
int KRN_CurrentDrive();                            // the current drive's number, 3 for "C" (1 is "A")
std::string KRN_TranslatePath(const char* name);   // the syntactic mapping only, no case fall-back
std::string KRN_MapPath(const char* name);         // the full mapping with the case-insensitive fall-back
// The file a symbolic link finally names (links followed to the end, relative targets taken from
// the link's folder), as a mapped path: for a dangling link the path it names, for no link or
// a loop the mapped name itself.
std::string KRN_FollowLinks(const char* name);
