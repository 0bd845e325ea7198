// The history helpers of the history companion's tests, built here too.
#include "../historycmd/histfill.cpp"
