// What every fuzz target shares: the libFuzzer entry points, a check that
// keeps the input when a property fails, and the text of an input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

// A property that must hold for every input. A failure aborts, which the
// fuzzer reports as a crash and saves the input for; the message goes
// straight to the descriptor, as the program's stderr is muted.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            FuzzFail(__FILE__, __LINE__, #cond);                                                   \
    } while (0)

[[noreturn]] inline void FuzzFail(const char* file, int line, const char* what)
{
    std::string m =
        std::string(file) + ":" + std::to_string(line) + ": check failed: " + what + "\n";
    ssize_t r = write(2, m.data(), m.size());
    (void)r;
    abort();
}

// The messages the code writes to stderr would drown the fuzzer's output.
void FuzzMuteStderr();

// The settings as at the program's start (InitSettings + SetDefaults);
// what an earlier input allocated is released.
void FuzzFreshSettings();

// The test PC for targets that run the program's screens: started once
// per process (it is costly), then for each input emptied of the keys an
// earlier input left, without an idle hook, with the given stall limit
// (microseconds of fake time without a key before ScriptEnd) and fresh
// settings.
void FuzzPc(long long stallUs);

// The input as a C string (cut at the first NUL, as the program's texts are).
inline std::string FuzzText(const uint8_t* data, size_t size)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    size_t z = s.find('\0');
    return z == std::string::npos ? s : s.substr(0, z);
}

// true when the text (NUL-ended within size bytes) fits its buffer.
inline bool FitsIn(const char* text, size_t size) { return memchr(text, 0, size) != nullptr; }
