// Who besides the owner may read a file: the history holds health data,
// so its file and folder are for the owner alone.
#pragma once
#include <string>

// Whether the group or others may read path (a file or a folder); *mode
// gets its permission bits. false also when it cannot be looked at.
bool OthersMayRead(const std::string& path, unsigned* mode);
