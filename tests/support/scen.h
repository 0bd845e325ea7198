// Common set-up of the dump scenario tests: a fresh test PC with COM1
// closed, an empty dump buffer, files in a scratch folder of their own.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/simline.h"
#include "support/testcon.h"

struct DumpScen : ::testing::Test {
    std::string dir; // scratch folder, the current directory during the test
    std::string oldCwd;
    void SetUp() override;
    void TearDown() override;
    // A fresh test PC within the test (port closed, buffer empty).
    void Restart();
    // Runs f until the program waits for a key the script lacks; true then.
    template <class F>
    bool Run(F f)
    {
        return TestRunUntilStall(f);
    }
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
// The fixture file's text (tests/fixtures/dump/<name>).
std::string Fixture(const std::string& name);
// Text as a centred row of an 80-column screen shows it (trimmed).
std::string Centred(const std::string& text);
// The buffer's lines joined by '\n'.
std::string BufferText();
