// Zeroing the meter's datalog.
#pragma once

void ZeroDatalog();
