// What the meter's operations ask their caller on the way, and the one
// result every operation returns. The menus answer with their screens
// (ScreenAsk), a script with its own policy; an operation never draws or
// reads a key itself.
#pragma once

// The result of every operation: 0 done, below 0 why not.
enum OpResult {
    OpOk = 0,
    OpStopped = -1, // the caller stopped a wait, or gave up after a message
    OpRefused = -2, // the meter answered, but not as asked (its reply in ReplyBuf)
};

// The messages an operation may give. The text is what the user reads
// first; line, when there is one, the meter's or the dump's line it is
// about. The menus draw each as its own screen.
enum MeterMsgId {
    MsgPort,          // a send or receive error of the port ("COM1 send time out error")
    MsgCmdFailed,     // a setting's command not acknowledged ("Command failed")
    MsgClockFailed,   // the clock read or set failed ("Date read/set error"; line: the response)
    MsgZeroFailed,    // "The command to zero the datalog may have failed."
    MsgDumpCmdFailed, // "Dump command failed."
    MsgBadHeader,     // "Bad dump header line:", line the header
    MsgLength,        // "Dump length incorrect: ..."
    MsgChecksum,      // "Checksum doesn't match for dump ...", line the stored line
    MsgLineRefused,   // "Dump buffer is full ..." or "No memory ...", line the line
    MsgReformat,      // a Profile line that cannot be rewritten ("Can't reformat ...")
    MsgBadLine,       // "Bad dump line:", line the line
};

// The words of a failed command's message (MsgCmdFailed, MsgClockFailed,
// MsgZeroFailed, MsgDumpCmdFailed); "" for the others.
const char* FailText(MeterMsgId id);

struct MeterMsg {
    MeterMsgId id;
    const char* text;
    const char* line; // nullptr when none
    int index;        // the dump line concerned (checksum), else 0
};

// Where an operation stands, for a progress display.
enum MeterStep {
    StepClock,      // the clock command is about to go out
    StepDumpBegin,  // a download (or its retry) begins
    StepDumpStart,  // the dump command is about to go out
    StepDumpAcked,  // the meter started the dump
    StepDumpHeader, // the header came
    StepDumpRecord, // a record came (n: records so far)
};

struct MeterAsk {
    void* ctx;
    // Polled in every wait for the meter: true ends the wait (OpStopped).
    bool (*stop)(void* ctx);
    // Before each command: the meter idle and its model known (onlyKnown:
    // only the model Settings.meter names). false gives up (OpStopped).
    bool (*ready)(void* ctx, int onlyKnown);
    // A message; the answer: true goes on (retries a failed command,
    // keeps a dump that has a fault), false gives up.
    bool (*say)(void* ctx, const MeterMsg& m);
    // Where the operation stands; may be nullptr.
    void (*step)(void* ctx, MeterStep s, int n);
};

// The menus' answers: ESC on the keyboard stops, WaitMeter with its wait
// screen before each command, each message on its screen (ESC gives up).
const MeterAsk& ScreenAsk();
// The menus' message screens, for askers that answer some questions
// otherwise and leave the screen to the rest.
bool ScreenSay(const MeterMsg& m);
