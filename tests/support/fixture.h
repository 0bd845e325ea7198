// The test fixtures under tests/fixtures/ (by a name such as
// "export/bad_lines.dmp"), and whole files as bytes.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// The fixture's path in the source tree.
inline std::string FixturePath(const std::string& name)
{
    return std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string FixtureBytes(const std::string& name) { return FileBytes(FixturePath(name)); }

// Writes bytes as the whole file.
inline void PutFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
