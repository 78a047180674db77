// File names as Windows takes them: a file is found by its name in any case, also where the
// file system tells cases apart.
#pragma once

#include <string>
#include <vector>

// Called by TBitmap::LoadFromFile and the choice of the built-in pictures: the names on disk
// that FileName may mean. FileName itself when an entry of exactly that name exists (of any
// kind: a directory or a dangling link there is the player's too); else every entry of its
// directory whose name differs from FileName's last part only in the case of its ASCII letters,
// each as FileName's directory and that name, in order; none when there is no such entry or
// the directory cannot be read.
std::vector<std::string> FilesNamedInAnyCase(const std::string& FileName);
