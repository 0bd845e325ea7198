// The companions' command lines: an option's value given either way.
#pragma once

// The value of "--name value" or "--name=value" at argv[*i] (*i moves past
// a separate value); *matched tells whether argv[*i] is the option at all.
// nullptr when it is but its value is missing.
const char* OptValue(int argc, char** argv, int* i, const char* name, bool* matched);
