// glytab-history: the history of every reading, imported from dump files,
// listed, checked, exported and written back to dump files.
#include <cstdio>

#include "historycmd/run.h"

int main(int argc, char** argv) { return RunHistory(argc, argv, stdout, stderr); }
