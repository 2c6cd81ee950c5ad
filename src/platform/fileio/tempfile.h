// Temporary files of writers that rename them over their targets. A writer holds its
// temporary file locked from its making to the rename; what a killed writer left is not
// locked, and the next writer into that folder removes it.
#pragma once

#include <string>

// Makes `path`, which must not exist yet, for writing, and locks it. The lock lasts while
// a descriptor of this open file stays open (a dup of it too). -1 with errno set; EEXIST
// also when a sweep took the fresh file away before it was locked: try another name.
int createLockedFile(const std::string& path);

// Removes the regular files of `folder` whose names `isTemp` takes and that no one holds
// locked. Nothing is removed that cannot be locked, a link is never followed.
void removeUnlockedFiles(const std::string& folder, bool (*isTemp)(const char* name));
