// The download of the meter's memory into the empty DumpBuffer.
#pragma once

// Leaves the buffer empty after every failure or abort.
void GetDump();
