// The dump shown on the text screen, a line per row, with paging.
#pragma once

void DispDump();
