// The meter's operations as functions that return their result: each asks
// its caller's questions on the way (MeterAsk) and draws nothing itself.
// Replies land in ReplyBuf and settings in MeterStatus, as the menus' own
// readings leave them. The download is DownloadDump (dump/getdump.h).
#pragma once
#include "meter/ask.h"

// One command through the exchange: a.ready, the command, the rest of its
// reply line in ReplyBuf. A command not acknowledged, or a reply that
// accept refuses, is told with the message fail and tried again (from
// a.ready) while a.say answers true.
struct MeterCall {
    const char* cmd;
    int letter;
    MeterMsgId fail;
    bool (*accept)(const char* reply); // nullptr: any reply
    bool withReply;                    // the message carries ReplyBuf as its line
    bool clockStep;                    // StepClock once the meter is ready
};
OpResult MeterCommand(const MeterAsk& a, const MeterCall& c);

// "DMF": the reply as the meter sent it ("F" and all) into buf; "" when
// the line after the letter was empty.
OpResult ReadClock(const MeterAsk& a, char* buf, int size);
// The clock set with cmd as ChkDateTime builds it ("DMT..."); the meter's
// answer must begin with a blank and a double quote.
OpResult SetClock(const MeterAsk& a, const char* cmd);

// One setting read into MeterStatus as the Inspect screen's key reads it
// (A all Profile options, B, C, D, E, I, K, L, M, P, R, S, T, U, V).
OpResult ReadSetting(const MeterAsk& a, int key);

// One setting changed as the Change screen's key changes it, the meter's
// new text kept in MeterStatus: value is '0' or '1' for B, D, E, I, P, T
// and U, the calibration code's character '0'-'F' for C, the language's
// command character for L (which empties Punct, CalCode and Beeper), the
// marker 0-250 for K. OpRefused without a word for any other key.
OpResult ChangeSetting(const MeterAsk& a, int key, int value);

// The datalog zeroed: "DMZ", answered " 005A".
OpResult ZeroMeter(const MeterAsk& a);
